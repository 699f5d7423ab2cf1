// Version texts compared by their numbers, and the check against the
// distribution page of the local service double.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "services/distribution_site.h"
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
  // Every pair must parse; only the sign of the result is compared, after folding it to -1, 0 or
  // 1.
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
  // Parts become numbers, so the build 001 is stored as 1.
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
  // Decided from the parsed host: user information names another host.
  EXPECT_TRUE(RequiresHttps("http://localhost:x@otherhost/download"));
  EXPECT_TRUE(RequiresHttps("http://127.0.0.1:1@127.0.0.2/download"));
}

class VersionCheckTest : public ::testing::Test {
 protected:
  void SetUp() override { http_ = services::MakeCurlHttpClient(); }
  VersionCheck check(std::string_view running) {
    // The double answers over plain HTTP, so HTTPS is not required here.
    return CheckPublishedVersion(*http_, double_.hosts(), running, /*requireHttps=*/false);
  }
  ServiceDouble double_{testsupport::FixturesFolder()};
  std::unique_ptr<services::HttpClient> http_;
};

// An update is offered only when the published version is higher by number, as 5.10 is over
// 5.9.0.001.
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
    // ASSERT stops the test at the first published version the check could not read.
    ASSERT_TRUE(result.checked()) << c.published << ": " << result.problem;
    EXPECT_EQ(result.published, c.published);
    EXPECT_EQ(result.updateAvailable(), c.update) << c.published;
    if (c.text != nullptr) {
      // The equal and the older case each have their own wording.
      EXPECT_EQ(NoUpdateText(result), c.text);
    }
  }
  // The question gives the running version first and the published one after it.
  EXPECT_EQ(NewerVersionQuestion("5.3.1.001", "5.3.2"),
            "お使いのバージョンは 5.3.1.001 です。\r\n新しいバージョン 5.3.2が公開されています。\r\n\r\n"
            "更新をしますか。");
}

TEST_F(VersionCheckTest, WithoutAReadableVersionTheCheckFails) {
  // Each value reaches the page but is not a readable version, giving NoVersion rather than a
  // failed request.
  for (const char* published : {"", "latest", "5.3/../../evil"}) {
    double_.setPublishedVersion(published);
    const VersionCheck result = check("5.3.1.001");
    EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoVersion) << published;
    EXPECT_EQ(result.failureMessage(), "公開バージョンの確認が出来ませんでした。");
  }
  // A server error on the download page is a different outcome, NoPage.
  double_.failPath("/download", testsupport::Failure::Http500);
  EXPECT_EQ(check("5.3.1.001").outcome, VersionCheck::Outcome::NoPage);
}

TEST(VersionCheck, WithoutNetworkTheUserIsTold) {
  const auto http = services::MakeCurlHttpClient();
  // Hosts that refuse connections are reported as no internet, with a message of their own.
  const VersionCheck result =
      CheckPublishedVersion(*http, ServiceDouble::RefusingHosts(), "5.3.1.001", false);
  EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoInternet);
  EXPECT_EQ(result.failureMessage(), "インターネットに接続できません。");
}

TEST(VersionCheck, APlainHttpSiteIsNotAskedWhenHttpsIsRequired) {
  ServiceDouble serviceDouble(testsupport::FixturesFolder());
  serviceDouble.setPublishedVersion("9.0");
  const auto http = services::MakeCurlHttpClient();
  // With HTTPS required and the double's site on plain HTTP, the result is NoPage, and the request
  // count shows that the page was never asked for.
  const VersionCheck result = CheckPublishedVersion(*http, serviceDouble.hosts(), "5.3.1.001", true);
  EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoPage);
  EXPECT_EQ(serviceDouble.requestCount("/download"), 0);
}

// A DistributionSite or ReachabilityProbe line that cannot be read stops the
// check before anything is asked: neither the built-in public hosts nor any
// other is used instead, and the line is named.
TEST(VersionCheck, AnUnreadableSiteOrProbeLineAsksNothing) {
  ServiceDouble serviceDouble(testsupport::FixturesFolder());
  serviceDouble.setPublishedVersion("9.0");
  const services::ServiceHosts h = serviceDouble.hosts();
  const struct {
    const char* name;
    std::string text;
    const char* named;
  } cases[] = {
      {"a site that is not a URL",
       "ReachabilityProbe=" + h.reachabilityProbe + "\nDistributionSite=ftp://www.velmora.example\n",
       "2 行目のホストを読めません (DistributionSite)"},
      {"a probe that is not a URL",
       "DistributionSite=" + h.distributionSite + "\nReachabilityProbe=www.google.com\n",
       "2 行目のホストを読めません (ReachabilityProbe)"},
      {"a probe without a host", "ReachabilityProbe=http:///\n", "1 行目"},
  };
  // The process id in the name keeps parallel runs from writing the same file.
  const auto file = std::filesystem::temp_directory_path() /
                    ("velmora_version_check_" + std::to_string(::getpid()) + ".ini");
  for (const auto& c : cases) {
    std::ofstream(file, std::ios::binary) << c.text;
    // The hosts from the loaded file go to the check even when a line is unreadable, and the check
    // must refuse them.
    const services::ServiceConfigLoad load = services::LoadServiceConfig(file);
    const auto http = services::MakeCurlHttpClient();
    const VersionCheck result = CheckPublishedVersion(*http, load.config.hosts, "5.3.1.001", false);
    EXPECT_EQ(result.outcome, VersionCheck::Outcome::NotConfigured) << c.name;
    EXPECT_NE(result.failureMessage().find(c.named), std::string::npos)
        << c.name << ": " << result.failureMessage();
    // No request reached either path of the double.
    EXPECT_EQ(serviceDouble.requestCount("/"), 0) << c.name;
    EXPECT_EQ(serviceDouble.requestCount("/download"), 0) << c.name;
  }
  std::filesystem::remove(file);
}

// A site named with user information is not this machine: over plain HTTP it
// is never asked.
TEST(VersionCheck, ASiteWithUserInformationIsNotThisMachine) {
  ServiceDouble serviceDouble(testsupport::FixturesFolder());
  serviceDouble.setPublishedVersion("9.0");
  services::ServiceHosts hosts = serviceDouble.hosts();
  // Keeps the double's port, from the last ':' on, so the URL below points at the double itself. A
  // request count of zero then means the site was refused, not unreachable.
  const std::string port = hosts.distributionSite.substr(hosts.distributionSite.rfind(':'));
  hosts.distributionSite = "http://localhost:x@127.0.0.1" + port;
  const auto http = services::MakeDistributionHttpClient();
  // requireHttps comes from RequiresHttps, which treats the user information as naming another
  // host.
  const VersionCheck result =
      CheckPublishedVersion(*http, hosts, "5.3.1.001", RequiresHttps(hosts.distributionSite));
  EXPECT_EQ(result.outcome, VersionCheck::Outcome::NoPage);
  EXPECT_EQ(serviceDouble.requestCount("/download"), 0);
}

}  // namespace
}  // namespace velmora::update
