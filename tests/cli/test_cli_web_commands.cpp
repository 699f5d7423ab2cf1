// The web commands on the command line: the program folder's database and
// Services.ini, one request per distinct key also across runs, and the
// duplicate list.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "cli/cli_command.h"
#include "store/sqlite_connection.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::cli {
namespace {

using Words = std::vector<std::string>;

class CliWebCommandsTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    double_ = std::make_unique<testsupport::ServiceDouble>(testsupport::FixturesFolder());
    table_ = (folder_ / "points.csv").string();
    std::ofstream(table_) << "名称,緯度,経度,住所\n"
                             "丸の内,35.681382,139.766084,\n"
                             "五稜郭,41.797539945,140.756941807778,\n"
                             "丸の内2,35.681382,139.766084,\n";
  }
  void writeServices(const std::string& appId) {
    const services::ServiceHosts h = double_->hosts();
    std::ofstream(folder_ / "Services.ini")
        << "[Hosts]\nYahooMapApi=" << h.yahooMapApi << "\nGsiReverseGeocoder=" << h.gsiReverseGeocoder
        << "\nGsiWebMap=" << h.gsiWebMap << "\nCsisGeocoder=" << h.csisGeocoder
        << "\nMapcodeRest=" << h.mapcodeRest << "\n[Yahoo]\nAppId=" << appId << "\n";
  }
  struct Result {
    int exitCode;
    std::string out;
    std::string err;
  };
  Result cli(const Words& words) {
    std::istringstream in;
    std::ostringstream out, err;
    CliIo io{in, out, err};
    const int code = RunCli(words, io);
    return {code, out.str(), err.str()};
  }

  // The program folder's database file itself.
  store::SqliteConnection databaseFile() const {
    return store::SqliteConnection((folder_ / "DataBase" / "GeoCoder.Sqlite").string(),
                                   store::OpenMode::ReadWrite);
  }

  std::unique_ptr<testsupport::ServiceDouble> double_;
  std::string table_;
};

TEST_F(CliWebCommandsTest, ASecondRunIsAnsweredFromTheProgramFoldersHistory) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices("cli-test-app-id-0123456789-0123456789-0123456789-01234");
  const std::string out = (folder_ / "out.csv").string();
  const Words words = {
      "run", "reverse-geocode", "--service", "yahoo", "--program-folder", folder_.string(), table_, "-o",
      out};
  const Result first = cli(words);
  ASSERT_EQ(first.exitCode, 0) << first.err;
  EXPECT_NE(first.out.find("converted: 3"), std::string::npos) << first.out;
  EXPECT_EQ(double_->requestCount("/geoapi/V1/reverseGeoCoder"), 2);
  std::ifstream written(out);
  std::stringstream text;
  text << written.rdbuf();
  EXPECT_NE(text.str().find("東京都目黒区目黒本町５丁目１６"), std::string::npos);

  const Result second = cli(words);
  ASSERT_EQ(second.exitCode, 0) << second.err;
  EXPECT_EQ(double_->requestCount("/geoapi/V1/reverseGeoCoder"), 2);  // nothing sent
}

TEST_F(CliWebCommandsTest, CommandsOptionsAndRefusals) {
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    const char* name;
    std::string appId;
    Words words;
    int exitCode;
    const char* expected;  // in standard output or error
  } cases[] = {
      {"geocode with columns and prefix",
       "cli-test-app-id-0123456789-0123456789-0123456789-01234",
       {"run", "geocode", "--service", "yahoo", "--columns", "D", "--prefix", "東京都"},
       0,
       "converted: 3"},
      {"gsi reverse geocoding", "x", {"run", "reverse-geocode", "--service", "gsi"}, 0, "converted: 3"},
      {"placeholder id",
       "velmora-yahoo-application-id-placeholder-000000000000001",
       {"run", "distance-next"},
       1,
       "Services.ini"},
      {"bad service",
       "x",
       {"run", "elevation", "--service", "naro"},
       2,
       "gsi|yahoo のいずれかを指定してください"},
      {"municipalities", "x", {"run", "municipalities"}, 0, "municipalities: 1919"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeServices(c.appId);
    Words words = c.words;
    words.insert(words.end(), {"--program-folder", folder_.string()});
    if (c.words[1] != "municipalities") words.push_back(table_);
    const Result r = cli(words);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_NE((r.out + r.err).find(c.expected), std::string::npos) << r.out << r.err;
  }
}

// The row limit protects the web services: the import says nothing about it,
// a command that works offline runs, and a web command refuses before it
// sends anything. The limit counts grid rows with row 0 and the title row:
// 19,998 records are the most that pass.
// Every row ending in the service's error marker is a failed run: the
// command exits non-zero, as when every row failed, and names the first
// error; one good row makes it a success.
TEST_F(CliWebCommandsTest, ARunWhoseEveryRowEndedInAnErrorExitsNonZero) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices("cli-test-app-id-0123456789-0123456789-0123456789-01234");
  const Words words = {"run", "elevation", "--service", "yahoo", "--program-folder", folder_.string(),
                       table_};
  double_->failAll(testsupport::Failure::Http500);
  const Result failed = cli(words);
  EXPECT_EQ(failed.exitCode, 1) << failed.out << failed.err;
  EXPECT_NE(failed.out.find("converted: 0"), std::string::npos) << failed.out;
  EXPECT_NE(failed.err.find("エラー 3 行"), std::string::npos) << failed.err;
  EXPECT_NE(failed.err.find("first error: row 2: サーバーがエラーを返しました (HTTP 500)"), std::string::npos)
      << failed.err;
  double_->failAll(testsupport::Failure::None);
  const Result answered = cli(words);
  EXPECT_EQ(answered.exitCode, 0) << answered.err;
  EXPECT_NE(answered.out.find("converted: 3"), std::string::npos) << answered.out;
}

TEST_F(CliWebCommandsTest, RowLimitStopsOnlyTheWebCommands) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices("x");
  const std::string warning = "Ｗｅｂサービスの利用制限";
  struct Case {
    const char* name;
    int dataRows;  // below the title row
    Words words;
    int exitCode;
    bool warned;
  } cases[] = {
      {"import over the limit", 19999, {"import"}, 0, false},
      {"offline command over the limit", 19999, {"run", "latlon-decimal"}, 0, false},
      {"web command over the limit", 19999, {"run", "elevation", "--service", "gsi"}, 1, true},
      {"web command at the limit", 19998, {"run", "reverse-geocode", "--service", "gsi"}, 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string table = (folder_ / "many.csv").string();
    {
      std::ofstream file(table);
      file << "名称,緯度,経度\n";
      for (int i = 0; i < c.dataRows; ++i) file << "p,35.681382,139.766084\n";
    }
    Words words = c.words;
    if (words[0] == "run" && words[1] != "latlon-decimal")
      words.insert(words.end(), {"--program-folder", folder_.string()});
    words.push_back(table);
    const int requestsBefore = double_->totalRequests();
    const Result r = cli(words);
    EXPECT_EQ(r.exitCode, c.exitCode) << r.out << r.err;
    EXPECT_EQ(r.err.find(warning) != std::string::npos, c.warned) << r.err;
    if (c.warned) {
      EXPECT_EQ(double_->totalRequests(), requestsBefore);  // nothing sent
    }
  }
}

// A host entry that cannot be read stops the web command: nothing is sent
// anywhere, and the message names the line.
TEST_F(CliWebCommandsTest, AnUnreadableHostStopsTheWebCommand) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices("x");
  std::ofstream(folder_ / "Services.ini", std::ios::app) << "GsiReverseGeocoder=htp:/127.0.0.1\n";
  const int before = double_->totalRequests();
  const Result r =
      cli({"run", "reverse-geocode", "--service", "gsi", "--program-folder", folder_.string(), table_});
  EXPECT_EQ(r.exitCode, 1) << r.out << r.err;
  EXPECT_NE(r.err.find("Services.ini の 9 行目のホストを読めません (GsiReverseGeocoder)"), std::string::npos)
      << r.err;
  EXPECT_EQ(double_->totalRequests(), before);
}

// The rebuilt municipality list reaches the program folder's database file.
// The replacement list of the database file cannot be read (a table of an
// unknown shape): geocoding and the duplicate list say why and exit
// non-zero instead of going on without the list, and nothing is sent.
TEST_F(CliWebCommandsTest, AnUnreadableReplacementListStopsTheCommandWithItsReason) {
  writeServices("cli-test-app-id-0123456789-0123456789-0123456789-01234");
  databaseFile().execute(
      "DROP TABLE AddReplacement;"
      "CREATE TABLE AddReplacement (ID INTEGER PRIMARY KEY AUTOINCREMENT, PopularName NVARCHAR(255))");
  const std::string folder = folder_.string();
  const Words cases[] = {
      {"run", "geocode", "--service", "csis", "--columns", "D", "--program-folder", folder, table_},
      {"duplicates", table_, "--columns", "D", "--program-folder", folder},
  };
  for (const Words& words : cases) {
    SCOPED_TRACE(words[0] + " " + words[1]);
    const Result r = cli(words);
    EXPECT_EQ(r.exitCode, 1) << r.out;
    EXPECT_NE(r.err.find("地名の読替えリストを読めません"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("no such column: ReplacementName"), std::string::npos) << r.err;
    EXPECT_EQ(r.out.find("Group"), std::string::npos) << r.out;
  }
  EXPECT_EQ(double_->totalRequests(), 0);
}

TEST_F(CliWebCommandsTest, TheRebuiltMunicipalitiesReachTheDatabaseFile) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices("x");
  databaseFile().execute("DELETE FROM Muni");
  const Result r = cli({"run", "municipalities", "--program-folder", folder_.string()});
  ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
  EXPECT_EQ(r.out, "municipalities: 1919\n");
  EXPECT_EQ(databaseFile().scalar("SELECT count(*) FROM Muni"), 1919);
}

// A GSI answer without a municipality the table knows yields nothing: that
// row counts as empty, not as converted.
TEST_F(CliWebCommandsTest, AnAnswerThatYieldsNothingCountsAsEmpty) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices("x");
  {
    store::SqliteConnection file = databaseFile();
    // A full table (no rebuild) that knows none of the answers' codes.
    file.execute("DELETE FROM Muni");
    file.execute(
        "INSERT INTO Muni (MuniCD, Prefecture, City) WITH RECURSIVE n(k) AS (SELECT 1 UNION ALL SELECT k + 1 "
        "FROM n WHERE k < 1000) SELECT 'x' || k, 'p', 'c' FROM n");
  }
  const Result r =
      cli({"run", "reverse-geocode", "--service", "gsi", "--program-folder", folder_.string(), table_});
  EXPECT_NE(r.out.find("converted: 0\nempty: 3\n"), std::string::npos) << r.out << r.err;
}

TEST_F(CliWebCommandsTest, DuplicatesPrintsTheGroups) {
  const Result r = cli({"duplicates", table_, "--columns", "A"});
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out,
            "Group\tRow\tLat\tLon\tPosAdd\nA\t2\t35.681382\t139.766084\t丸の内\nA\t4\t35.681382\t139."
            "766084\t丸の内2\n2件\n");
}

}  // namespace
}  // namespace velmora::cli
