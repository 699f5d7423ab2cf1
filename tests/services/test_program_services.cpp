// The one set-up of the program's services that both front ends use: the
// program folder's Services.ini read at once, the working database and what
// works on it made only when it starts, and its history written back when
// it ends.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "services/program_services.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"

namespace velmora::services {
namespace {

namespace fs = std::filesystem;

class ProgramServicesTest : public testsupport::ProgramFolderTest {
 protected:
  void writeServicesIni(const std::string& text) {
    std::ofstream(folder_ / "Services.ini", std::ios::binary) << text;
  }
  // An HTTP client factory that counts the clients it made.
  HttpClientFactory countingFactory() {
    return [this] {
      ++clientsMade_;
      return MakeCurlHttpClient();
    };
  }
  int clientsMade_ = 0;
};

TEST_F(ProgramServicesTest, ServicesIniGivesHostsIdTimeLimitAndItsProblems) {
  writeServicesIni(
      "[Hosts]\nGsiElevation=http://127.0.0.1:9/\n[Yahoo]\nAppId=plain-id\nAppIdVelmora2=second-id\n"
      "ProgramTimeLimit = 7\nNoSuchKey=1\n");
  const Folders folders = this->folders();
  struct Case {
    const char* executable;
    const char* appId;
  };
  for (const Case& c : {Case{"velmora-cli", "plain-id"}, Case{"Velmora2.Exe", "second-id"}}) {
    SCOPED_TRACE(c.executable);
    ProgramServices program(folders, c.executable, countingFactory());
    EXPECT_EQ(program.config().hosts.gsiElevation, "http://127.0.0.1:9");
    EXPECT_EQ(YahooAppId(program.config(), c.executable), c.appId);
    EXPECT_EQ(program.programTimeLimit(), std::chrono::seconds(7));
    ASSERT_EQ(program.configProblems().size(), 1u);
    EXPECT_EQ(program.configProblems()[0], "line 7: unknown key NoSuchKey");
    // Nothing of the database before it is opened, and no client made.
    EXPECT_FALSE(program.databaseOpen());
    EXPECT_EQ(program.db(), nullptr);
    EXPECT_EQ(program.lookup(), nullptr);
    EXPECT_EQ(program.parameterGrid(), nullptr);
  }
  EXPECT_EQ(clientsMade_, 0);
}

TEST_F(ProgramServicesTest, WithoutServicesIniTheDefaultsHold) {
  const Folders folders = this->folders();
  ProgramServices program(folders, "velmora-cli");
  EXPECT_TRUE(program.configProblems().empty());
  EXPECT_EQ(program.config().hosts.gsiElevation, ServiceHosts{}.gsiElevation);
  EXPECT_EQ(program.programTimeLimit(), std::chrono::seconds(600));
}

TEST_F(ProgramServicesTest, ADatabaseThatCannotStartLeavesNothingOpen) {
  fs::remove(folder_ / "DataBase" / "GeoCoder.Sqlite");
  const Folders folders = this->folders();
  ProgramServices program(folders, "velmora-cli", countingFactory());
  const store::StartupResult started = program.openDatabase();
  EXPECT_FALSE(started.ok);
  EXPECT_EQ(started.message, store::kCannotConnectMessage);
  EXPECT_FALSE(program.databaseOpen());
  EXPECT_EQ(program.lookup(), nullptr);
  EXPECT_EQ(clientsMade_, 0);
  EXPECT_TRUE(program.closeDatabase().problems.empty());
}

TEST_F(ProgramServicesTest, TheOpenDatabaseCarriesItsHistoryBackWhenClosed) {
  const Folders folders = this->folders();
  {
    ProgramServices program(folders, "velmora-cli", countingFactory());
    ASSERT_TRUE(program.openDatabase().ok);
    ASSERT_TRUE(program.openDatabase().ok);  // a second call changes nothing
    EXPECT_EQ(clientsMade_, 1);
    ASSERT_NE(program.lookup(), nullptr);
    ASSERT_NE(program.parameterGrid(), nullptr);
    EXPECT_EQ(&program.lookup()->db(), program.db());
    ASSERT_TRUE(program.db()->requestHistoryInsert("Test", "35", "139", "", "place", "").stored);
    const store::WriteBackResult written = program.closeDatabase();
    EXPECT_TRUE(written.problems.empty());
    EXPECT_EQ(written.rowsCarried, 1);
    EXPECT_FALSE(program.databaseOpen());
    EXPECT_EQ(program.lookup(), nullptr);
  }
  // The destructor writes back what the owner did not.
  {
    ProgramServices program(folders, "velmora-cli");
    ASSERT_TRUE(program.openDatabase().ok);
    EXPECT_EQ(program.db()->historyRows("Test").size(), 1u);
    ASSERT_TRUE(program.db()->requestHistoryInsert("Test", "36", "139", "", "place", "").stored);
  }
  ProgramServices program(folders, "velmora-cli");
  ASSERT_TRUE(program.openDatabase().ok);
  EXPECT_EQ(program.db()->historyRows("Test").size(), 2u);
}

}  // namespace
}  // namespace velmora::services

namespace velmora::services {
namespace {

// A team server line with a password in it (either form of the connection
// string) is refused with a message naming its line: the run uses the
// program folder's own history and nothing is sent to any server. A string
// libpq cannot read is refused the same way, with libpq's words.
TEST_F(ProgramServicesTest, TeamServerLineWithAPasswordOrUnreadableIsRefusedNamingItsLine) {
  struct Case {
    const char* name;
    const char* server;
    const char* expected;
  };
  const Case cases[] = {
      {"keyword", "host=127.0.0.1 port=9 dbname=team password=secret", "パスワード"},
      {"uri", "postgresql://alice:secret@127.0.0.1:9/team", "パスワード"},
      {"unreadable", "host=127.0.0.1 'port", "読めない"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeServicesIni(std::string("[Hosts]\n[TeamHistory]\n# the team's server\nServer = ") + c.server + "\n");
    const Folders folders = this->folders();
    ProgramServices program(folders, "velmora-cli", countingFactory());
    ASSERT_TRUE(program.openDatabase().ok);
    const store::TeamHistoryStatus* team = program.teamHistoryStatus();
    ASSERT_NE(team, nullptr);
    EXPECT_FALSE(team->inUse);
    EXPECT_NE(team->message.find("Services.ini の 4 行目 (Server)"), std::string::npos) << team->message;
    EXPECT_NE(team->message.find(c.expected), std::string::npos) << team->message;
    EXPECT_EQ(team->message.find("secret"), std::string::npos);
    EXPECT_EQ(team->serverLabel.find("secret"), std::string::npos);
    EXPECT_EQ(program.teamHistory(), nullptr);
    EXPECT_EQ(program.history(), program.db());
    program.closeDatabase();
  }
}

TEST_F(ProgramServicesTest, NoTeamServerLineKeepsTheFilesHistory) {
  writeServicesIni("[Hosts]\n");
  const Folders folders = this->folders();
  ProgramServices program(folders, "velmora-cli", countingFactory());
  ASSERT_TRUE(program.openDatabase().ok);
  EXPECT_EQ(program.teamHistoryStatus(), nullptr);
  EXPECT_EQ(program.history(), program.db());
  EXPECT_FALSE(program.history()->shared());
}

}  // namespace
}  // namespace velmora::services
