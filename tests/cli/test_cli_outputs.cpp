// What -o does to the file it names: replaced whole after a complete write,
// never cut, never emptied when it names the input, and a link's target
// replaced while the link stays.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run_fixture.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

class CliOutputs : public testsupport::CliRunTest {
 protected:
  std::string path(const std::string& name) const { return (dir_ / name).string(); }
  std::size_t entries() const {
    return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), fs::directory_iterator()));
  }
  // A TKY2JGD result for the three rows of `kTable`.
  std::string result() {
    return write("r.Out",
                 std::string("# \x93\xFA\x96\x7B\x91\xAA\x92\x6E\x8C\x6E(\x93\xFC\x97\xCD\x92\x6C)\r\n") +
                     "354052.4496 1394601.6500 354104.0000 1394550.0000\r\n"
                     "353000.0000 1393000.0000 353010.0000 1392950.0000\r\n"
                     "353000.0000 1393000.0000 353010.0000 1392950.0000\r\n");
  }
  static constexpr const char* kTable =
      "名称,緯度,経度\r\nb,35.681236,139.767125\r\na,35.5,139.5\r\nc,35.5,139.5\r\n";
};

// -o naming the input: the input is read whole before it is replaced.
TEST_F(CliOutputs, OutputNamingTheInputReplacesItWithTheWholeResult) {
  const struct {
    const char* name;
    std::vector<std::string> words;  // "IN" stands for the table
    const char* starts;
  } cases[] = {
      {"import", {"import", "IN"}, "名称,緯度,経度\r\nb,35.681236,139.767125\r\na,35.5,139.5\r\n"},
      {"run", {"run", "mesh", "IN"}, "名称,緯度,経度,"},
      {"sort", {"run", "sort", "--key", "A", "IN"}, "名称,緯度,経度\r\na,"},
      {"number", {"run", "number", "IN"}, ",名称,緯度,経度\r\n1,b,"},
      {"tky2jgd-merge", {"tky2jgd-merge", "IN", "--result", "RESULT"}, "名称,緯度,経度,"},
      {"tky2jgd-in", {"tky2jgd-in", "IN"}, "# TKY2JGD"},
  };
  for (const auto& c : cases) {
    const std::string table = write("in.csv", kTable);
    std::vector<std::string> words;
    for (const std::string& w : c.words) words.push_back(w == "IN" ? table : w == "RESULT" ? result() : w);
    words.insert(words.end(), {"-o", table});
    const Run r = cli(words);
    ASSERT_EQ(r.code, 0) << c.name << ": " << r.err;
    std::string written = read(table);
    if (std::string(c.name) == "tky2jgd-in") written = written.substr(0, 9);
    EXPECT_TRUE(written.starts_with(c.starts)) << c.name << ": " << written;
    if (std::string(c.name) != "tky2jgd-in") {
      EXPECT_EQ(std::count(written.begin(), written.end(), '\n'), 4) << c.name << ": " << written;
    }
  }
}

// A write beyond the file size limit: the command fails, the file that was
// there stays whole and no temporary file is left.
TEST_F(CliOutputs, AFailedWriteKeepsTheOldOutput) {
  std::string big = "名称,緯度,経度\r\n";
  for (int k = 0; k < 2000; ++k) big += "point" + std::to_string(k) + ",35.5,139.5\r\n";
  const std::string table = write("big.csv", big);
  const std::string out = write("out.csv", "old output\r\n");
  const auto previous = std::signal(SIGXFSZ, SIG_IGN);
  rlimit saved{};
  ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
  rlimit limited = saved;
  limited.rlim_cur = 16 * 1024;
  std::vector<Run> runs;
  ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
  for (const std::vector<std::string>& words : {std::vector<std::string>{"import", table, "-o", out},
                                                {"run", "mesh", table, "-o", out},
                                                {"run", "number", table, "-o", out},
                                                {"run", "sort", "--key", "A", table, "-o", out},
                                                {"save", table, "-o", out, "--comma"}})
    runs.push_back(cli(words));
  ::setrlimit(RLIMIT_FSIZE, &saved);
  std::signal(SIGXFSZ, previous);
  for (const Run& r : runs) {
    EXPECT_EQ(r.code, 1) << r.out << r.err;
    EXPECT_NE(r.err.find("cannot "), std::string::npos) << r.err;
  }
  EXPECT_EQ(read(out), "old output\r\n");
  EXPECT_EQ(entries(), 2u) << "temporary files left";
}

TEST_F(CliOutputs, AnOutputThroughALinkReplacesTheLinksTarget) {
  const std::string table = write("in.csv", kTable);
  fs::create_directories(dir_ / "real");
  const std::string target = write("real/out.csv", "old");
  fs::create_symlink("real/out.csv", dir_ / "link.csv");
  const Run r = cli({"import", table, "-o", path("link.csv")});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_TRUE(fs::is_symlink(dir_ / "link.csv"));
  EXPECT_EQ(read(target), "名称,緯度,経度\r\nb,35.681236,139.767125\r\na,35.5,139.5\r\nc,35.5,139.5\r\n");
}

}  // namespace
}  // namespace velmora::cli
