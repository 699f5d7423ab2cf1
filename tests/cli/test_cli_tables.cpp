// The table commands of velmora-cli through their entry points: run sort and
// run number, save, find, the TKY2JGD files and the .xlsx export.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "grid/text_decoder.h"
#include "support/cli_run_fixture.h"

namespace velmora::cli {
namespace {

// Exercises velmora-cli's table commands in-process through CliRunTest's cli helper. Each test
// uses the four-line table written in SetUp, whose first row is titles and whose b 駅 cell holds a
// blank. Results go with -o into the test folder and are compared byte for byte. Comma output
// quotes cells with blanks, save writes text with a little-endian UTF-16 byte-order mark, and the
// tky2jgd input file is read back with code page 932. Exit codes separate the errors: kExitUsage
// for bad arguments, kExitFailure when a command cannot do its work.
class CliTables : public testsupport::CliRunTest {
 protected:
  void SetUp() override {
    CliRunTest::SetUp();
    // Row a's latitude of -10 is the row the TKY2JGD test below expects to be left out (points: 2
    // of rows: 3).
    table_ = write("t.csv",
                   "名称,緯度,経度\r\n"
                   "b 駅,35.681236,139.767125\r\n"
                   "a,-10,139\r\n"
                   "c,35.5,139.5\r\n");
  }
  std::string path(const std::string& name) const { return (dir_ / name).string(); }

  std::string table_;
};

TEST_F(CliTables, SortAndNumber) {
  // By text, a sorts before b 駅 and c. B:desc with --numeric orders the latitudes 35.681236, 35.5,
  // -10. number adds an untitled first column counting data rows from 1. The title row stays first
  // in every case.
  const struct {
    const char* name;
    std::vector<std::string> words;
    const char* csv;
  } cases[] = {
      {"by text",
       {"run", "sort", "--key", "A"},
       "名称,緯度,経度\r\na,-10,139\r\n\"b 駅\",35.681236,139.767125\r\nc,35.5,139.5\r\n"},
      {"numeric descending",
       {"run", "sort", "--key", "B:desc", "--numeric"},
       "名称,緯度,経度\r\n\"b 駅\",35.681236,139.767125\r\nc,35.5,139.5\r\na,-10,139\r\n"},
      {"number",
       {"run", "number"},
       ",名称,緯度,経度\r\n1,\"b 駅\",35.681236,139.767125\r\n2,a,-10,139\r\n3,c,35.5,139.5\r\n"},
  };
  for (const auto& c : cases) {
    std::vector<std::string> words = c.words;
    words.insert(words.end(), {table_, "-o", path("out.csv")});
    const Run r = cli(words);
    EXPECT_EQ(r.code, kExitOk) << c.name << r.err;
    EXPECT_EQ(read(path("out.csv")), c.csv) << c.name;
  }
  // After number inserts its column, the latitude and longitude designations shift one letter
  // right, to C and D.
  EXPECT_NE(cli({"run", "number", table_}).out.find("lat: C\nlon: D\n"), std::string::npos)
      << "the designations follow their columns";
  EXPECT_EQ(cli({"run", "sort", "--key", "Z", table_}).code, kExitUsage) << "no such column";
  // sort without --key is a usage error.
  EXPECT_EQ(cli({"run", "sort", table_}).code, kExitUsage);
  // --numeric with a cell that is no number: numbers by value, then the rest.
  const std::string mixed = write("m.csv", "v\r\n10\r\nx\r\n9\r\n100\r\n");
  ASSERT_EQ(
      cli({"run", "sort", "--key", "A", "--numeric", "--title", "on", mixed, "-o", path("m-out.csv")}).code,
      kExitOk);
  // The numbers come out by value, 9, 10, 100, where text order would put 10 and 100 before 9; x
  // follows them.
  EXPECT_EQ(read(path("m-out.csv")), "v\r\n9\r\n10\r\n100\r\nx\r\n");
  EXPECT_NE(cli({"run", "--help"}).out.find("--numeric: numbers by value, then the other cells"),
            std::string::npos);
}

TEST_F(CliTables, SaveFindAndTheirErrors) {
  // save needs --comma or --tab; without either it is a usage error, as checked below.
  ASSERT_EQ(cli({"save", table_, "-o", path("saved.csv"), "--comma"}).code, kExitOk);
  const std::string bytes = read(path("saved.csv"));
  EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
  // The decoded text equals the input except that b 駅 is quoted. The 5 is the UTF-8 byte length of
  // b 駅: one byte for b, one for the blank, three for 駅.
  EXPECT_EQ(grid::DecodeText(1200, bytes.substr(2)),
            read(table_).replace(read(table_).find("b 駅"), 5, "\"b 駅\""));
  // The saved file opens again with the same cells.
  ASSERT_EQ(cli({"save", path("saved.csv"), "-o", path("again.csv"), "--comma"}).code, kExitOk);
  // Saving the saved file again yields identical bytes, so save reads its own UTF-16 output back.
  EXPECT_EQ(read(path("again.csv")), bytes);
  ASSERT_EQ(cli({"save", table_, "-o", path("saved.txt"), "--tab"}).code, kExitOk);
  // With --tab the cells are tab-separated, yet the cell with a blank is still quoted.
  EXPECT_TRUE(grid::DecodeText(1200, read(path("saved.txt")).substr(2))
                  .starts_with("名称\t緯度\t経度\r\n\"b 駅\"\t"));

  EXPECT_EQ(cli({"save", table_, "-o", path("x.csv")}).code, kExitUsage);
  // A missing parent folder fails, and the error names the path.
  const Run failed = cli({"save", table_, "-o", path("missing/x.csv"), "--tab"});
  EXPECT_EQ(failed.code, kExitFailure);
  EXPECT_NE(failed.err.find("missing/x.csv"), std::string::npos) << failed.err;

  const Run found = cli({"find", table_, "139"});
  EXPECT_EQ(found.code, kExitOk);
  // find prints each matching cell as row,column, both 1-based with the title row counted. Here
  // that is the three longitudes in column 3, rows 2 to 4, since 139 occurs in each.
  EXPECT_EQ(found.out, "2,3\n3,3\n4,3\n");
  // No match at all is a failure, not an empty success.
  EXPECT_EQ(cli({"find", table_, "nowhere"}).code, kExitFailure);
}

TEST_F(CliTables, Tky2jgdInputAndMerge) {
  const Run in = cli({"tky2jgd-in", table_, "-o", path("p.in")});
  ASSERT_EQ(in.code, kExitOk) << in.err;
  EXPECT_EQ(in.out, "rows: 3\npoints: 2\n");
  const std::string text = grid::DecodeText(932, read(path("p.in")));
  // Row b in packed seconds form: 35.681236° is 35°40'52.4496", written 354052.4496, and
  // 139.767125° is 139°46'01.65", written 1394601.6500.
  EXPECT_NE(text.find("\r\n 354052.4496 1394601.6500\r\n"), std::string::npos) << text;

  // The result holds an answer line for row b, a comment line naming row a's -10 and 139, and a
  // -9999. answer for row c.
  const std::string result = write(
      "p.Out",
      std::string("# \x93\xFA\x96\x7B\x91\xAA\x92\x6E\x8C\x6E(\x93\xFC\x97\xCD\x92\x6C)\r\n") +
          "354052.4496 1394601.6500 354104.0000 1394550.0000\r\n"
          "# -10.00000000 139.00000000 \x81\xA9\x95\xCF\x8A\xB7\x91\xCE\x8F\xDB\x94\xCD\x88\xCD\x8A\x4F\r\n"
          "353000.0000 1393000.0000 -9999. -9999.\r\n");
  const Run merged = cli({"tky2jgd-merge", table_, "--result", result, "-o", path("m.csv")});
  ASSERT_EQ(merged.code, kExitOk) << merged.err;
  // Only row b converts; rows a and c get empty cells.
  EXPECT_EQ(merged.out, "columns: D E\nconverted: 1\nempty: 2\n");
  const std::string csv = read(path("m.csv"));
  // The new titles are quoted because of their blank. Row b's answer 354104.0000 1394550.0000
  // becomes 35 + 41/60 + 4/3600 = 35.6844444444444 and 139 + 45/60 + 50/3600 = 139.763888888889.
  EXPECT_TRUE(
      csv.starts_with("名称,緯度,経度,\"緯度(J⇒W TKY2JGD)\",\"経度(J⇒W TKY2JGD)\"\r\n\"b "
                      "駅\",35.681236,139.767125,35.6844444444444,139.763888888889\r\n"))
      << csv;
  EXPECT_NE(csv.find(",-10,139,,\r\n"), std::string::npos) << csv;
  // A result that is no regular file is refused at once (a FIFO would wait
  // for a writer, /dev/zero never ends).
  ASSERT_EQ(::mkfifo(path("fifo.Out").c_str(), 0600), 0);
  for (const std::string& device : {path("fifo.Out"), std::string("/dev/zero")}) {
    const Run refused = cli({"tky2jgd-merge", table_, "--result", device, "-o", path("d.csv")});
    EXPECT_EQ(refused.code, kExitFailure) << device;
    EXPECT_NE(refused.err.find("not a regular file"), std::string::npos) << refused.err;
  }
  // The table itself given as a result is refused as an unsuitable file.
  const Run wrong = cli({"tky2jgd-merge", table_, "--result", table_, "-o", path("w.csv")});
  EXPECT_EQ(wrong.code, kExitFailure);
  EXPECT_NE(wrong.err.find("ファイルが不適当"), std::string::npos);
}

TEST_F(CliTables, XlsxNewAndAppended) {
  // Without a suffix on -o, .xlsx is added to the file name.
  const Run first = cli({"xlsx", table_, "-o", path("book")});
  ASSERT_EQ(first.code, kExitOk) << first.err;
  EXPECT_EQ(first.out, "file: " + path("book.xlsx") + "\nsheet: Sheet1\n");
  // An existing workbook is refused unless --append is given, and the message names that option.
  const Run refused = cli({"xlsx", table_, "-o", path("book.xlsx")});
  EXPECT_EQ(refused.code, kExitFailure);
  EXPECT_NE(refused.err.find("--append"), std::string::npos);
  const Run appended = cli({"xlsx", table_, "-o", path("book.xlsx"), "--append"});
  ASSERT_EQ(appended.code, kExitOk) << appended.err;
  // The appended sheet takes the next name, Sheet2.
  EXPECT_EQ(appended.out, "file: " + path("book.xlsx") + "\nsheet: Sheet2\n");
}

}  // namespace
}  // namespace velmora::cli
