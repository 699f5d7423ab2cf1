// The request flow every service follows, run against the local double:
// look up the history, on a miss fetch, cut, store.
#include <gtest/gtest.h>

#include "fixtures.h"
#include "services/answer_cutters.h"
#include "services/service_names.h"
#include "services/service_urls.h"
#include "services/web_request.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"

namespace velmora::services {
namespace {

using store::VelmoraDb;
using testsupport::Failure;
using testsupport::ServiceDouble;

constexpr const char* kElevationPath = "/general/dem/scripts/getelevation.php";

struct Services {
  VelmoraDb& db;
  HttpClient& http;
  const Folders& folders;
  ServiceHosts hosts;

  std::string gsiElevation(const std::string& lat, const std::string& lon) {
    if (lat.empty() || lon.empty()) return "";
    if (auto hit = db.findElevationByLatLon(service_names::kGsiElevation, lat, lon)) return *hit;
    const AnswerText answer = FetchAnswerText(http, folders, GsiElevationUrl(hosts, lat, lon));
    if (answer.outcome == FetchOutcome::NoAnswer) return "";  // no answer at all: nothing stored
    const GsiElevationAnswer cut = CutGsiElevation(answer.text);
    db.requestHistoryInsert(service_names::kGsiElevation, lat, lon, "", "", cut.elevation);
    return cut.elevation;
  }

  std::string yahooReverseGeocode(const std::string& lat, const std::string& lon) {
    if (auto hit = db.findPlaceNameByLatLon(service_names::kYahooReverseGeocode, lat, lon)) return *hit;
    const AnswerText answer = FetchAnswerText(http, folders, YahooReverseGeocodeUrl(hosts, "ID", lat, lon));
    if (answer.outcome == FetchOutcome::NoAnswer) return "";
    const std::string address = CutYahooReverseGeocode(answer.text);
    db.requestHistoryInsert(service_names::kYahooReverseGeocode, lat, lon, address, "", "");
    return address;
  }
};

class CacheFlowTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (!testing::HaveFixtures()) GTEST_SKIP() << "shared service fixtures not found";
    double_ = std::make_unique<ServiceDouble>(testing::FixturesFolder());
    HttpLimits limits;
    limits.totalTimeoutMs = 3000;  // room for a loaded machine; the double stalls far longer
    http_ = MakeCurlHttpClient(limits);
  }
  std::unique_ptr<ServiceDouble> double_;
  std::unique_ptr<HttpClient> http_;
};

TEST_F(CacheFlowTest, AskedOnceAnsweredFromHistoryAfterwardsAlsoInTheNextRun) {
  const Folders f = folders();
  {
    VelmoraDb db(f, "alice");
    ASSERT_TRUE(db.start().ok);
    Services s{db, *http_, f, double_->hosts()};
    EXPECT_EQ(s.gsiElevation("35.38121266833199", "139.11849975585938"), "550");
    EXPECT_EQ(s.gsiElevation("35.38121266833199", "139.11849975585938"), "550");
    EXPECT_EQ(s.yahooReverseGeocode("35.62172852580437", "139.69994768500328"),
              "東京都目黒区目黒本町５丁目１６");
    EXPECT_EQ(s.yahooReverseGeocode("35.62172852580437", "139.69994768500328"),
              "東京都目黒区目黒本町５丁目１６");
    EXPECT_EQ(double_->requestCount(kElevationPath), 1);
    EXPECT_EQ(double_->requestCount("/geoapi/V1/reverseGeoCoder"), 1);
    ASSERT_TRUE(db.writeBack().problems.empty());
  }
  // Another user of the same program folder, in a later run.
  const Folders bob = folders("bob");
  VelmoraDb db(bob, "bob");
  ASSERT_TRUE(db.start().ok);
  Services s{db, *http_, bob, double_->hosts()};
  EXPECT_EQ(s.gsiElevation("35.38121266833199", "139.11849975585938"), "550");
  EXPECT_EQ(double_->requestCount(kElevationPath), 1);
  // A different text for the same number is a different key.
  s.gsiElevation("35.381212668331990", "139.11849975585938");
  EXPECT_EQ(double_->requestCount(kElevationPath), 2);
}

TEST_F(CacheFlowTest, NoAnswerStoresNothingAnEmptyAnswerIsStoredAndAskedAgain) {
  const Folders f = folders();
  VelmoraDb db(f, "alice");
  ASSERT_TRUE(db.start().ok);
  Services refused{db, *http_, f, ServiceDouble::RefusingHosts()};
  EXPECT_EQ(refused.gsiElevation("35.1", "139.1"), "");
  double_->failAll(Failure::Timeout);
  Services s{db, *http_, f, double_->hosts()};
  EXPECT_EQ(s.gsiElevation("35.1", "139.1"), "");
  EXPECT_EQ(db.countHistory(""), 0);

  double_->failAll(Failure::None);
  EXPECT_EQ(s.gsiElevation("35.1", "139.1"), "");  // the no-data answer: stored, empty
  EXPECT_EQ(db.countHistory("GsiGo_Elevation"), 1);
  EXPECT_EQ(s.gsiElevation("35.1", "139.1"), "");       // an empty answer is no hit: asked again
  EXPECT_EQ(double_->requestCount(kElevationPath), 3);  // the stalled one, then two

  // A later real answer for a point whose first stored answer was empty is found.
  db.requestHistoryInsert("GsiGo_Elevation", "35.1", "139.1", "", "", "12.5");
  EXPECT_EQ(s.gsiElevation("35.1", "139.1"), "12.5");
  EXPECT_EQ(double_->requestCount(kElevationPath), 3);
}

}  // namespace
}  // namespace velmora::services
