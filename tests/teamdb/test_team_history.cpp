// A team's history on a real PostgreSQL server (a throw-away cluster made by
// pg_virtualenv; see CMakeLists.txt): answers shared between program folders
// at once, one row per key however many runs ask together, a server lost
// midway, refused logins, deletions of one's own rows, `history push`, and
// hostile texts kept byte for byte. Each case works in a database of its own.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "cli/cli_command.h"
#include "commands/duplicate_list.h"
#include "services/program_services.h"
#include "store/pg_connection.h"
#include "store/team_history.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_context.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

extern char** environ;

namespace velmora {
namespace {

namespace fs = std::filesystem;
using store::PgConnection;

constexpr std::string_view kYahooPath = "/geoapi/V1/reverseGeoCoder";
constexpr std::string_view kAppId = "team-test-app-id-0123456789-0123456789-0123456789-0123";
constexpr std::string_view kMeguro = "東京都目黒区目黒本町５丁目１６";

int Spawn(const std::vector<std::string>& words, const std::string& log) {
  std::vector<std::string> copy = words;
  std::vector<char*> argv;
  for (std::string& w : copy) argv.push_back(w.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
  pid_t pid = 0;
  const int started = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  return started == 0 ? pid : -1;
}

int Wait(pid_t pid) {
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class TeamServerTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    if (std::getenv("PGHOST") == nullptr && std::getenv("PGPORT") == nullptr)
      GTEST_SKIP() << "no PostgreSQL server named (scripts/test.sh runs these under pg_virtualenv)";
    ProgramFolderTest::SetUp();
    static int counter = 0;
    database_ = "velmora_test_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
    admin().execute("CREATE DATABASE " + database_);
    double_ = std::make_unique<testsupport::ServiceDouble>(testsupport::FixturesFolder());
  }
  void TearDown() override {
    if (database_.empty()) return;
    double_.reset();
    admin_.reset();
    admin().execute("DROP DATABASE IF EXISTS " + database_ + " WITH (FORCE)");
    for (const std::string& role : roles_) admin().execute("DROP ROLE IF EXISTS " + role);
    for (const fs::path& folder : extra_folders_) fs::remove_all(folder);
    ProgramFolderTest::TearDown();
  }

  /// The cluster's superuser connection (the environment's settings).
  PgConnection& admin() {
    if (!admin_) admin_ = std::make_unique<PgConnection>("", 10);
    return *admin_;
  }
  /// A connection to this case's database, as the program's user.
  PgConnection team() { return PgConnection(server(), 10); }
  std::int64_t serverRows() { return team().run("SELECT count(*) FROM RevGeoMetriHistory").integer(0, 0); }

  /// The case's database; host, port, user and password come from libpq's
  /// environment (PGHOST, PGPORT, PGUSER, PGPASSWORD).
  std::string server() const { return "dbname=" + database_; }

  void writeServices(const fs::path& folder, const std::string& serverLine) {
    const services::ServiceHosts h = double_->hosts();
    std::ofstream(folder / "Services.ini", std::ios::binary)
        << "[Hosts]\nYahooMapApi=" << h.yahooMapApi << "\nGsiReverseGeocoder=" << h.gsiReverseGeocoder
        << "\n[Yahoo]\nAppId=" << kAppId << "\n[TeamHistory]\nServer=" << serverLine
        << "\nConnectTimeout=3\n";
  }
  /// Another program folder naming the same server.
  fs::path otherFolder(const std::string& tag) {
    const fs::path folder = testsupport::MakeProgramFolder(tag);
    extra_folders_.push_back(folder);
    writeServices(folder, server());
    return folder;
  }
  /// A table of the points `first` .. `first + count - 1`.
  static std::string writeTable(const fs::path& folder, int first, int count) {
    std::string text = "名称,緯度,経度\n";
    for (int i = first; i < first + count; ++i)
      text += "p" + std::to_string(i) + ",35.6" + std::to_string(1000 + i) + ",139.7" +
              std::to_string(1000 + i) + "\n";
    const fs::path table = folder / "points.csv";
    std::ofstream(table, std::ios::binary) << text;
    return table.string();
  }
  struct Run {
    int code;
    std::string out, err;
  };
  static Run cli(const std::vector<std::string>& words) {
    std::istringstream in;
    std::ostringstream out, err;
    cli::CliIo io{in, out, err};
    const int code = cli::RunCli(words, io);
    return {code, out.str(), err.str()};
  }
  static std::vector<std::string> reverseGeocode(const fs::path& folder, const std::string& table) {
    return {"run",
            "reverse-geocode",
            "--service",
            "yahoo",
            "--program-folder",
            folder.string(),
            table,
            "-o",
            (folder / "out.csv").string()};
  }

  /// Stops the cluster at once (pg_ctl stop -m immediate through Debian's
  /// wrapper, which also works as root) or starts it again.
  void cluster(const std::string& action) {
    if (data_directory_.empty()) data_directory_ = admin().run("SHOW data_directory").text(0, 0);
    const fs::path& data = data_directory_;
    admin_.reset();
    std::vector<std::string> words = {"pg_ctlcluster", data.parent_path().filename().string(),
                                      data.filename().string(), action};
    if (action == "stop") words.insert(words.end(), {"-m", "immediate"});
    const std::string log = (folder_ / ("pg_ctlcluster_" + action + ".log")).string();
    ASSERT_EQ(Wait(Spawn(words, log)), 0) << ReadFile(log);
  }

  std::string database_;
  fs::path data_directory_;
  std::unique_ptr<PgConnection> admin_;
  std::unique_ptr<testsupport::ServiceDouble> double_;
  std::vector<std::string> roles_;
  std::vector<fs::path> extra_folders_;
};

// A second program folder naming the same server gets the first one's
// answers at once: its run sends nothing to the web service.
TEST_F(TeamServerTest, ASecondProgramFolderSeesTheFirstOnesAnswersWithoutAWebRequest) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices(folder_, server());
  const Run first = cli(reverseGeocode(folder_, writeTable(folder_, 0, 5)));
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_EQ(double_->requestCount(std::string(kYahooPath)), 5);
  EXPECT_EQ(serverRows(), 5);
  EXPECT_EQ(first.err.find("チーム"), std::string::npos) << first.err;

  const fs::path second = otherFolder("second");
  const Run run = cli(reverseGeocode(second, writeTable(second, 0, 5)));
  ASSERT_EQ(run.code, 0) << run.err;
  EXPECT_NE(run.out.find("converted: 5"), std::string::npos) << run.out;
  EXPECT_EQ(double_->requestCount(std::string(kYahooPath)), 5);  // nothing sent
  EXPECT_NE(ReadFile(second / "out.csv").find(std::string(kMeguro)), std::string::npos);

  // The team's rows, with the user who asked.
  const Run listed = cli({"history", "--program-folder", second.string()});
  ASSERT_EQ(listed.code, 0) << listed.err;
  EXPECT_TRUE(listed.out.starts_with(
      "Service\tLat\tLon\tPlaceName\tCandidatePlaceName\tElevation\tInqTime\tUserName\n"));
  EXPECT_EQ(std::count(listed.out.begin(), listed.out.end(), '\n'), 6);
  const std::string user = MachineIdentity::Current().user;
  EXPECT_NE(listed.out.find("Yahoo_ReGeoGecode\t35.61\t139.71\t" + std::string(kMeguro)), std::string::npos)
      << listed.out;
  EXPECT_NE(listed.out.find("\t" + user + "\n"), std::string::npos) << listed.out;
}

// Four runs at once over overlapping tables: every row of every table gets
// its answer, and the server keeps exactly one row per key.
TEST_F(TeamServerTest, FourProcessesAtOnceLeaveOneRowPerKeyAndEveryAnswer) {
  VELMORA_REQUIRE_FIXTURES();
  std::vector<fs::path> folders;
  std::vector<pid_t> pids;
  for (int p = 0; p < 4; ++p) {
    folders.push_back(otherFolder("four" + std::to_string(p)));
    const std::string table = writeTable(folders.back(), p * 10, 30);  // keys 0..59, each in up to 3 tables
    std::vector<std::string> words = reverseGeocode(folders.back(), table);
    words.insert(words.begin(), VELMORA_CLI_PROGRAM);
    pids.push_back(Spawn(words, (folders.back() / "run.log").string()));
    ASSERT_GT(pids.back(), 0);
  }
  for (int p = 0; p < 4; ++p) {
    SCOPED_TRACE(p);
    EXPECT_EQ(Wait(pids[p]), 0) << ReadFile(folders[p] / "run.log");
    EXPECT_NE(ReadFile(folders[p] / "run.log").find("converted: 30"), std::string::npos);
    const std::string out = ReadFile(folders[p] / "out.csv");
    std::size_t answers = 0;
    for (std::size_t at = 0; (at = out.find(std::string(kMeguro), at)) != std::string::npos; ++at) ++answers;
    EXPECT_EQ(answers, 30u);
  }
  EXPECT_EQ(serverRows(), 60);
  EXPECT_EQ(
      team()
          .run("SELECT count(*) FROM (SELECT Lat, Lon FROM RevGeoMetriHistory GROUP BY Service, Lat, Lon "
               "HAVING count(*) > 1) AS twice")
          .integer(0, 0),
      0);
  EXPECT_GE(double_->requestCount(std::string(kYahooPath)), 60);
  EXPECT_LE(double_->requestCount(std::string(kYahooPath)), 120);
}

// The server stops (immediate shutdown) during a run: the run goes on with
// the program folder's history, says so once, and the next run that reaches
// the server sends the rows it kept.
TEST_F(TeamServerTest, AServerStoppedMidwayGetsTheRunsRowsAtTheNextRun) {
  VELMORA_REQUIRE_FIXTURES();
  writeServices(folder_, server());
  const Folders folders = this->folders();
  const services::LookupService yahoo = services::lookup_services::YahooReverseGeocode();
  {
    services::ProgramServices program(folders, "velmora-cli");
    ASSERT_TRUE(program.openDatabase().ok);
    ASSERT_TRUE(program.teamHistoryStatus()->inUse) << program.teamHistoryStatus()->detail;
    std::vector<std::string> notices;
    program.setTeamHistoryNotice(
        [&](const store::TeamHistoryStatus& s) { notices.push_back(s.message + "|" + s.detail); });
    EXPECT_TRUE(program.lookup()->run(yahoo, {"35.1", "139.1"}).stored);
    EXPECT_EQ(serverRows(), 1);

    cluster("stop");
    const auto before = std::chrono::steady_clock::now();
    for (const char* lat : {"35.2", "35.3"}) {
      const services::LookupResult r = program.lookup()->run(yahoo, {lat, "139.1"});
      EXPECT_EQ(r.source, services::LookupSource::Web);
      EXPECT_TRUE(r.stored) << r.error;
    }
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(8));
    // The rows kept while the server is gone answer the rest of the run.
    EXPECT_EQ(program.lookup()->run(yahoo, {"35.2", "139.1"}).source, services::LookupSource::History);
    ASSERT_EQ(notices.size(), 1u);
    EXPECT_NE(notices[0].find("接続が切れました"), std::string::npos) << notices[0];
    EXPECT_NE(notices[0].find("|"), notices[0].size() - 1);  // libpq's words follow
    EXPECT_FALSE(program.teamHistoryStatus()->inUse);
    program.closeDatabase();
  }
  cluster("start");
  EXPECT_EQ(serverRows(), 1);
  {
    services::ProgramServices program(folders, "velmora-cli");
    ASSERT_TRUE(program.openDatabase().ok);
    ASSERT_TRUE(program.teamHistoryStatus()->inUse);
    EXPECT_EQ(program.teamHistoryStatus()->pendingRowsSent, 2);
    program.closeDatabase();
  }
  EXPECT_EQ(serverRows(), 3);
  // Sent once: a further run finds nothing waiting.
  services::ProgramServices again(folders, "velmora-cli");
  ASSERT_TRUE(again.openDatabase().ok);
  EXPECT_EQ(again.teamHistoryStatus()->pendingRowsSent, 0);
  EXPECT_EQ(serverRows(), 3);
}

// A refused login and a server that cannot be reached: told in Japanese with
// libpq's words, the run answers from the web and keeps the rows for the
// next run that reaches the server; nothing waits beyond the time-out.
TEST_F(TeamServerTest, ARefusedLoginOrAnUnreachableServerGoesOnWithTheLocalHistory) {
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    const char* name;
    std::string server;
    const char* detail;  // a piece of libpq's message
  };
  const Case cases[] = {
      {"refused login", server() + " user=velmora_nobody", "velmora_nobody"},
      {"nobody listens", "host=127.0.0.1 port=1 " + server(), "127.0.0.1"},
  };
  int point = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    writeServices(folder_, c.server);
    const Folders folders = this->folders();
    const auto before = std::chrono::steady_clock::now();
    services::ProgramServices program(folders, "velmora-cli");
    ASSERT_TRUE(program.openDatabase().ok);
    EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(5));
    const store::TeamHistoryStatus* team = program.teamHistoryStatus();
    ASSERT_NE(team, nullptr);
    EXPECT_FALSE(team->inUse);
    EXPECT_NE(team->message.find("に接続できません"), std::string::npos) << team->message;
    EXPECT_NE(team->detail.find(c.detail), std::string::npos) << team->detail;
    const std::string lat = "35.5" + std::to_string(point++);
    const services::LookupResult r =
        program.lookup()->run(services::lookup_services::YahooReverseGeocode(), {lat, "139.5"});
    EXPECT_EQ(r.source, services::LookupSource::Web);
    EXPECT_TRUE(r.stored) << r.error;
    program.closeDatabase();
  }
  EXPECT_EQ(team().run("SELECT to_regclass('RevGeoMetriHistory') IS NULL").integer(0, 0), 1);
  // The next run that reaches the server sends both.
  writeServices(folder_, server());
  const Folders folders = this->folders();
  services::ProgramServices program(folders, "velmora-cli");
  ASSERT_TRUE(program.openDatabase().ok);
  EXPECT_EQ(program.teamHistoryStatus()->pendingRowsSent, 2);
  EXPECT_EQ(serverRows(), 2);
}

// A server user without the right to create the tables is told what to ask
// an administrator; once they exist and the user may use them, it works.
// The password comes from libpq's own PGPASSWORD, never from Services.ini.
TEST_F(TeamServerTest, AUserWhoMayNotCreateTheTablesIsToldWhatToAsk) {
  const std::string role = "velmora_plain_" + std::to_string(::getpid());
  const char* password = std::getenv("PGPASSWORD");
  admin().execute(admin()
                      .run("SELECT format('CREATE ROLE %I LOGIN PASSWORD %L', $1::text, $2::text)",
                           {{role}, {password == nullptr ? "" : password}})
                      .text(0, 0));
  roles_.push_back(role);
  const Folders folders = this->folders();
  writeServices(folder_, server() + " user=" + role);
  {
    services::ProgramServices program(folders, "velmora-cli");
    ASSERT_TRUE(program.openDatabase().ok);
    const store::TeamHistoryStatus* team = program.teamHistoryStatus();
    EXPECT_FALSE(team->inUse);
    EXPECT_NE(team->message.find("作成する権限がありません"), std::string::npos) << team->message;
    EXPECT_NE(team->message.find("管理者"), std::string::npos);
    EXPECT_NE(team->message.find(role), std::string::npos);
  }
  {
    store::VelmoraDb local(folders, "admin");
    ASSERT_TRUE(local.start().ok);
    store::TeamHistory owner(local, {server(), 3}, "admin", folders.userFilePath(""),
                             services::HistoryKeyColumnsOfService);
    ASSERT_TRUE(owner.connect().inUse) << owner.status().detail;
  }
  PgConnection db = team();
  db.execute("GRANT SELECT, INSERT, UPDATE, DELETE ON ALL TABLES IN SCHEMA public TO " + role +
             "; GRANT USAGE ON ALL SEQUENCES IN SCHEMA public TO " + role);
  services::ProgramServices program(folders, "velmora-cli");
  ASSERT_TRUE(program.openDatabase().ok);
  EXPECT_TRUE(program.teamHistoryStatus()->inUse) << program.teamHistoryStatus()->message;
  EXPECT_EQ(team().run("SELECT Version FROM VelmoraSchema").integer(0, 0), store::kTeamSchemaVersion);
}

// Deleting history on the server takes the asking user's rows; the others'
// only after the second question; the master reset never touches the server.
TEST_F(TeamServerTest, DeletionTakesOnlyTheAskingUsersRowsUnlessTheyConfirmTheOthers) {
  writeServices(folder_, server());
  const Folders alice = this->folders("alice"), bob = this->folders("bob");
  auto store = [&](const Folders& folders, const char* lat) {
    services::ProgramServices program(folders, "velmora-cli");
    ASSERT_TRUE(program.openDatabase().ok);
    EXPECT_TRUE(
        program.history()
            ->storeAnswer(store::HistoryKeyColumns::LatLon, "Yahoo_ReGeoGecode", lat, "139", "place", "", "")
            .stored);
  };
  store(alice, "35.1");
  store(alice, "35.2");
  store(bob, "35.3");
  store(bob, "35.4");

  services::ProgramServices program(alice, "velmora-cli");
  ASSERT_TRUE(program.openDatabase().ok);
  // The master reset clears the program folder's file, never the team's server.
  const store::MasterResetResult reset = program.db()->masterReset([](std::string_view) { return true; });
  EXPECT_TRUE(reset.deleted) << reset.error;
  EXPECT_EQ(serverRows(), 4);

  testsupport::ScriptedContext ctx;
  ctx.answers = {grid::MessageAnswer::Ok, grid::MessageAnswer::No};
  commands::DeleteHistoryResult r = commands::DeleteHistoryByService(
      *program.history(), ctx, "Yahoo%", commands::DeleteHistoryOwners::AskForOthers);
  EXPECT_TRUE(r.deleted);
  EXPECT_FALSE(r.allUsers);
  EXPECT_EQ(r.count, 2);
  ASSERT_EQ(ctx.messages.size(), 2u);
  EXPECT_EQ(ctx.messages[1].text, commands::DeleteOtherUsersQuestion(2));
  EXPECT_EQ(team().run("SELECT count(*) FROM RevGeoMetriHistory WHERE UserName = 'bob'::bytea").integer(0, 0),
            2);
  EXPECT_EQ(serverRows(), 2);

  store(alice, "35.5");
  testsupport::ScriptedContext all;
  all.answers = {grid::MessageAnswer::Ok, grid::MessageAnswer::Yes};
  r = commands::DeleteHistoryByService(*program.history(), all, "",
                                       commands::DeleteHistoryOwners::AskForOthers);
  EXPECT_TRUE(r.allUsers);
  EXPECT_EQ(r.count, 3);
  EXPECT_EQ(serverRows(), 0);
}

// `history push` copies the file's history and replacement list once: a
// second push adds nothing; an empty answer on the server gives way to a
// real one, never the other way round.
TEST_F(TeamServerTest, HistoryPushTwiceAddsNothingTheSecondTime) {
  const Folders folders = this->folders();
  {
    store::VelmoraDb db(folders, "alice");
    ASSERT_TRUE(db.start().ok);
    db.requestHistoryInsert("Yahoo_ReGeoGecode", "35.1", "139.1", "", "", "");  // a failed answer first
    db.requestHistoryInsert("Yahoo_ReGeoGecode", "35.1", "139.1", "目黒", "", "");
    db.requestHistoryInsert("GsiGo_Elevation", "35.1", "139.1", "", "", "12.5");
    db.requestHistoryInsert("U_Tokyo_GeoGecode", "35.2", "139.2", "柏市", "柏市柏", "");
    db.requestHistoryInsert("U_Tokyo_GeoGecode", "36", "140", "柏市", "later", "");  // the first one stays
    ASSERT_TRUE(db.saveReplacement({0, "髙島屋", "高島屋"}).ok());
    ASSERT_TRUE(db.writeBack().insertScriptRan);
  }
  writeServices(folder_, server());
  const std::vector<std::string> push = {"history", "push", "--program-folder", folder_.string()};
  const Run first = cli(push);
  ASSERT_EQ(first.code, 0) << first.err;
  EXPECT_NE(first.out.find("のうち 4 件、読替えリスト"), std::string::npos) << first.out;
  const Run second = cli(push);
  ASSERT_EQ(second.code, 0) << second.err;
  EXPECT_NE(second.out.find("のうち 0 件、読替えリスト"), std::string::npos) << second.out;
  EXPECT_NE(second.out.find("件のうち 0 件をチーム"), std::string::npos) << second.out;

  EXPECT_EQ(serverRows(), 3);
  PgConnection db = team();
  EXPECT_EQ(db.run("SELECT PlaceName FROM RevGeoMetriHistory WHERE Service = 'Yahoo_ReGeoGecode'").text(0, 0),
            "目黒");
  EXPECT_EQ(db.run("SELECT CandidatePlaceName FROM RevGeoMetriHistory WHERE Service = 'U_Tokyo_GeoGecode'")
                .text(0, 0),
            "柏市柏");
  EXPECT_EQ(db.run("SELECT count(*) FROM AddReplacement").integer(0, 0), 1);
}

// Quotes, ';', NUL and 10,000 characters in a user name, a key and an answer
// go to the server and come back unchanged (parameters only).
TEST_F(TeamServerTest, HostileTextsAreStoredAndReadBackUnchanged) {
  using namespace std::string_literals;
  const std::string hostile = "O'Brien\"; DROP TABLE RevGeoMetriHistory; --\0end"s;
  const std::string longText = hostile + std::string(10'000, 'x') + "東京";
  const Folders folders = this->folders();
  store::VelmoraDb local(folders, "alice");
  ASSERT_TRUE(local.start().ok);
  {
    store::TeamHistory team(local, {server(), 3}, longText, folders.userFilePath(""),
                            services::HistoryKeyColumnsOfService);
    ASSERT_TRUE(team.connect().inUse) << team.status().detail;
    ASSERT_TRUE(team.storeAnswer(store::HistoryKeyColumns::PlaceName, "Yahoo_GeoGecode", "35.1", "139.1",
                                 longText, hostile, "")
                    .stored);
    ASSERT_TRUE(team.storeAnswer(store::HistoryKeyColumns::LatLon, "Yahoo_ReGeoGecode", hostile, "139'",
                                 longText, "", "")
                    .stored);
    ASSERT_TRUE(team.saveReplacement({0, hostile, longText}).ok());
  }
  store::TeamHistory team(local, {server(), 3}, "bob", folders.userFilePath(""),
                          services::HistoryKeyColumnsOfService);
  ASSERT_TRUE(team.connect().inUse);
  const auto rows = team.listHistory(std::nullopt);
  ASSERT_TRUE(rows.ok()) << rows.error;
  ASSERT_EQ(rows.value.size(), 2u);
  EXPECT_EQ(rows.value[0].placeName, longText);
  EXPECT_EQ(rows.value[0].candidatePlaceName, hostile);
  EXPECT_EQ(rows.value[0].userName, longText);
  EXPECT_EQ(rows.value[1].lat, hostile);
  EXPECT_EQ(rows.value[1].placeName, longText);

  const auto byKey = team.findLatLonByPlaceName("Yahoo_GeoGecode", longText);
  ASSERT_TRUE(byKey.hit()) << byKey.error;
  EXPECT_EQ(byKey.value->candidatePlaceName, hostile);
  EXPECT_FALSE(team.findLatLonByPlaceName("Yahoo_GeoGecode", hostile).hit());
  team.prefetchLatLon("Yahoo_ReGeoGecode", {{hostile, "139'"}, {"35", "139"}});
  EXPECT_EQ(team.findPlaceNameByLatLon("Yahoo_ReGeoGecode", hostile, "139'").value, longText);
  const auto replacements = team.replacementsInApplyOrder();
  ASSERT_EQ(replacements.value.size(), 1u);
  EXPECT_EQ(replacements.value[0].popularName, hostile);
  EXPECT_EQ(replacements.value[0].replacementName, longText);
  EXPECT_EQ(serverRows(), 2);  // the table is still there
}

}  // namespace
}  // namespace velmora
