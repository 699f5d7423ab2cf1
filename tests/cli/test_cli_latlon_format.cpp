// velmora-cli run latlon-decimal / latlon-sexagesimal through their entry
// points, on small files written by the tests.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "support/cli_run_fixture.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;

// Runs the latlon-decimal and latlon-sexagesimal commands through the CliRunTest fixture's run
// helper, which returns the exit code and the captured standard output and error. Each run works
// on a small table written by write. On standard output the command prints a summary: the latitude
// and longitude columns, whether the first row is titles, the two appended columns, and how many
// rows converted or were left empty. Each test checks that summary and the grid written to -o. Row
// C's latitude of 95 cannot convert, so the tests expect empty cells for it.
class CliLatLonFormat : public testsupport::CliRunTest {};

// Row A is decimal degrees. Row B is packed degrees, minutes and seconds: 354122.5 is 35°41'22.5",
// which is 35 + 41/60 + 22.5/3600 = 35.68958. Row C has a latitude above 90. The header names 緯度
// and 経度 are what the tests rely on when the commands guess B and C, since the headerless bare
// table below guesses nothing.
constexpr const char* kTable =
    "名称,緯度,経度\n"
    "A,35.7100183,139.8107335\n"
    "B,354122.5,1394122.5\n"
    "C,95.0,139.0\n";

TEST_F(CliLatLonFormat, DecimalWithGuessedDesignationsWritesTheGrid) {
  const std::string in = write("in.csv", kTable);
  const std::string out = (dir_ / "out.csv").string();
  // --digits 5 rounds to five decimals, so 35.7100183 becomes 35.71002, written right-aligned in a
  // padded, quoted field.
  const Run r = run("latlon-decimal", {in, "-o", out, "--digits", "5"});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // converted counts rows A and B; empty counts row C.
  EXPECT_EQ(r.out, "lat: B\nlon: C\ntitle: on\ncolumns: D E\nconverted: 2\nempty: 1\n");
  // Lines end with CRLF, and the two new columns D and E repeat the header names of the source
  // columns.
  EXPECT_EQ(read(out),
            "名称,緯度,経度,緯度,経度\r\n"
            "A,35.7100183,139.8107335,\"            35.71002\",\"           139.81073\"\r\n"
            "B,354122.5,1394122.5,\"            35.68958\",\"           139.68958\"\r\n"
            "C,95.0,139.0,,\r\n");
}

TEST_F(CliLatLonFormat, OptionsChooseColumnsTitleRowAndStyle) {
  const std::string in = write("in.csv", kTable);
  // Each case picks the command by decimal and places its options before the input and -o. It
  // gives the exact summary expected, plus grid lines that must each occur followed by CRLF.
  struct Case {
    const char* name;
    bool decimal;
    std::vector<std::string> options;
    std::string wantSummary;
    std::vector<std::string> wantLines;  // lines of the written grid that must occur
    int wantCode = kExitOk;              // every row failing is a failure
  };
  // With --title off the header row is treated as data, fails to convert, and empty rises to 2.
  // Without --digits these decimal cells carry eight decimals. With the columns swapped, every
  // latitude comes from column C (values near 139 or larger), so nothing converts and the exit
  // code is kExitFailure.
  const std::vector<Case> cases = {
      {"sexagesimal style 2, 2 decimals",
       false,
       {"--sexa-style", "2", "--sec-digits", "2"},
       "lat: B\nlon: C\ntitle: on\ncolumns: D E\nconverted: 2\nempty: 1\n",
       {"名称,緯度,経度,緯度,経度", "A,35.7100183,139.8107335,北緯35度42分36.07秒,東経139度48分38.64秒"}},
      {"sexagesimal default style",
       false,
       {},
       "lat: B\nlon: C\ntitle: on\ncolumns: D E\nconverted: 2\nempty: 1\n",
       {"B,354122.5,1394122.5,\"N 35ﾟ41'22.5000\"\"\",\"E 139ﾟ41'22.5000\"\"\""}},
      {"title off: the header row is a data row",
       true,
       {"--title", "off"},
       "lat: B\nlon: C\ntitle: off\ncolumns: D E\nconverted: 2\nempty: 2\n",
       {"名称,緯度,経度,,", "A,35.7100183,139.8107335,\"         35.71001830\",\"        139.81073350\""}},
      {"columns swapped by letter",
       true,
       {"--lat", "C", "--lon", "B"},
       "lat: C\nlon: B\ntitle: on\ncolumns: D E\nconverted: 0\nempty: 3\n",
       {"A,35.7100183,139.8107335,,"},
       kExitFailure},
  };
  for (const Case& c : cases) {
    const std::string out = (dir_ / "out.csv").string();
    std::vector<std::string> args = c.options;
    // Options come first and the input and -o last, so option parsing has to accept options ahead
    // of the file.
    args.insert(args.end(), {in, "-o", out});
    const Run r = run(c.decimal ? "latlon-decimal" : "latlon-sexagesimal", args);
    ASSERT_EQ(r.code, c.wantCode) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, c.wantSummary) << c.name;
    // Every case, even the failing one, must report on standard error a line containing 変換
    // followed by a space.
    EXPECT_NE(r.err.find("変換 "), std::string::npos) << c.name << ": " << r.err;
    const std::string written = read(out);
    for (const std::string& line : c.wantLines)
      EXPECT_NE(written.find(line + "\r\n"), std::string::npos) << c.name << ": no line " << line << " in\n"
                                                                << written;
  }
}

// Every case expects some message on standard error as well as the exit code. Bad arguments are
// kExitUsage, while a missing file or a table with no guessable columns is kExitFailure.
TEST_F(CliLatLonFormat, BadArgumentsAndMissingDesignationsFail) {
  const std::string in = write("in.csv", kTable);
  // bare has no header row, so nothing names its latitude and longitude columns.
  const std::string bare = write("bare.csv", "35.5,139.5\n36.5,140.5\n");
  struct Case {
    const char* name;
    std::vector<std::string> args;
    int wantCode;
  };
  // Digits 19 and style 5 lie outside their accepted ranges, and column Z lies past the three
  // columns of kTable. A readable file that merely lacks designations fails rather than being a
  // usage error.
  const std::vector<Case> cases = {
      {"no file", {}, kExitUsage},
      {"digits out of range", {"--digits", "19", in}, kExitUsage},
      {"style out of range", {"--sexa-style", "5", in}, kExitUsage},
      {"title neither on nor off", {"--title", "yes", in}, kExitUsage},
      {"unknown option", {"--fast", in}, kExitUsage},
      {"column beyond the table", {"--lat", "Z", in}, kExitUsage},
      {"two files", {in, in}, kExitUsage},
      {"missing file", {(dir_ / "none.csv").string()}, kExitFailure},
      {"no designations guessed", {bare}, kExitFailure},
  };
  for (const Case& c : cases) {
    const Run r = run("latlon-decimal", c.args);
    EXPECT_EQ(r.code, c.wantCode) << c.name << ": " << r.err;
    EXPECT_FALSE(r.err.empty()) << c.name;
  }
  // Designated by letter, the table without a header converts.
  const Run r = run("latlon-decimal", {"--lat", "A", "--lon", "B", bare});
  EXPECT_EQ(r.code, kExitOk) << r.err;
  EXPECT_NE(r.out.find("converted: 2\n"), std::string::npos) << r.out;
}

}  // namespace
}  // namespace velmora::cli
