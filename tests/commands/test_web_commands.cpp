// The web-service column commands end to end against the local service
// double: the cells written, the history rows stored (and not stored), one
// request per distinct key (also in the next run), and every failure leaving
// the grid usable.
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "commands/distance_mapcode_commands.h"
#include "commands/duplicate_list.h"
#include "commands/elevation_commands.h"
#include "commands/geocode_commands.h"
#include "commands/reverse_geocode_commands.h"
#include "commands/run_command.h"
#include "commands/web_command_support.h"
#include "grid/edit_history.h"
#include "services/answer_cutters.h"
#include "services/service_names.h"
#include "store/velmora_db.h"
#include "support/command_table.h"
#include "support/program_folder_fixture.h"
#include "support/scripted_context.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::commands {
namespace {

using testsupport::Failure;
using testsupport::ScriptedContext;
using testsupport::ServiceDouble;
namespace names = services::service_names;

// The application id every ProgramRun passes to the lookup unless a test gives another, such as
// the placeholder one in the Yahoo test.
constexpr const char* kAppId = "test-app-id-0123456789-0123456789-0123456789-0123456789";
// Request paths on the service double; the tests count requests per path to prove which answers
// came from the history instead of the network.
constexpr const char* kGsiRevGeoPath = "/reverse-geocoder/LonLatToAddress";
constexpr const char* kGsiElevationPath = "/general/dem/scripts/getelevation.php";
constexpr const char* kYahooRevGeoPath = "/geoapi/V1/reverseGeoCoder";
constexpr const char* kYahooGeocodePath = "/geocode/V1/geoCoder";
constexpr const char* kCsisPath = "/cgi-bin/simple_geocode.cgi";
constexpr const char* kAltitudePath = "/alt/V1/getAltitude";
constexpr const char* kDistancePath = "/dist/V1/distance";
constexpr const char* kMuniPath = "/js/muni.js";

using Rows = std::vector<std::vector<std::string>>;

// One program run: the history database of the program folder, the HTTP
// client and the lookup; its history reaches the file when it ends.
struct ProgramRun {
  // Declared before http and lookup, so it is built first and destroyed last; the lookup keeps
  // references to it and to the client.
  store::VelmoraDb db;
  std::unique_ptr<services::HttpClient> http;
  std::unique_ptr<services::CachedLookup> lookup;

  // Starts the database, builds a client whose total timeout is 1500 ms, and builds the lookup
  // over the database, the client, the folders, the hosts and the id, in that order.
  ProgramRun(const Folders& folders, const services::ServiceHosts& hosts, std::string appId = kAppId)
      : db(folders, "alice") {
    EXPECT_TRUE(db.start().ok);
    services::HttpLimits limits;
    // This timeout is shorter than the double's 4000 ms stall set in the failure test, so the
    // timeout case really does time out.
    limits.totalTimeoutMs = 1500;
    http = services::MakeCurlHttpClient(limits);
    lookup = std::make_unique<services::CachedLookup>(db, *http, folders, hosts, std::move(appId));
  }
  // Writes the history back to the file, so a later ProgramRun finds the answers of this one only
  // after this run is destroyed.
  ~ProgramRun() { db.writeBack(); }
  // Counts the history rows stored for one service name.
  std::size_t rows(std::string_view service) { return db.historyRows(service).size(); }
};

// A titled table: row 1 the titles, latitude and longitude in B and C.
struct Table : testsupport::CommandTable {
  // The lookup may be null; the test without a history relies on that to reach the command's own
  // refusal.
  Table(const Rows& rows, services::CachedLookup* lookup) : CommandTable({.lookup = lookup}) {
    fill(rows, true);
    doc.setLatLon(2, 3);
  }
};

// Builds the service double over the fixtures folder and keeps a copy of the program folders after
// the base fixture has set them up.
class WebCommandTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    double_ = std::make_unique<ServiceDouble>(testsupport::FixturesFolder());
    f_ = std::make_unique<Folders>(folders());
  }
  // Returned in a unique_ptr so that a test can end a run, and with it flush the history, before
  // starting the next one.
  std::unique_ptr<ProgramRun> newRun() { return std::make_unique<ProgramRun>(*f_, double_->hosts()); }

  std::unique_ptr<ServiceDouble> double_;
  std::unique_ptr<Folders> f_;
};

// Rows 2 and 5 are the same point, row 4 lies in the sea, and row 6 cannot be read, which together
// exercise the history, the no-hit answer and the skipped row.
const Rows kPlaces = {
    {"名称", "緯度", "経度"},
    {"丸の内", "35.681382", "139.766084"},
    {"五稜郭", "41.797539945", "140.756941807778"},
    {"海", "34.5", "140.5"},
    {"丸の内2", "35.681382", "139.766084"},
    {"不明", "abc", "def"},
};

// Needs the fixtures; the first run fills the history, and the second, after the first has been
// destroyed, checks what the history answers.
TEST_F(WebCommandTest, GsiReverseGeocodingAsksEachPointOnceStoresNoSeaAndAnswersTheNextRunFromHistory) {
  VELMORA_REQUIRE_FIXTURES();
  {
    auto r = newRun();
    Table t(kPlaces, r->lookup.get());
    // The service option is built in a lambda that is called at once, so the options can be passed
    // as a temporary; index 0 selects the GSI.
    const CommandOutcome out = RunCommand(*FindCommandByAction("ActionAddToPlaceName"), t.env, [] {
      CommandOptions o;
      o.setInteger(kServiceOption, 0);
      return o;
    }());
    ASSERT_TRUE(out.result.ran);
    // The empty municipality table was rebuilt first, after its question.
    ASSERT_GE(t.ctx.messages.size(), 2u);
    // The first message is the question about rebuilding the empty municipality table; the second
    // reports the rebuilt count, which matches the 1919 entries of the fixture list.
    EXPECT_EQ(t.ctx.messages[0].text, kMuniRebuildQuestion);
    EXPECT_EQ(t.ctx.messages[1].text, "1919件のデータを作成しました");
    EXPECT_EQ(double_->requestCount(kMuniPath), 1);
    const int k = out.result.firstResultCol;
    EXPECT_EQ(t.cell(k, 1), kGsiPlaceNameTitle);
    const std::vector<std::string> expected = {"東京都千代田区丸の内一丁目", "北海道函館市五稜郭町", "",
                                               "東京都千代田区丸の内一丁目", ""};
    for (int row = 2; row <= 6; ++row) EXPECT_EQ(t.cell(k, row), expected[row - 2]) << row;
    // Rows 2, 3 and 4 are asked; row 5 repeats row 2's point and is answered from the history.
    EXPECT_EQ(double_->requestCount(kGsiRevGeoPath), 3);  // the repeated point came from the history
    EXPECT_EQ(r->rows(names::kGsiReverseGeocode), 2u);    // the sea point stores nothing
    EXPECT_EQ(t.ctx.progressSteps, 4);                    // the unreadable row takes no step
  }
  // The first run's scope has ended here, so its history has been written to the file this run
  // reads.
  auto r = newRun();
  Table t(kPlaces, r->lookup.get());
  ASSERT_TRUE(ActionAddToPlaceName(t.env, ReverseGeocoder::Gsi).ran);
  // The rebuilt table lives in the working copy only: a database file
  // without it has it rebuilt in every run that asks the GSI.
  EXPECT_EQ(double_->requestCount(kMuniPath), 2);
  // Only the sea point, which stored nothing, reaches the service a second time.
  EXPECT_EQ(double_->requestCount(kGsiRevGeoPath), 4);  // only the sea point again
  // Row 3's place name now comes from the stored history.
  EXPECT_EQ(t.cell(4, 3), "北海道函館市五稜郭町");
}

// An index past the last service selects the last one, and a negative index the first.
TEST_F(WebCommandTest, ServiceIndexBeyondTheLastItemSelectsTheLast) {
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    int index;
    ReverseGeocoder service;
  } cases[] = {{0, ReverseGeocoder::Gsi},
               {1, ReverseGeocoder::Yahoo},
               {2, ReverseGeocoder::Yahoo},
               {-1, ReverseGeocoder::Gsi}};
  for (const Case& c : cases) EXPECT_EQ(ReverseGeocoderOfIndex(c.index), c.service) << c.index;
}

// Every failure of the service: the grid stays usable, nothing wrong is
// stored, and a service that gives no answer ends the command at that row
// with a message naming it.
TEST_F(WebCommandTest, FailuresLeaveTheGridUsableAndStoreNothingWrong) {
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    const char* name;
    Failure failure;
    bool refused;
    bool stopsAtFirstRow;
    const char* told;  ///< the message's second line starts so (in Japanese)
  } cases[] = {
      {"http 500", Failure::Http500, false, false, ""},
      {"timeout", Failure::Timeout, false, true, "サーバーの応答が時間内にありません ("},
      {"refused", Failure::None, true, true, "サーバーに接続できません (接続を拒否されたか、届きません) ("},
      {"garbage", Failure::Garbage, false, false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Every path of the double answers with the case's failure and stalls for 4000 ms, longer than
    // the client's 1500 ms timeout.
    double_->failAll(c.failure);
    double_->setStall(std::chrono::milliseconds(4000));
    // The refused case points the lookup at hosts that refuse connections instead of at the
    // double.
    ProgramRun r(*f_, c.refused ? ServiceDouble::RefusingHosts() : double_->hosts());
    Table t(kPlaces, r.lookup.get());
    const CommandOutcome out = RunCommand(*FindCommandByAction("ActionAddToPlaceName"), t.env, [] {
      CommandOptions o;
      o.setInteger(kServiceOption, 1);
      return o;
    }());
    // Even under failure the command counts as run, which is why a result column exists for undo
    // to remove.
    ASSERT_TRUE(out.result.ran);
    // The gate must be released afterwards, so the grid takes edits again.
    EXPECT_FALSE(t.gate.busy());
    EXPECT_EQ(t.cols(), 5);
    // No case writes a place name into column 4, whatever the failure.
    for (int row = 2; row <= 6; ++row) EXPECT_EQ(t.cell(4, row), "") << row;
    // A timeout or refusal ends the command at the first data row; an HTTP 500 or a garbage answer
    // lets it go on through every row.
    EXPECT_EQ(out.result.stoppedAtRow, c.stopsAtFirstRow ? 2 : 0);
    if (c.stopsAtFirstRow) {
      ASSERT_FALSE(t.ctx.messages.empty());
      EXPECT_TRUE(
          t.ctx.messages.back().text.starts_with(std::string("2行目で処理を終了しました\r\n") + c.told))
          << t.ctx.messages.back().text;
    }
    // An HTTP error stores nothing; a garbage answer is stored empty, which is
    // no hit, so the repeated point is asked (and stored) again.
    EXPECT_EQ(r.rows(names::kYahooReverseGeocode), c.failure == Failure::Garbage ? 4u : 0u);
    // Undo must remove the added column, leaving the four columns of the table.
    EXPECT_TRUE(t.history.undo(t.ctx));
    EXPECT_EQ(t.cols(), 4);
    // Resets the failure mode so that the next case, and the tests after this one, start from
    // normal answers.
    double_->failAll(Failure::None);
  }
}

// Every transport failure the user can act on gets its own Japanese
// sentence; libcurl's English text follows it only as the detail.
TEST(NoAnswerReasons, TransportFailuresAreToldInJapaneseWithTheDetailAfter) {
  using services::TransportFailure;
  const struct {
    TransportFailure failure;
    const char* sentence;
  } cases[] = {
      {TransportFailure::NameNotResolved,
       "サーバー名を解決できません。インターネットへの接続と接続先の設定を確認してください"},
      {TransportFailure::Refused, "サーバーに接続できません (接続を拒否されたか、届きません)"},
      {TransportFailure::TimedOut, "サーバーの応答が時間内にありません"},
      {TransportFailure::Tls, "サーバーと安全な接続 (TLS) を確立できません"},
      {TransportFailure::Other, "サーバーから応答がありません"},
  };
  // NoAnswerReason is expected to join the failure's sentence and the raw error as "sentence
  // (error)"; the English detail is the same in every case, so only the failure kind picks the
  // sentence.
  for (const auto& c : cases) {
    services::LookupResult r;
    r.source = services::LookupSource::NoAnswer;
    r.failure = c.failure;
    r.error = "Couldn't resolve host name: https://example.invalid/";
    EXPECT_EQ(NoAnswerReason(r), std::string(c.sentence) + " (" + r.error + ")");
  }
}

// The stop is pressed at the first poll, after row 2 has been answered from the inserted history;
// nothing may be sent, and row 3 stays empty.
TEST_F(WebCommandTest, StopAfterTheFirstRowKeepsWhatWasWritten) {
  auto r = newRun();
  // The first point is answered from the history, so the first poll is the
  // frame's own after that row.
  r->db.requestHistoryInsert(names::kYahooReverseGeocode, "35.681382", "139.766084",
                             "東京都目黒区目黒本町５丁目１６", "", "");
  Table t(kPlaces, r->lookup.get());
  // Poll numbers in pressStopAtPoll count the context's polls, and 1 is the first.
  t.ctx.pressStopAtPoll = {1};
  const grid::ColumnCommandResult res = ActionAddToPlaceName(t.env, ReverseGeocoder::Yahoo);
  EXPECT_TRUE(res.discontinued);
  EXPECT_EQ(t.cell(4, 2), "東京都目黒区目黒本町５丁目１６");
  EXPECT_EQ(t.cell(4, 3), "");
  EXPECT_EQ(double_->requestCount(kYahooRevGeoPath), 0);
}

// With the placeholder id, each Yahoo command must refuse before sending: one message naming the
// settings file, no column added, no request.
TEST_F(WebCommandTest, YahooCommandsWithThePlaceholderIdSayWhereToSetItAndSendNothing) {
  ProgramRun r(*f_, double_->hosts(), "velmora-yahoo-application-id-placeholder-000000000000001");
  using Command = grid::ColumnCommandResult (*)(CommandEnv&);
  const Command commands[] = {
      [](CommandEnv& e) { return ActionAddToPlaceName(e, ReverseGeocoder::Yahoo); },
      [](CommandEnv& e) { return ActionAddToLatLon(e, Geocoder::Yahoo); },
      [](CommandEnv& e) { return ActionElevation(e, ElevationService::Yahoo); },
      [](CommandEnv& e) { return ActionDistanceYahoo(e, "BC-BC", DistanceUnit::Metres); },
      [](CommandEnv& e) { return ActionMovingDistanceYahoo(e); },
      [](CommandEnv& e) { return ActionDistanceFromBasePoint(e); },
  };
  for (const Command command : commands) {
    Table t(kPlaces, r.lookup.get());
    // An address column is designated so that the geocoding command has something to compose, and
    // fails only because of the id.
    t.doc.setPosAddCols("A");
    EXPECT_FALSE(command(t.env).ran);
    ASSERT_EQ(t.ctx.messages.size(), 1u);
    EXPECT_EQ(t.ctx.messages[0].text, kYahooAppIdMissingMessage);
    EXPECT_NE(t.ctx.messages[0].text.find("Services.ini"), std::string::npos);
    EXPECT_EQ(t.cols(), 4);
  }
  // Summed over all six commands, not one request reached the double.
  EXPECT_EQ(double_->totalRequests(), 0);
}

// Without a lookup, both commands refuse with one message each; the first is kNoLookupMessage, and
// no column is added.
TEST_F(WebCommandTest, WithoutAHistoryTheCommandsSaySoAndChangeNothing) {
  Table t(kPlaces, nullptr);
  EXPECT_FALSE(ActionAddToPlaceName(t.env, ReverseGeocoder::Gsi).ran);
  EXPECT_FALSE(ActionMapcodeRESTAPI(t.env).ran);
  ASSERT_EQ(t.ctx.messages.size(), 2u);
  EXPECT_EQ(t.ctx.messages[0].text, kNoLookupMessage);
  EXPECT_EQ(t.cols(), 4);
}

// ---- forward geocoding ----

TEST_F(WebCommandTest, GeocodingComposesTheAddressAndStoresAsEachServiceSays) {
  // Each case runs with the replacement list saved and lists, per data row, the latitude it
  // expects, the requests sent and the rows stored.
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    const char* name;
    Geocoder service;
    std::string prefix;
    Rows rows;
    std::vector<std::string> lats;  // per data row
    const char* path;
    int requests;
    std::size_t stored;
  } cases[] = {
      // Prefix alone composes "東京都"; both rows share it: one request.
      {"yahoo",
       Geocoder::Yahoo,
       "東京都",
       {{"名称"}, {""}, {""}, {"x"}},
       {"35.64657460", "35.64657460", ""},
       kYahooGeocodePath,
       2,
       1},
      // The replacement list turns オオテマチ into 大手町; the unknown address
      // is an HTTP 500 of the CSIS service, stored empty and asked once.
      {"csis",
       Geocoder::UTokyo,
       "",
       {{"名称"}, {"オオテマチ"}, {"柏市柏の葉５－１－５"}, {"不明"}, {"不明"}},
       {"41.769379", "35.900192", "", ""},
       kCsisPath,
       3,
       3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ProgramRun r(*f_, double_->hosts());
    // The empty-name row saved next to it must be ignored when the list is applied.
    ASSERT_TRUE(store::SaveReplacementRow(r.db, {0, "オオテマチ", "大手町"}).ok());
    // An empty name must change nothing.
    ASSERT_TRUE(store::SaveReplacementRow(r.db, {0, "", "X"}).ok());
    Table t(c.rows, r.lookup.get());
    // No coordinate columns are designated, so the command must designate the columns it adds.
    t.doc.setLatLon(-1, -1);
    t.doc.setPosAddCols("A");
    t.doc.setChimeiHokan(c.prefix);
    // The double lives across the cases, so requests are counted as the difference from this
    // figure.
    const int before = double_->requestCount(c.path);
    const grid::ColumnCommandResult res = ActionAddToLatLon(t.env, c.service);
    ASSERT_TRUE(res.ran);
    EXPECT_EQ(t.cell(2, 1), GeocodeTitles(c.service)[0]);
    for (std::size_t i = 0; i < c.lats.size(); ++i)
      EXPECT_EQ(t.cell(2, static_cast<int>(i) + 2), c.lats[i]) << i;
    EXPECT_EQ(double_->requestCount(c.path) - before, c.requests);
    EXPECT_EQ(r.rows(c.service == Geocoder::Yahoo ? names::kYahooGeocode : names::kUTokyoGeocode), c.stored);
    // No coordinate columns were designated: the new ones are.
    EXPECT_EQ(t.doc.designations().latCol, 2);
    EXPECT_EQ(t.doc.designations().lonCol, 3);
    // Empties the history, the empty pattern standing for every service as in the deletion test,
    // so the next case's stored count starts from zero.
    r.db.deleteHistory("");
  }
}

// A store table the command reads first cannot be read: the command stops
// with the database's reason before it sends anything, and the grid stays
// as it was (no addresses without their replacements, no place names
// without their municipality).
TEST_F(WebCommandTest, AnUnreadableStoreTableStopsTheCommandWithItsReason) {
  // Each case renames one store table away so that reading it fails with SQLite's "no such table",
  // then renames it back.
  struct Case {
    const char* name;
    const char* table;
    std::string_view message;
    const char* path;
    std::function<grid::ColumnCommandResult(CommandEnv&)> run;
  };
  const Case cases[] = {
      {"geocoding, replacement list", "AddReplacement", kReplacementListUnreadableMessage, kCsisPath,
       [](CommandEnv& env) { return ActionAddToLatLon(env, Geocoder::UTokyo); }},
      {"GSI reverse geocoding, municipality table", "Muni", kMuniTableUnreadableMessage, kGsiRevGeoPath,
       [](CommandEnv& env) { return ActionAddToPlaceName(env, ReverseGeocoder::Gsi); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    auto r = newRun();
    r->db.connection().execute(std::string("ALTER TABLE ") + c.table + " RENAME TO Gone");
    Table t(kPlaces, r->lookup.get());
    t.doc.setPosAddCols("A");
    // The address cell and the column count are taken before the run to prove that nothing was
    // written.
    const std::string before = t.cell(4, 2);
    const int colsBefore = t.doc.grid().colCount();
    EXPECT_FALSE(c.run(t.env).ran);
    EXPECT_EQ(t.doc.grid().colCount(), colsBefore);
    EXPECT_EQ(t.cell(4, 2), before);
    ASSERT_EQ(t.ctx.messages.size(), 1u);
    // The message is the command's own sentence, a newline, then the database's reason, which
    // names the missing table.
    EXPECT_TRUE(t.ctx.messages[0].text.starts_with(std::string(c.message) + "\n")) << t.ctx.messages[0].text;
    EXPECT_NE(t.ctx.messages[0].text.find(std::string("no such table: ") + c.table), std::string::npos);
    EXPECT_EQ(double_->requestCount(c.path), 0);
    // Restoring the table lets the next case start from an intact database.
    r->db.connection().execute(std::string("ALTER TABLE Gone RENAME TO ") + c.table);
  }
}

// An empty designation and the letter Z, a column past the table, both refuse with one message,
// add no column and send nothing.
TEST_F(WebCommandTest, GeocodingWithoutUsablePlaceNameColumnsChangesNothing) {
  auto r = newRun();
  for (const char* letters : {"", "Z"}) {
    Table t(kPlaces, r->lookup.get());
    t.doc.setPosAddCols(letters);
    EXPECT_FALSE(ActionAddToLatLon(t.env, Geocoder::UTokyo).ran) << letters;
    EXPECT_EQ(t.ctx.messages.size(), 1u);
    EXPECT_EQ(t.cols(), 4);
  }
  EXPECT_EQ(double_->totalRequests(), 0);
}

// The longer name is tried first, so "ABCD" becomes "XD" and not "YCD"; every occurrence is
// replaced, matching is case-sensitive, and an entry with an empty name is never applied.
TEST(ReplacementTest, LongerNamesFirstAndEveryOccurrence) {
  const std::vector<Replacement> list = {{"ABC", "X"}, {"AB", "Y"}, {"", "never"}};
  struct Case {
    const char* in;
    const char* out;
  } cases[] = {{"ABCD", "XD"}, {"ABAB", "YY"}, {"", ""}, {"abc", "abc"}, {"ZABCZAB", "ZXZY"}};
  for (const Case& c : cases) EXPECT_EQ(ApplyReplacements(c.in, list), c.out) << c.in;
}

// Builds the address from row 1 of a 4 by 2 grid, where columns A to C hold the three parts.
TEST(ReqPosAddStrTest, LettersUpperCasedRepeatedAndUnknownSkipped) {
  grid::Grid g;
  g.resize(4, 2);
  g.setCell(1, 1, "東京都");
  g.setCell(2, 1, "千代田区");
  g.setCell(3, 1, "丸の内");
  struct Case {
    const char* letters;
    const char* prefix;
    const char* out;
  } cases[] = {{"ABC", "", "東京都千代田区丸の内"},
               {"bc", "東京都", "東京都千代田区丸の内"},
               {"A,A", "", "東京都東京都"},
               {"A?C", "", "東京都丸の内"},
               {"", "東京都", "東京都"}};
  // Letters are upper-cased, a repeated letter repeats its part, a character that is not a column
  // is skipped, and with no letters only the prefix remains.
  for (const Case& c : cases) EXPECT_EQ(ReqPosAddStr(g, c.letters, 1, c.prefix, {}), c.out) << c.letters;
}

// ---- elevation ----

TEST_F(WebCommandTest, ElevationsFromBothServices) {
  // Rows 2 and 4 are one point and row 3 lies in the sea: the GSI is asked twice and stores both
  // answers, the no-data answer as an empty row.
  VELMORA_REQUIRE_FIXTURES();
  const Rows rows = {{"名称", "緯度", "経度"},
                     {"向原", "35.38121266833199", "139.11849975585938"},
                     {"海", "34.5", "140.5"},
                     {"向原", "35.38121266833199", "139.11849975585938"}};
  {
    auto r = newRun();
    Table t(rows, r->lookup.get());
    ASSERT_TRUE(ActionElevation(t.env, ElevationService::Gsi).ran);
    EXPECT_EQ(t.cell(4, 1), kGsiElevationTitle);
    EXPECT_EQ(t.cell(4, 2), "550");
    EXPECT_EQ(t.cell(4, 3), "");
    EXPECT_EQ(t.cell(4, 4), "550");
    EXPECT_EQ(double_->requestCount(kGsiElevationPath), 2);
    EXPECT_EQ(r->rows(names::kGsiElevation), 2u);  // the no-data answer is stored, empty

    Table y(rows, r->lookup.get());
    ASSERT_TRUE(ActionElevation(y.env, ElevationService::Yahoo).ran);
    EXPECT_EQ(y.cell(4, 2), "28.3");
    EXPECT_EQ(double_->requestCount(kAltitudePath), 2);
    // The last Yahoo request carries the sea point with longitude first.
    EXPECT_NE(double_->lastTarget(kAltitudePath).find("coordinates=140.5,34.5"), std::string::npos);
  }
  auto r = newRun();
  Table t(rows, r->lookup.get());
  ASSERT_TRUE(ActionElevation(t.env, ElevationService::Gsi).ran);
  // The stored empty answer is no hit, so a fresh run asks again for the sea point alone.
  EXPECT_EQ(double_->requestCount(kGsiElevationPath), 3);  // only the point without data again
}

// With refused connections, the Yahoo elevation command writes kErrorCell in every readable row
// and keeps going, while the GSI command ends at row 2; neither stores anything.
TEST_F(WebCommandTest, ElevationFailuresYahooWritesErrorGsiEndsAtTheRow) {
  VELMORA_REQUIRE_FIXTURES();
  ProgramRun r(*f_, ServiceDouble::RefusingHosts());
  Table y(kPlaces, r.lookup.get());
  const grid::ColumnCommandResult yahoo = ActionElevation(y.env, ElevationService::Yahoo);
  EXPECT_EQ(yahoo.stoppedAtRow, 0);
  for (int row = 2; row <= 5; ++row) EXPECT_EQ(y.cell(4, row), kErrorCell) << row;
  // The unreadable row 6 gets no error text, only an empty cell.
  EXPECT_EQ(y.cell(4, 6), "");
  Table g(kPlaces, r.lookup.get());
  EXPECT_EQ(ActionElevation(g.env, ElevationService::Gsi).stoppedAtRow, 2);
  EXPECT_EQ(r.rows(names::kYahooElevation) + r.rows(names::kGsiElevation), 0u);
}

// ---- distances ----

TEST(DistanceFormatTest, KilometresAndMetresWithAtMostSixDecimals) {
  struct Case {
    const char* km;
    DistanceUnit unit;
    const char* out;
  } cases[] = {{"400.31", DistanceUnit::Kilometres, "400.31"},
               {"400.31", DistanceUnit::Metres, "400310"},
               {"0.0000004", DistanceUnit::Kilometres, "0"},
               {"0.1234567", DistanceUnit::Metres, "123.4567"},
               {"abc", DistanceUnit::Metres, ""},
               {"", DistanceUnit::Kilometres, ""}};
  // The input is kilometres; metres multiply by 1000, at most six decimals are kept (0.0000004 km
  // prints as "0"), and text that is not a number gives an empty cell.
  for (const Case& c : cases) EXPECT_EQ(FormatDistance(c.km, c.unit), c.out) << c.km;
}

TEST(ColumnPairTest, TwoPairsOfLetters) {
  // Four letters, with or without one hyphen between the pairs, are upper-cased; a short pair,
  // another separator, a digit or a 3+1 split are all refused.
  EXPECT_EQ(ParseColumnPair("ab-cd"), (std::array<std::string, 4>{"A", "B", "C", "D"}));
  EXPECT_EQ(ParseColumnPair("ABCD"), (std::array<std::string, 4>{"A", "B", "C", "D"}));
  for (const char* bad : {"", "AB-C", "AB_CD", "A1-CD", "ABC-D", "  -  "})
    EXPECT_FALSE(ParseColumnPair(bad)) << bad;
  EXPECT_EQ(DistancePairTitle({"A", "B", "C", "D"}, DistanceUnit::Metres), "距離m(AB-CD)Yahoo");
}

TEST_F(WebCommandTest, DistancesPairsPathAndBase) {
  VELMORA_REQUIRE_FIXTURES();
  const Rows rows = {{"名称", "緯度", "経度", "緯度2", "経度2"},
                     {"p1", "35.1", "139.1", "35.2", "139.2"},
                     {"p2", "35.2", "139.2", "35.1", "139.1"},
                     {"p3", "35.1", "139.1", "35.2", "139.2"}};
  auto r = newRun();
  Table pairs(rows, r->lookup.get());
  const grid::ColumnCommandResult res = ActionDistanceYahoo(pairs.env, "BC-DE", DistanceUnit::Metres);
  ASSERT_TRUE(res.ran);
  EXPECT_EQ(pairs.cell(6, 1), "距離m(BC-DE)Yahoo");
  // Every pair gets the same distance because the double answers every pair alike.
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(pairs.cell(6, row), "400310") << row;
  // p1 and p3 are the same pair; p2 is the opposite order, another key.
  EXPECT_EQ(double_->requestCount(kDistancePath), 2);
  // The last request is p2's pair: the first point, then the second, each written as
  // longitude,latitude and joined by an encoded space.
  EXPECT_NE(double_->lastTarget(kDistancePath).find("coordinates=139.2,35.2%20139.1,35.1"), std::string::npos)
      << double_->lastTarget(kDistancePath);

  Table path(rows, r->lookup.get());
  ASSERT_TRUE(ActionMovingDistanceYahoo(path.env).ran);
  EXPECT_EQ(path.cell(6, 1), kMovingDistanceTitle);
  for (int row = 2; row <= 4; ++row) EXPECT_EQ(path.cell(6, row), "400310") << row;

  Table base(rows, r->lookup.get());
  ASSERT_TRUE(ActionDistanceFromBasePoint(base.env).ran);
  // The base row itself gets no distance.
  EXPECT_EQ(base.cell(6, 2), "");
  EXPECT_EQ(base.cell(6, 3), "400310");
  EXPECT_EQ(base.cell(6, 4), "400310");  // the double answers every pair alike
  // [p1][p2], [p2][p1], and the path's closing [p1][p1]; the rest came from the history.
  EXPECT_EQ(r->rows(names::kYahooDistance), 3u);

  Table nothing(rows, r->lookup.get());
  // Z is not a column of this table, so the pair is refused and the width stays at 6.
  EXPECT_FALSE(ActionDistanceYahoo(nothing.env, "BC-DZ", DistanceUnit::Metres).ran);
  EXPECT_EQ(nothing.cols(), 6);
}

// Only the distance path fails; its HTTP 500 writes kErrorCell into the row and stores no history,
// unlike the reverse geocoding failures, which leave the cell empty.
TEST_F(WebCommandTest, DistanceFailuresWriteErrorAndStoreNothing) {
  VELMORA_REQUIRE_FIXTURES();
  const Rows rows = {{"名称", "緯度", "経度"}, {"p1", "35.1", "139.1"}};
  auto r = newRun();
  double_->failPath(kDistancePath, Failure::Http500);
  Table t(rows, r->lookup.get());
  ASSERT_TRUE(ActionMovingDistanceYahoo(t.env).ran);
  EXPECT_EQ(t.cell(4, 2), kErrorCell);
  EXPECT_EQ(r->rows(names::kYahooDistance), 0u);
}

// ---- mapcodes ----

TEST_F(WebCommandTest, MapcodesBothWays) {
  VELMORA_REQUIRE_FIXTURES();
  const Rows rows = {{"名称", "緯度", "経度"},
                     {"lux", "50.141706", "6.1358875"},
                     {"far", "89.99", "0"},
                     {"nld", "52.376514", "4.908543"}};
  auto r = newRun();
  Table t(rows, r->lookup.get());
  // All three points get a code, including the one near the pole, and each encoding is stored.
  ASSERT_TRUE(ActionMapcodeRESTAPI(t.env).ran);
  EXPECT_EQ(t.cell(4, 1), kMapcodeTitle);
  EXPECT_EQ(t.cell(4, 2), "VJ0L6.9PNQ");
  EXPECT_FALSE(t.cell(4, 3).empty());
  EXPECT_FALSE(t.cell(4, 4).empty());
  EXPECT_EQ(r->rows(names::kMapcodeEncode), 3u);

  // Codes in column A: row 3 is not a code, and row 4 repeats row 2.
  const Rows codes = {
      {"MapCode", "x", "y"}, {"VJ0L6.9PNQ", "", ""}, {"NOT_A_MAPCODE", "", ""}, {"VJ0L6.9PNQ", "", ""}};
  Table d(codes, r->lookup.get());
  const grid::ColumnCommandResult res = ActionMapcodeToLatLon(d.env, 1);
  ASSERT_TRUE(res.ran);
  EXPECT_EQ(d.cell(4, 1), kMapcodeLatTitle);
  // The decoded latitude lands in column 4 and the longitude in column 5.
  EXPECT_NE(d.cell(4, 2).find("50.14"), std::string::npos) << d.cell(4, 2);
  EXPECT_NE(d.cell(5, 2).find("6.13"), std::string::npos) << d.cell(5, 2);
  // The invalid code ends the command at row 3, so row 4 is never written and only the one valid
  // decode is stored.
  EXPECT_EQ(res.stoppedAtRow, 3);  // the first code without coordinates ends it
  EXPECT_EQ(d.cell(4, 4), "");
  EXPECT_EQ(r->rows(names::kMapcodeDecode), 1u);
}

// ---- duplicate list and history deletion ----

TEST(DuplicateListTest, GroupsByExactTextsAlternatingMarkers) {
  grid::TableDocument doc;
  const Rows rows = {{"名称", "緯度", "経度"}, {"a", "35.1", "139"}, {"b", "35.10", "139"},
                     {"c", "35.1", "139"},     {"d", "", "139"},     {"e", "", "139"},
                     {"f", "36", "140"},       {"g", "34", "1"},     {"h", "36", "140"},
                     {"i", "34", "1"},         {"j", "34", "2"}};
  // Cells are set as column, row; data rows start at row 2, under the title.
  grid::Grid& g = doc.grid();
  g.resize(4, static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < 3; ++c)
      g.setCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
  doc.setTitleRow(true);
  doc.setPosAddCols("A");
  // Texts are grouped only when they match exactly: "35.1" and "35.10" differ, rows with an empty
  // latitude form no group, and the single (34, 2) row is left out.
  const std::vector<DuplicateEntry> list = ListDuplicates(doc, 2, 3, {});
  struct Expect {
    int row;
    const char* posAdd;
    char group;
  } expected[] = {{8, "g", 'A'}, {10, "i", 'A'}, {2, "a", 'B'}, {4, "c", 'B'}, {7, "f", 'A'}, {9, "h", 'A'}};
  ASSERT_EQ(list.size(), std::size(expected));
  for (std::size_t i = 0; i < list.size(); ++i) {
    EXPECT_EQ(list[i].row, expected[i].row) << i;
    EXPECT_EQ(list[i].posAdd, expected[i].posAdd) << i;
    EXPECT_EQ(list[i].group, expected[i].group) << i;
  }
  EXPECT_EQ(DuplicateCountText(list.size()), "6件");
  DisplayFormatSettings s;
  EXPECT_TRUE(DuplicateMapPoint(list[0], s).has_value());
  // An entry whose coordinate text is not a number yields no map point.
  DuplicateEntry raw{2, "", "<script>", "139", 'A'};
  EXPECT_FALSE(DuplicateMapPoint(raw, s).has_value());
}

TEST_F(WebCommandTest, HistoryDeletionCountsAsksAndDeletesByPattern) {
  VELMORA_REQUIRE_FIXTURES();
  auto r = newRun();
  // One stored row for each of four services, two of which match the WJ deletion's pattern.
  for (const char* service :
       {"GsiGo_TKY2JGD_API(WtoJ)", "GsiGo_TKY2JGD_API(JtoW)", "Yahoo_Distance", "GsiGo_ReGeoGecode"})
    r->db.requestHistoryInsert(service, "1", "2", "", "", "");
  struct Case {
    const char* action;
    grid::MessageAnswer answer;
    std::int64_t count;
    std::int64_t left;
  } cases[] = {{"ActionDeleteHistoryWJGsiGo", grid::MessageAnswer::Abort, 2, 4},
               {"ActionDeleteHistoryWJGsiGo", grid::MessageAnswer::Ok, 2, 2},
               {"ActionDeleteHistoryNaro", grid::MessageAnswer::Ok, 0, 2},
               {"ActionDeleteHistoryAll", grid::MessageAnswer::Ok, 2, 0}};
  for (const Case& c : cases) {
    ScriptedContext ctx;
    // The scripted answer to the single confirmation question each deletion asks.
    ctx.answers = {c.answer};
    const HistoryDeletion* d = FindHistoryDeletion(c.action);
    ASSERT_NE(d, nullptr);
    const DeleteHistoryResult res = DeleteHistoryByService(r->db, ctx, d->pattern);
    EXPECT_EQ(res.count, c.count) << c.action;
    ASSERT_EQ(ctx.messages.size(), 1u);
    EXPECT_EQ(ctx.messages[0].text, DeleteHistoryQuestion(c.count));
    EXPECT_EQ(r->db.countHistory("").value, c.left) << c.action;
  }
  // The table of deletion entries is expected to hold 11 entries.
  EXPECT_EQ(HistoryDeletions().size(), 11u);
}

// A history that cannot be counted is told instead of a question about
// "0件"; nothing is asked and nothing deleted.
TEST_F(WebCommandTest, HistoryDeletionTellsAHistoryItCannotCount) {
  auto r = newRun();
  // With this table renamed, counting the Yahoo services fails.
  r->db.connection().execute("ALTER TABLE RevGeoMetriHistory RENAME TO Gone");
  ScriptedContext ctx;
  ctx.answers = {grid::MessageAnswer::Ok};
  const DeleteHistoryResult res = DeleteHistoryByService(r->db, ctx, "Yahoo%");
  // The table is renamed back before any assertion, so a failed assertion cannot leave the
  // database broken for later tests.
  r->db.connection().execute("ALTER TABLE Gone RENAME TO RevGeoMetriHistory");
  // Neither confirmed nor deleted: the single message is an error that starts with
  // kHistoryNotCountedMessage and a newline.
  EXPECT_FALSE(res.confirmed);
  EXPECT_FALSE(res.deleted);
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0].kind, grid::MessageKind::Error);
  EXPECT_TRUE(ctx.messages[0].text.starts_with(std::string(kHistoryNotCountedMessage) + "\n"))
      << ctx.messages[0].text;
}

// ---- answers ----

TEST(GsiTownNameTest, EscapesInsideANameAreRead) {
  struct Case {
    const char* answer;
    const char* town;
  } cases[] = {
      {R"({"results":{"muniCd":"13101","lv01Nm":"丸の内\u2010一丁目"}})", "丸の内‐一丁目"},
      {R"({"results":{"muniCd":"13101","lv01Nm":"a\/b"}})", "a/b"},
      {R"({"results":{"muniCd":"13101","lv01Nm":"\u2010"}})", ""},
      {R"({"results":{"muniCd":"13101","lv01Nm":"x\ud83d\ude00"}})", "x😀"},
      {R"({"results":{"muniCd":"13101","lv01Nm":"x\u12"}})", "x\\u12"},
  };
  for (const Case& c : cases)
    EXPECT_EQ(services::CutGsiReverseGeocode(c.answer).townName, c.town) << c.answer;
}

TEST(MuniListTest, EntriesAfterTheMarkerAndUnreadableLines) {
  VELMORA_REQUIRE_FIXTURES();
  std::string problem;
  // The fixture list holds 1919 entries, beginning with code 01100, with its second city as shown.
  const auto list = ReadMuniList(testsupport::Fixture("gsi_muni.js"), problem);
  ASSERT_TRUE(list.has_value()) << problem;
  ASSERT_EQ(list->size(), 1919u);
  EXPECT_EQ(list->front().muniCd, "01100");
  EXPECT_EQ(list->at(1).city, "札幌市中央区");
  // A text with the marker but an unreadable line is refused as a whole, and so is a text without
  // the marker.
  EXPECT_FALSE(ReadMuniList("GSI.MUNI_ARRAY = {};\nbroken line\n", problem).has_value());
  EXPECT_FALSE(ReadMuniList("no marker\n", problem).has_value());
}

}  // namespace
}  // namespace velmora::commands
