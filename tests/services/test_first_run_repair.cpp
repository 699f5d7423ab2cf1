#include <gtest/gtest.h>
#include <zip.h>

#include "support/service_fixtures.h"
#include "services/first_run_repair.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"

namespace velmora::services {
namespace {

namespace fs = std::filesystem;
using testsupport::ServiceDouble;

/// A ZIP archive of (entry name, content) pairs; a name ending in "/" is a folder.
std::string MakeZip(const fs::path& scratch,
                    const std::vector<std::pair<std::string, std::string>>& entries) {
  const fs::path file = scratch / "made.zip";
  fs::remove(file);
  int error = 0;
  zip_t* zip = zip_open(file.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
  for (const auto& [name, content] : entries) {
    if (name.back() == '/') {
      zip_dir_add(zip, name.c_str(), ZIP_FL_ENC_UTF_8);
      continue;
    }
    zip_source_t* source = zip_source_buffer(zip, content.data(), content.size(), 0);
    zip_file_add(zip, name.c_str(), source, ZIP_FL_ENC_UTF_8 | ZIP_FL_OVERWRITE);
  }
  zip_close(zip);
  std::ifstream in(file, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

class FirstRunRepairTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    if (!testsupport::HaveFixtures()) GTEST_SKIP() << "shared service fixtures not found";
    double_ = std::make_unique<ServiceDouble>(testsupport::FixturesFolder());
    http_ = MakeCurlHttpClient();
    config_.hosts = double_->hosts();
  }
  /// Serves `bytes` as the archive and publishes its digest.
  void publish(const std::string& bytes) {
    double_->setDistribution("Velmora.zip", bytes);
    const fs::path copy = folder_ / "published.zip";
    std::ofstream(copy, std::ios::binary) << bytes;
    config_.distributionArchiveSha256 = Sha256OfFile(copy);
  }
  FirstRunRepairResult run(const Folders& f) {
    return FirstRunRepair(*http_, f, config_, {.requireHttps = false});
  }

  std::unique_ptr<ServiceDouble> double_;
  std::unique_ptr<HttpClient> http_;
  ServiceConfig config_;
};

TEST_F(FirstRunRepairTest, RestoresGeographicLibAndTheMissingStore) {
  const Folders f = folders();
  fs::remove(f.databasePath());
  fs::remove(f.sqlScriptPath("Insert_RevGeoMetriHistory.sql"));
  ASSERT_TRUE(NeedsFirstRunRepair(f));
  publish(MakeZip(folder_, {{"Velmora/", ""},
                            {"Velmora/bin/GeographicLib/GeodSolve", "geod"},
                            {"Velmora/bin/GeographicLib/Planimeter", "plan"},
                            {"Velmora/bin/GeographicLib/unexpected.sh", "rm -rf /"},
                            {"Velmora/Database/GeoCoder.Sqlite", "db"},
                            {"Velmora/Database/SQL/Delete_RevGeoMetriHistory.sql", "new delete"},
                            {"Velmora/Database/SQL/Insert_RevGeoMetriHistory.sql", "new insert"}}));
  const FirstRunRepairResult result = run(f);
  EXPECT_TRUE(result.archiveVerified);
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
  EXPECT_FALSE(NeedsFirstRunRepair(f));
  EXPECT_TRUE(fs::exists(f.geographicLibFolder() / "GeodSolve"));
  EXPECT_TRUE(fs::exists(f.geographicLibFolder() / "Planimeter"));
  EXPECT_FALSE(fs::exists(f.geographicLibFolder() / "unexpected.sh"));
  EXPECT_EQ(fs::file_size(f.databasePath()), 2u);
  EXPECT_EQ(fs::file_size(f.sqlScriptPath("Insert_RevGeoMetriHistory.sql")), 10u);
  // An existing script is never overwritten.
  EXPECT_NE(fs::file_size(f.sqlScriptPath("Delete_RevGeoMetriHistory.sql")), 10u);
}

TEST_F(FirstRunRepairTest, RefusesWhatItCannotTrust) {
  const Folders f = folders();
  struct Case {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    bool tamper;  // serve other bytes than the published digest names
  };
  const Case cases[] = {
      {"digest mismatch", {{"Velmora/bin/GeographicLib/GeodSolve", "x"}}, true},
      {"entry leaving the folder",
       {{"../../evil.txt", "x"}, {"Velmora/bin/GeographicLib/GeodSolve", "x"}},
       false},
  };
  for (const Case& c : cases) {
    const std::string bytes = MakeZip(folder_, c.entries);
    publish(bytes);
    if (c.tamper) double_->setDistribution("Velmora.zip", bytes + "tampered");
    const FirstRunRepairResult result = run(f);
    EXPECT_FALSE(result.problems.empty()) << c.name;
    EXPECT_TRUE(result.restored.empty()) << c.name;
    EXPECT_TRUE(NeedsFirstRunRepair(f)) << c.name;
    EXPECT_FALSE(fs::exists(f.userFolder().parent_path() / "evil.txt")) << c.name;
    EXPECT_FALSE(fs::exists(f.userFolder() / "evil.txt")) << c.name;
  }
  // Plain HTTP is refused unless allowed.
  EXPECT_FALSE(FirstRunRepair(*http_, f, config_).problems.empty());
  EXPECT_EQ(double_->requestCount("/files/Velmora.zip"), 2);
}

TEST_F(FirstRunRepairTest, WithoutNetworkItSaysSo) {
  const Folders f = folders();
  config_.hosts = ServiceDouble::RefusingHosts();
  const FirstRunRepairResult result = run(f);
  EXPECT_EQ(result.message, kNoInternetMessage);
  EXPECT_TRUE(result.restored.empty());
}

}  // namespace
}  // namespace velmora::services
