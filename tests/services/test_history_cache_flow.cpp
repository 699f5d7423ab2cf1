// The history-first request every web command makes (CachedLookup), run
// against the local double: look up the history, on a miss fetch, cut, store.
#include <gtest/gtest.h>

#include <chrono>
#include <map>
#include <vector>

#include "services/cached_lookup.h"
#include "services/service_names.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::services {
namespace {

using std::chrono::milliseconds;
using std::chrono::steady_clock;
using store::VelmoraDb;
using testsupport::Failure;
using testsupport::ServiceDouble;
namespace ls = lookup_services;

// The elevation path on the double; the request count on it shows whether a lookup was sent or
// answered from history.
constexpr const char* kElevationPath = "/general/dem/scripts/getelevation.php";
// The app id given to every CachedLookup; the failure tests check that it never appears in error
// text, where it must show as appid=*** instead.
constexpr const char* kAppId = "test-app-id-0123456789-0123456789-0123456789-0123456789";

// Elevation of a point the double knows, and one it answers with no data.
const LookupInputs kMukaihara{"35.38121266833199", "139.11849975585938"};
const LookupInputs kSea{"35.1", "139.1"};

// Each helper builds the expected LookupValues with one field set and the rest default, so
// comparing with result.values also checks that nothing else was filled.
LookupValues PlaceName(std::string text) {
  LookupValues v;
  v.placeName = std::move(text);
  return v;
}
LookupValues Elevation(std::string text) {
  LookupValues v;
  v.elevation = std::move(text);
  return v;
}
// candidate defaults to empty, the form the datum and mapcode results take; only the geocoder
// cases give a candidate place name.
LookupValues LatLon(std::string lat, std::string lon, std::string candidate = "") {
  LookupValues v;
  v.lat = std::move(lat);
  v.lon = std::move(lon);
  v.candidatePlaceName = std::move(candidate);
  return v;
}

class CacheFlowTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    double_ = std::make_unique<ServiceDouble>(testsupport::FixturesFolder());
    HttpLimits limits;
    limits.totalTimeoutMs = 3000;  // room for a loaded machine; the double stalls far longer
    // Every lookup made through lookup() uses this client; tests that need a shorter limit build
    // their own.
    http_ = MakeCurlHttpClient(limits);
  }
  // Each call builds a new CachedLookup over the given store and folders, aimed at the double's
  // hosts.
  CachedLookup lookup(VelmoraDb& db, const Folders& f) {
    return CachedLookup(db, *http_, f, double_->hosts(), kAppId);
  }

  std::unique_ptr<ServiceDouble> double_;
  std::unique_ptr<HttpClient> http_;
};

TEST_F(CacheFlowTest, AskedOnceAnsweredFromHistoryAfterwardsAlsoInTheNextRun) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  const LookupInputs meguro{"35.62172852580437", "139.69994768500328"};
  {
    // The block scope closes alice's store after writeBack, so bob's later store starts from what
    // alice wrote.
    VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok);
    CachedLookup s = lookup(db, f);
    // The first lookup of a point goes to the web and stores its answer.
    const LookupResult first = s.run(ls::GsiElevation(), kMukaihara);
    EXPECT_EQ(first.source, LookupSource::Web);
    EXPECT_TRUE(first.stored);
    EXPECT_EQ(first.values.elevation, "550");
    // A KeepWaiting that fails the test if it is called, because a history hit must return without
    // waiting at all.
    const KeepWaiting mustNotWait = [] {
      ADD_FAILURE() << "a history hit waited";
      return true;
    };
    const LookupResult again = s.run(ls::GsiElevation(), kMukaihara, mustNotWait);
    EXPECT_EQ(again.source, LookupSource::History);
    EXPECT_FALSE(again.stored);
    EXPECT_EQ(again.values, first.values);
    // The same reverse geocode is run twice; the request count below shows the second was answered
    // from history.
    EXPECT_EQ(s.run(ls::YahooReverseGeocode(), meguro).values.placeName, "東京都目黒区目黒本町５丁目１６");
    EXPECT_EQ(s.run(ls::YahooReverseGeocode(), meguro).values.placeName, "東京都目黒区目黒本町５丁目１６");
    EXPECT_EQ(double_->requestCount(kElevationPath), 1);
    EXPECT_EQ(double_->requestCount("/geoapi/V1/reverseGeoCoder"), 1);
    // writeBack must report no problems; otherwise bob's run below would find no history.
    ASSERT_TRUE(db.writeBack().problems.empty());
  }
  // Another user of the same program folder, in a later run.
  const Folders bob = folders("bob");
  VelmoraDb db(bob, "bob");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, bob);
  // Bob's first elevation lookup for the same point is a history hit, so the count stays at one.
  EXPECT_EQ(s.run(ls::GsiElevation(), kMukaihara).values.elevation, "550");
  EXPECT_EQ(double_->requestCount(kElevationPath), 1);
  // A different text for the same number is a different key.
  s.run(ls::GsiElevation(), {"35.381212668331990", "139.11849975585938"});
  EXPECT_EQ(double_->requestCount(kElevationPath), 2);
}

TEST_F(CacheFlowTest, NoAnswerStoresNothingAnEmptyAnswerIsStoredAndAskedAgain) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  // With hosts that refuse, the result is NoAnswer, and nothing reaches the double's counter.
  CachedLookup refused(db, *http_, f, ServiceDouble::RefusingHosts(), kAppId);
  EXPECT_EQ(refused.run(ls::GsiElevation(), kSea).source, LookupSource::NoAnswer);
  // From here the double stalls every answer, and the short client below gives up at 300 ms.
  double_->failAll(Failure::Timeout);
  HttpLimits shortLimits;  // gives up long before the double answers
  shortLimits.totalTimeoutMs = 300;
  const std::unique_ptr<HttpClient> impatient = MakeCurlHttpClient(shortLimits);
  // A temporary CachedLookup on the impatient client; the lookup s used after it runs on the
  // normal client.
  const LookupResult stalled =
      CachedLookup(db, *impatient, f, double_->hosts(), kAppId).run(ls::GsiElevation(), kSea);
  CachedLookup s = lookup(db, f);
  EXPECT_EQ(stalled.source, LookupSource::NoAnswer);
  EXPECT_FALSE(stalled.stored);
  // Neither the refused request nor the stalled one left a row; countHistory("") counts rows over
  // every service in these tests.
  EXPECT_EQ(db.countHistory("").value, 0);

  double_->failAll(Failure::None);
  const LookupResult noData = s.run(ls::GsiElevation(), kSea);  // the no-data answer: stored, empty
  EXPECT_EQ(noData.source, LookupSource::Web);
  EXPECT_EQ(noData.values.elevation, "");
  EXPECT_TRUE(noData.stored);
  // GsiGo_Elevation is the history name the elevation service stores under.
  EXPECT_EQ(db.countHistory("GsiGo_Elevation").value, 1);
  EXPECT_EQ(s.run(ls::GsiElevation(), kSea).source, LookupSource::Web);  // an empty answer is no hit
  EXPECT_EQ(double_->requestCount(kElevationPath), 3);                   // the stalled one, then two

  // A later real answer for a point whose first stored answer was empty is found.
  ASSERT_TRUE(db.requestHistoryInsert("GsiGo_Elevation", "35.1", "139.1", "", "", "12.5").stored);
  const LookupResult found = s.run(ls::GsiElevation(), kSea);
  EXPECT_EQ(found.source, LookupSource::History);
  EXPECT_EQ(found.values.elevation, "12.5");
  // The hit sent nothing, so the count stays at three.
  EXPECT_EQ(double_->requestCount(kElevationPath), 3);
}

TEST_F(CacheFlowTest, AnEmptyInputLooksNothingUpAndSendsNothing) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);
  int waits = 0;
  // Counts each call and keeps waiting; the comma operator makes the lambda return true after the
  // increment.
  const KeepWaiting counting = [&] { return ++waits, true; };
  // An empty latitude, one input where two are needed, an empty address, and one empty field out
  // of four all count as empty input.
  const std::vector<std::pair<LookupService, LookupInputs>> cases = {
      {ls::GsiElevation(), LookupInputs{"", "139.1"}},
      {ls::GsiElevation(), {"35.1"}},  // too few inputs
      {ls::UTokyoGeocode(), {""}},
      {ls::YahooDistance(), {"35", "139", "", "135"}},
  };
  for (const auto& [service, inputs] : cases) {
    const LookupResult result = s.run(service, inputs, counting);
    EXPECT_EQ(result.source, LookupSource::EmptyInput) << service.name;
    EXPECT_EQ(result.values, LookupValues{}) << service.name;
  }
  // No case sent a request, waited, or stored a row.
  EXPECT_EQ(double_->totalRequests(), 0);
  EXPECT_EQ(waits, 0);
  EXPECT_EQ(db.countHistory("").value, 0);
}

// Every descriptor against the double's recorded answers: what is cut and
// whether the row is stored.
TEST_F(CacheFlowTest, EachServiceCutsAndStoresItsAnswer) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);
  // The municipality table that the GSI reverse service reads through prefCityOf maps a
  // municipality code to its prefecture and city, and any unknown code to an empty string.
  const std::map<std::string, std::string, std::less<>> muni{{"14364", "神奈川県足柄上郡山北町"}};
  // std::less<> lets find take the string_view directly, without building a std::string.
  const auto prefCityOf = [&](std::string_view code) {
    const auto it = muni.find(code);
    return it == muni.end() ? std::string() : it->second;
  };
  struct Case {
    const char* name;
    LookupService service;
    LookupInputs inputs;
    LookupValues values;
    bool stored;
    bool serviceError = false;
  };
  // For Mukaihara, the answer's code 14364 maps to 神奈川県足柄上郡山北町 and the town 向原 is appended, giving
  // 神奈川県足柄上郡山北町向原. A code missing from the table gives an empty name that is still stored, while
  // an answer at sea stores nothing.
  const Case cases[] = {
      {"GSI reverse, known town", ls::GsiReverseGeocode(prefCityOf), kMukaihara,
       PlaceName("神奈川県足柄上郡山北町向原"), true},
      {"GSI reverse, code not in Muni: empty, stored",
       ls::GsiReverseGeocode(prefCityOf),
       {"35.681382", "139.766084"},
       {},
       true},
      {"GSI reverse, at sea: nothing stored",
       ls::GsiReverseGeocode(prefCityOf),
       {"34.5", "140.5"},
       {},
       false},
      {"Yahoo reverse",
       ls::YahooReverseGeocode(),
       {"35.6", "139.7"},
       PlaceName("東京都目黒区目黒本町５丁目１６"),
       true},
      {"CSIS geocoder, first candidate",
       ls::UTokyoGeocode(),
       {"大手町"},
       LatLon("41.769379", "140.725098", "北海道/函館市/大手町"),
       true},
      {"Yahoo geocoder",
       ls::YahooGeocode(),
       {"東京都"},
       LatLon("35.64657460", "139.65324950", "東京都世田谷区"),
       true},
      {"Yahoo geocoder, no hit: nothing stored", ls::YahooGeocode(), {"どこにもない"}, {}, false},
      {"GSI elevation", ls::GsiElevation(), kMukaihara, Elevation("550"), true},
      {"Yahoo altitude", ls::YahooAltitude(), {"35.6", "139.7"}, Elevation("28.3"), true},
      {"Yahoo datum",
       ls::YahooDatumConvert(DatumDirection::JgdToTokyo),
       {"35.662886299615", "139.73359257419"},
       LatLon("35.65964579", "139.73682313", ""),
       true},
      {"Yahoo datum, error answer: stored empty",
       ls::YahooDatumConvert(DatumDirection::TokyoToJgd),
       {"abc", "139"},
       {},
       true,
       true},
      {"GSI TKY2JGD",
       ls::GsiTky2Jgd(DatumDirection::JgdToTokyo),
       {"35.670392", "139.775846"},
       LatLon("35.667153", "139.779080", ""),
       true},
      {"GSI TKY2JGD, error answer: nothing stored",
       ls::GsiTky2Jgd(DatumDirection::TokyoToJgd),
       {"abc", "139.7"},
       {},
       false,
       true},
      {"Yahoo distance",
       ls::YahooDistance(),
       {"35.665662327613", "139.73091159286", "34.701974166667", "135.49"},
       PlaceName("400.31"),
       true},
      {"Yahoo distance, error answer: nothing stored",
       ls::YahooDistance(),
       {"abc", "1", "2", "3"},
       {},
       false,
       true},
      {"mapcode encoder: the international code",
       ls::MapcodeEncode(),
       {"50.141706", "6.135864"},
       PlaceName("VJ0L6.9PNQ"),
       true},
      {"mapcode decoder", ls::MapcodeDecode(), {"VJ0L6.9PNQ"}, LatLon("50.141726", "6.1358875", ""), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::int64_t rowsBefore = db.countHistory("").value;
    const LookupResult result = s.run(c.service, c.inputs);
    // Every case is answered by the web; when one is not, the lookup's error text is shown.
    EXPECT_EQ(result.source, LookupSource::Web) << result.error;
    EXPECT_EQ(result.values, c.values);
    EXPECT_EQ(result.stored, c.stored);
    EXPECT_EQ(result.serviceError, c.serviceError);
    // The row count grows by exactly one for a stored case and stays the same otherwise.
    EXPECT_EQ(db.countHistory("").value, rowsBefore + (c.stored ? 1 : 0));
  }
  // The stored keys: the bracketed pairs of the datum and distance services.
  EXPECT_EQ(db.historyRows("Yahoo_Distance").at(0).lat, "[35.665662327613,139.73091159286]");
  EXPECT_EQ(db.historyRows("Yahoo_Distance").at(0).lon, "[34.701974166667,135.49]");
  // The JgdToTokyo datum case is stored under Yahoo_DatumConvert(wgs), with its input pair
  // bracketed in the placeName column.
  EXPECT_EQ(db.historyRows("Yahoo_DatumConvert(wgs)").at(0).placeName, "[35.662886299615,139.73359257419]");
  // The CSIS row keeps the first candidate's slash-joined name.
  EXPECT_EQ(db.historyRows("U_Tokyo_GeoGecode").at(0).candidatePlaceName, "北海道/函館市/大手町");
}

TEST_F(CacheFlowTest, KeyTextLookupsTakeAStoredEmptyAnswerAsAHit) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);
  struct Case {
    const char* name;
    LookupService service;
    LookupInputs inputs;
    const char* path;
    LookupSource firstSource;
  };
  // Both cases store an empty answer on the first run, the CSIS one even though its source is
  // HttpError.
  const Case cases[] = {
      // The CSIS geocoder answers an unsuitable address with HTTP 500: stored empty.
      {"CSIS, HTTP 500",
       ls::UTokyoGeocode(),
       {"存在しない"},
       "/cgi-bin/simple_geocode.cgi",
       LookupSource::HttpError},
      {"Yahoo datum, error answer",
       ls::YahooDatumConvert(DatumDirection::JgdToTokyo),
       {"abc", "139"},
       "/datum/V1/datumConvert",
       LookupSource::Web},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const LookupResult first = s.run(c.service, c.inputs);
    EXPECT_EQ(first.source, c.firstSource);
    EXPECT_TRUE(first.stored);
    // The second run is a history hit with empty values, and the request count for the path stays
    // at one.
    const LookupResult second = s.run(c.service, c.inputs);
    EXPECT_EQ(second.source, LookupSource::History);
    EXPECT_EQ(second.values, LookupValues{});
    EXPECT_EQ(double_->requestCount(c.path), 1);
  }
  // Not so for a coordinate lookup, and not for a failure that stored nothing.
  for (int i = 0; i < 2; ++i) s.run(ls::YahooDistance(), {"abc", "1", "2", "3"});
  // The error answer stored nothing, so both runs sent a request.
  EXPECT_EQ(double_->requestCount("/dist/V1/distance"), 2);
}

TEST_F(CacheFlowTest, FailedRequestsStoreOnlyWhatTheServiceSays) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);
  struct Case {
    const char* name;
    Failure failure;
    LookupService service;
    LookupInputs inputs;
    LookupSource source;
    int httpStatus;
    bool stored;
  };
  // HTTP 500 stores nothing, except for the CSIS geocoder, which stores an empty answer. A garbage
  // body with status 200 counts as a web answer: it is stored empty for elevation, Yahoo reverse
  // and the mapcode decoder, and not stored for TKY2JGD or the mapcode encoder.
  const Case cases[] = {
      {"HTTP 500, elevation",
       Failure::Http500,
       ls::GsiElevation(),
       {"1", "2"},
       LookupSource::HttpError,
       500,
       false},
      {"HTTP 500, Yahoo reverse",
       Failure::Http500,
       ls::YahooReverseGeocode(),
       {"1", "2"},
       LookupSource::HttpError,
       500,
       false},
      {"HTTP 500, Yahoo datum",
       Failure::Http500,
       ls::YahooDatumConvert(DatumDirection::JgdToTokyo),
       {"1", "2"},
       LookupSource::HttpError,
       500,
       false},
      {"HTTP 500, CSIS: stored empty",
       Failure::Http500,
       ls::UTokyoGeocode(),
       {"x"},
       LookupSource::HttpError,
       500,
       true},
      {"garbage body, elevation: stored empty",
       Failure::Garbage,
       ls::GsiElevation(),
       {"3", "4"},
       LookupSource::Web,
       200,
       true},
      {"garbage body, Yahoo reverse: stored empty",
       Failure::Garbage,
       ls::YahooReverseGeocode(),
       {"3", "4"},
       LookupSource::Web,
       200,
       true},
      {"garbage body, TKY2JGD: nothing stored",
       Failure::Garbage,
       ls::GsiTky2Jgd(DatumDirection::JgdToTokyo),
       {"3", "4"},
       LookupSource::Web,
       200,
       false},
      {"garbage body, mapcode encoder: nothing stored",
       Failure::Garbage,
       ls::MapcodeEncode(),
       {"3", "4"},
       LookupSource::Web,
       200,
       false},
      {"garbage body, mapcode decoder: stored empty",
       Failure::Garbage,
       ls::MapcodeDecode(),
       {"X"},
       LookupSource::Web,
       200,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The failure mode set here stays on the double until the next case sets its own.
    double_->failAll(c.failure);
    const std::int64_t rowsBefore = db.countHistory("").value;
    const LookupResult result = s.run(c.service, c.inputs);
    EXPECT_EQ(result.source, c.source);
    // httpStatus carries the double's status: 500 for the HTTP errors and 200 for the garbage
    // bodies.
    EXPECT_EQ(result.httpStatus, c.httpStatus);
    EXPECT_EQ(result.values, LookupValues{});
    EXPECT_EQ(result.stored, c.stored);
    EXPECT_EQ(db.countHistory("").value, rowsBefore + (c.stored ? 1 : 0));
    // No error text may contain the app id.
    EXPECT_EQ(result.error.find(kAppId), std::string::npos) << result.error;
    // Every outcome other than a web answer must explain itself in error.
    if (c.source != LookupSource::Web) {
      EXPECT_NE(result.error, "");
    }
  }
}

TEST_F(CacheFlowTest, TheYahooGeocoderIsTriedTwiceWhenThereIsNoAnswer) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  HttpLimits shortLimits;  // gives up long before the stalled double answers
  shortLimits.totalTimeoutMs = 300;
  const std::unique_ptr<HttpClient> impatient = MakeCurlHttpClient(shortLimits);
  // The double holds a stalled answer for 1500 ms, well past the short client's 300 ms.
  double_->setStall(std::chrono::milliseconds(1500));
  const struct {
    const char* name;
    Failure failure;
    LookupSource source;
  } cases[] = {
      {"an HTTP error", Failure::Http500, LookupSource::HttpError},
      {"a time-out", Failure::Timeout, LookupSource::NoAnswer},
  };
  int sent = 0;
  for (const auto& c : cases) {
    double_->failAll(c.failure);
    // Only the time-out case uses the short client; the HTTP 500 case needs the normal one to
    // receive the error answer.
    CachedLookup s(db, c.failure == Failure::Timeout ? *impatient : *http_, f, double_->hosts(), kAppId);
    const LookupResult result = s.run(ls::YahooGeocode(), {"東京都"});
    EXPECT_EQ(result.source, c.source) << c.name;
    // Each lookup sends the geocode request twice, so the count is 2 after the first case and 4
    // after the second.
    sent += 2;
    EXPECT_EQ(double_->requestCount("/geocode/V1/geoCoder"), sent) << c.name;
    EXPECT_EQ(result.error.find(kAppId), std::string::npos) << result.error;
    // The app id shows as appid=*** in the error text.
    EXPECT_NE(result.error.find("appid=***"), std::string::npos) << result.error;
  }
}

TEST_F(CacheFlowTest, CancellingAStalledRequestEndsItAtOnceAndStoresNothing) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);
  double_->failAll(Failure::Timeout);  // the double stalls 10 s; the client would give up after 3 s
  const auto start = steady_clock::now();
  std::vector<steady_clock::time_point> calls;
  // Records each call and keeps waiting only for the first 100 ms; the first false return cancels
  // the request.
  const KeepWaiting untilCancelled = [&] {
    calls.push_back(steady_clock::now());
    return calls.back() - start < milliseconds(100);
  };
  const LookupResult result = s.run(ls::GsiElevation(), kSea, untilCancelled);
  const auto elapsed = steady_clock::now() - start;
  EXPECT_EQ(result.source, LookupSource::Cancelled);
  EXPECT_FALSE(result.stored);
  EXPECT_EQ(db.countHistory("").value, 0);
  EXPECT_LT(elapsed, milliseconds(1000));  // well before the client's 3 s limit and the stall's end
  // At least two calls show the request asked KeepWaiting while it waited, not just once.
  EXPECT_GE(calls.size(), 2u);
  // The stalled request was sent once.
  EXPECT_EQ(double_->requestCount(kElevationPath), 1);
  // Cancelled is not remembered: the point is asked again once the service answers.
  double_->failAll(Failure::None);
  EXPECT_EQ(s.run(ls::GsiElevation(), kSea).source, LookupSource::Web);
}

TEST_F(CacheFlowTest, KeepWaitingIsCalledAgainAndAgainWhileTheRequestWaits) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);
  // A stall of 600 ms, shorter than the client's 3 s limit, so the late answer does arrive.
  double_->setStall(milliseconds(600));
  double_->failAll(Failure::Timeout);  // answers "late" after 600 ms
  std::vector<steady_clock::time_point> calls;
  const KeepWaiting pump = [&] {
    calls.push_back(steady_clock::now());
    return true;
  };
  const LookupResult result = s.run(ls::YahooReverseGeocode(), {"35.6", "139.7"}, pump);
  EXPECT_EQ(result.source, LookupSource::Web) << result.error;
  EXPECT_TRUE(result.stored);   // "late" is an answer without an address: stored empty
  ASSERT_GE(calls.size(), 6u);  // 600 ms at one call per 50 ms is about 12
  // The longest interval between successive calls; a single long gap would mean KeepWaiting went
  // uncalled for part of the wait.
  milliseconds longestGap{0};
  for (std::size_t i = 1; i < calls.size(); ++i)
    longestGap = std::max(longestGap, std::chrono::duration_cast<milliseconds>(calls[i] - calls[i - 1]));
  EXPECT_LT(longestGap, milliseconds(250));  // 50 ms, with room for a loaded machine
}

TEST_F(CacheFlowTest, HistoryFailuresAreReported) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  CachedLookup s = lookup(db, f);

  // Writes fail (the working copy turned read-only): the answer still comes
  // back, the failure is told, and the next request is sent again.
  db.connection().execute("PRAGMA query_only = ON");
  const LookupResult unstored = s.run(ls::GsiElevation(), kMukaihara);
  EXPECT_EQ(unstored.source, LookupSource::Web);
  EXPECT_EQ(unstored.values.elevation, "550");
  EXPECT_FALSE(unstored.stored);
  // The error names the step that failed and carries SQLite's readonly message.
  EXPECT_NE(unstored.error.find("could not store history: "), std::string::npos) << unstored.error;
  EXPECT_NE(unstored.error.find("readonly"), std::string::npos) << unstored.error;
  s.run(ls::GsiElevation(), kMukaihara);
  // Nothing was stored, so the second run was sent again, giving two requests.
  EXPECT_EQ(double_->requestCount(kElevationPath), 2);
  // Writes are allowed again before the table is dropped.
  db.connection().execute("PRAGMA query_only = OFF");

  // Reads fail (the table is gone): nothing is sent.
  db.connection().execute("DROP TABLE RevGeoMetriHistory");
  // Three services with the same two inputs; each one fails at reading history with LocalFailure.
  for (const LookupService& service : {ls::GsiElevation(), ls::YahooReverseGeocode(), ls::MapcodeDecode()}) {
    SCOPED_TRACE(service.name);
    const LookupResult unread = s.run(service, {"35", "139"});
    EXPECT_EQ(unread.source, LookupSource::LocalFailure);
    EXPECT_NE(unread.error.find("could not read history: "), std::string::npos) << unread.error;
  }
  // The total stays at the two elevation requests made earlier, so a failed read sends nothing.
  EXPECT_EQ(double_->totalRequests(), 2);
}

}  // namespace
}  // namespace velmora::services
