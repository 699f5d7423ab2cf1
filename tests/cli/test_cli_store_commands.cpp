// The command-line front end's store commands against a throw-away program
// folder.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli_command.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"

namespace velmora::store {
namespace {

// Runs the store commands history and import-par in-process through RunCli, against the program
// folder that ProgramFolderTest provides. Standard output and error are captured together in one
// string. The history test first fills the database through VelmoraDb and writes it back. It then
// checks the listed rows, filtering by service, the usage and missing-database errors, and that
// control bytes in stored answers appear only escaped. The import-par test loads a shared
// parameter file, then checks that a file with non-finite shifts is refused and leaves the table
// unchanged.
class CliStoreCommandsTest : public testsupport::ProgramFolderTest {
 protected:
  struct Run {
    int exitCode;
    std::string out;
  };
  Run cli(const std::vector<std::string>& words) {
    std::istringstream in;
    std::ostringstream out;
    // Output and error share one stream, so an expected line may come from either, in the order
    // written.
    cli::CliIo io{in, out, out};
    const int code = cli::RunCli(words, io);
    return {code, out.str()};
  }
  using Words = std::vector<std::string>;
};

TEST_F(CliStoreCommandsTest, HistoryListsTheRowsOfTheDatabaseFile) {
  {
    const Folders f = folders();
    VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok);
    db.requestHistoryInsert("GsiGo_Elevation", "35", "139", "", "", "12");
    // The tab inside this answer must not split the history line; the expected 東京都 千代田区 below
    // shows it printed as a blank.
    db.requestHistoryInsert("Yahoo_ReGeoGecode", "36", "140", "東京都\t千代田区", "", "");
    // An answer that would drive the terminal: escape sequences, a bell, C1 CSI, DEL.
    db.requestHistoryInsert("GsiGo_ReGeoGecode", "1", "2",
                            "a\x1B]0;x\x07"
                            "b\xC2\x9B"
                            "2Jc\x7F\\d\r\ne",
                            "", "");
    ASSERT_TRUE(db.writeBack().problems.empty());
  }
  const std::string folder = folder_.string();
  struct Case {
    const char* name;
    Words arguments;
    int exitCode;
    std::vector<std::string> lines;  // expected to appear, in order
  };
  const Case cases[] = {
      {"all rows",
       {"history", "--program-folder", folder},
       0,
       {"Service\tLat\tLon", "GsiGo_Elevation\t35\t139\t\t\t12\t", "東京都 千代田区",
        "GsiGo_ReGeoGecode\t1\t2\ta\\x1B]0;x\\x07b\\u009B2Jc\\x7F\\\\d\\x0D\\x0Ae\t"}},
      {"one service",
       {"history", "--service", "Yahoo_ReGeoGecode", "--program-folder", folder},
       0,
       {"Yahoo_ReGeoGecode\t36\t140"}},
      {"bad option", {"history", "--bogus"}, 2, {"usage"}},
      {"no database",
       {"history", "--program-folder", (folder_ / "none").string()},
       1,
       {"データベースファイルがありません"}},
  };
  for (const Case& c : cases) {
    const Run run = cli(c.arguments);
    EXPECT_EQ(run.exitCode, c.exitCode) << c.name << "\n" << run.out;
    // at continues from the previous match, so the lines must appear in the listed order. After a
    // miss, at is npos and every later search from it misses too.
    std::size_t at = 0;
    for (const std::string& line : c.lines) {
      at = run.out.find(line, at);
      EXPECT_NE(at, std::string::npos) << c.name << ": " << line << "\n" << run.out;
    }
  }
  // Filtering by --service leaves out the rows of other services.
  EXPECT_EQ(cli({"history", "--service", "GsiGo_Elevation", "--program-folder", folder}).out.find("Yahoo"),
            std::string::npos);
  const std::string all = cli({"history", "--program-folder", folder}).out;
  // No raw control byte of the stored answer may reach the output anywhere, nor the C1 pair
  // checked next.
  for (const char control : {'\x1B', '\x07', '\x7F', '\r'})
    EXPECT_EQ(all.find(control), std::string::npos) << static_cast<int>(control);
  EXPECT_EQ(all.find("\xC2\x9B"), std::string::npos);
}

TEST_F(CliStoreCommandsTest, ImportParFillsTheParameterTable) {
  const auto par = std::filesystem::path(VELMORA_SHARED_DIR) /
                   "data/tky2jgd/TKY2JGD_v2.1.2_reconstructed_subset_5339_5340_5439_5440.par";
  if (!std::filesystem::exists(par)) GTEST_SKIP() << "shared reference data not found: " << par;
  const Run run = cli({"import-par", par.string(), "--program-folder", folder_.string()});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  SqliteConnection db((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadOnly);
  // The shared file fills TKY2JGDPara in DataBase/GeoCoder.Sqlite with 20403 rows.
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TKY2JGDPara"), 20403);
  // import-par without a file is a usage error, exit 2.
  EXPECT_EQ(cli({"import-par"}).exitCode, 2);

  // Not-a-number and infinite shifts refuse the whole file, the table as
  // it was, the first bad line named.
  const std::filesystem::path bad = folder_ / "nan.par";
  std::ofstream(bad, std::ios::binary) << "JGD2000-TokyoDatum Ver.2.1.2\r\nMeshCode   dB(sec)   dL(sec)\r\n"
                                          "53393599  nan  inf\r\n53393600 -inf NaN\r\n"
                                          "53393601 1e308 -1e308\r\n53393602 11.5 -11.6\r\n";
  const Run refused = cli({"import-par", bad.string(), "--program-folder", folder_.string()});
  EXPECT_EQ(refused.exitCode, 1) << refused.out;
  EXPECT_NE(refused.out.find("line 3: "), std::string::npos) << refused.out;
  SqliteConnection after((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadOnly);
  // The count is still 20403 from the earlier import, so none of the refused file's lines were
  // stored.
  EXPECT_EQ(after.scalar("SELECT count(*) FROM TKY2JGDPara"), 20403);
}

}  // namespace
}  // namespace velmora::store
