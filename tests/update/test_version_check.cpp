// Version texts compared by their numbers, and the check against the
// distribution page of the local service double.

#include <gtest/gtest.h>

#include "services/first_run_repair.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"
#include "update/program_version.h"
#include "update/version_check.h"

namespace velmora::update {
namespace {

using testsupport::ServiceDouble;

TEST(CompareVersions, ComparesNumbersNotTexts) {
  const struct {
    const char* a;
    const char* b;
    int order;
  } cases[] = {
      {"5.10", "5.9", 1},  // as texts "5.10" < "5.9"
      {"5.9", "5.10", -1},
      {"5.3.1.001", "5.3.1", 1},    // the build number counts
      {"5.3.1.000", "5.3.1", 0},    // a missing number is 0
      {"5.3.1.001", "5.3.1.1", 0},  // leading zeros do not
      {"0.1.0.001", "0.1.0.001", 0},
      {"10.0", "9.99.99", 1},
      {" 5.3 ", "5.3", 0},  // blanks around are ignored
  };
  for (const auto& c : cases) {
    const std::optional<int> order = CompareVersions(c.a, c.b);
    ASSERT_TRUE(order.has_value()) << c.a << " vs " << c.b;
    EXPECT_EQ(*order < 0 ? -1 : (*order > 0 ? 1 : 0), c.order) << c.a << " vs " << c.b;
  }
}

TEST(ParseVersion, RefusesWhatIsNotAVersion) {
  for (const char* text :
       {"", "5.", ".5", "5..3", "v5.3", "5.3β", "5,3", "1234567890.1", "1.2.3.4.5.6.7.8.9", "5.3/../../x"})
    EXPECT_FALSE(ParseVersion(text).has_value()) << text;
  EXPECT_EQ(ParseVersion("5.3.1.001"), (std::vector<unsigned long>{5, 3, 1, 1}));
}

TEST(RunningVersion, IsAVersionWithAThreeDigitBuild) {
  const std::string running(RunningVersion());
  ASSERT_TRUE(ParseVersion(running).has_value()) << running;
  EXPECT_EQ(running.size() - running.rfind('.') - 1, 3u) << running;
}

TEST(RequiresHttps, OnlyThisMachineMaySpeakPlainHttp) {
  EXPECT_FALSE(RequiresHttps("http://127.0.0.1:8080"));
  EXPECT_FALSE(RequiresHttps("http://localhost"));
  EXPECT_TRUE(RequiresHttps("http://127.0.0.1.example.com"));
  EXPECT_TRUE(RequiresHttps("http://localhost.example"));
  EXPECT_TRUE(RequiresHttps("http://www.velmora.example"));
  EXPECT_TRUE(RequiresHttps("https://www.velmora.example"));
}

class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { http_ = services::MakeCurlHttpClient(); }
  VersionCheck check(std::string_view running) {
    return CheckPublishedVersion(*http_, double_.hosts(), running, /*requireHttps=*/false);
  }
  ServiceDouble double_{testsupport::FixturesFolder()};
  std::unique_ptr<services::HttpClient> http_;
};

TEST_F(VersionCheckTest, NewerEqualAndOlderPublishedVersions) {
  const struct {
    const char* published;
    const char* running;
    bool update;
    const char* text;  // the no-update text, or nullptr
  } cases[] = {
      {"5.3.2", "5.3.1.001", true, nullptr},
      {"5.10", "5.9.0.001", true, nullptr},
      {"5.3.1.001", "5.3.1.001", false, "公開バージョンは、お使いのバージョンと同じ 5.3.1.001 です。"},
      {"5.3.1", "5.3.1.001", false,
       "お使いのバージョンは、5.3.1.001 です。\r\n公開バージョンは、お使いのバージョンより古い 5.3.1 "
       "です。\r\n"
       "更新の必要はありません。"},
  };
  for (const auto& c : cases) {
    double_.setPublishedVersion(c.published);
    const VersionCheck result = check(c.running);
    ASSERT_TRUE(result.checked()) << c.published << ": " << result.problem;
    EXPECT_EQ(result.published, c.published);
    EXPECT_EQ(result.updateAvailable(), c.update) << c.published;
    if (c.text != nullptr) {
      EXPECT_EQ(NoUpdateText(result), c.text);
    }
  }
  EXPECT_EQ(NewerVersionQuestion("5.3.1.001", "5.3.2"),
            "お使いのバージョンは 5.3.1.001 です。\r\n新しいバージョン 5.3.2が公開されています。\r\n\r\n"
            "更新をしますか。");
}

TEST_F(VersionCheckTest, WithoutAReadableVersionTheCheckFails) {
  for (const char* published : {"", "latest", "5.3/../../evil"}) {
    double_.setPublishedVersion(published);
    const VersionCheck result = check("5.3.1.001");
    EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoVersion) << published;
    EXPECT_EQ(result.failureMessage(), "公開バージョンの確認が出来ませんでした。");
  }
  double_.failPath("/download", testsupport::Failure::Http500);
  EXPECT_EQ(check("5.3.1.001").outcome, VersionCheck::Outcome::NoPage);
}

TEST(VersionCheck, WithoutNetworkTheUserIsTold) {
  const auto http = services::MakeCurlHttpClient();
  const VersionCheck result =
      CheckPublishedVersion(*http, ServiceDouble::RefusingHosts(), "5.3.1.001", false);
  EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoInternet);
  EXPECT_EQ(result.failureMessage(), "インターネットに接続できません。");
}

TEST(VersionCheck, APlainHttpSiteIsNotAskedWhenHttpsIsRequired) {
  ServiceDouble serviceDouble(testsupport::FixturesFolder());
  serviceDouble.setPublishedVersion("9.0");
  const auto http = services::MakeCurlHttpClient();
  const VersionCheck result = CheckPublishedVersion(*http, serviceDouble.hosts(), "5.3.1.001", true);
  EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoPage);
  EXPECT_EQ(serviceDouble.requestCount("/download"), 0);
}

}  // namespace
}  // namespace velmora::update
