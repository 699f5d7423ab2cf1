/*
 * Checks FirstRunRepair, which fetches the distribution archive from the configured site, refuses
 * it unless its SHA-256 matches the published digest, and restores the missing parts of the
 * program folder from it. It also checks ExtractArchive, which unpacks an archive into a folder,
 * against directory and file links inside the target. The fixture serves archives from a local
 * ServiceDouble over plain HTTP, so run() turns requireHttps off. publish() must come before run()
 * so that the digest in config_ names the bytes served. Refusals must leave the folder still
 * needing repair with nothing restored, and request counts on the double show whether a refusal
 * came before any download.
 */
#include <gtest/gtest.h>
#include <zip.h>

#include <functional>
#include <map>

#include "services/first_run_repair.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"
#include "support/zip_archive.h"

namespace velmora::services {
namespace {

namespace fs = std::filesystem;
using testsupport::ServiceDouble;

using testsupport::MakeZip;

class FirstRunRepairTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // The double serves the fixtures folder, and config_.hosts points at it, so every request in
    // these tests goes to this machine.
    double_ = std::make_unique<ServiceDouble>(testsupport::FixturesFolder());
    http_ = MakeCurlHttpClient();
    config_.hosts = double_->hosts();
  }
  /// Serves `bytes` as the archive and publishes its digest.
  void publish(const std::string& bytes) {
    // The same bytes are both served and written to a file, because Sha256OfFile takes the digest
    // from disk.
    double_->setDistribution("Velmora.zip", bytes);
    const fs::path copy = folder_ / "published.zip";
    std::ofstream(copy, std::ios::binary) << bytes;
    config_.distributionArchiveSha256 = Sha256OfFile(copy);
  }
  FirstRunRepairResult run(const Folders& f) {
    // requireHttps is turned off only here; the one call without options, in
    // RefusesWhatItCannotTrust, shows that the default refuses the double's plain HTTP.
    return FirstRunRepair(*http_, f, config_, {.requireHttps = false});
  }

  std::unique_ptr<ServiceDouble> double_;
  std::unique_ptr<HttpClient> http_;
  ServiceConfig config_;
};

TEST_F(FirstRunRepairTest, RestoresGeographicLibAndTheMissingStore) {
  const Folders f = folders();
  // Removing the database and one SQL script is what makes NeedsFirstRunRepair true.
  fs::remove(f.databasePath());
  fs::remove(f.sqlScriptPath("Insert_RevGeoMetriHistory.sql"));
  ASSERT_TRUE(NeedsFirstRunRepair(f));
  // unexpected.sh sits in the GeographicLib folder of the archive, but the checks below show that
  // only GeodSolve and Planimeter come out there.
  publish(MakeZip(folder_, {{"Velmora/", ""},
                            {"Velmora/bin/GeographicLib/GeodSolve", "geod"},
                            {"Velmora/bin/GeographicLib/Planimeter", "plan"},
                            {"Velmora/bin/GeographicLib/unexpected.sh", "rm -rf /"},
                            {"Velmora/Database/GeoCoder.Sqlite", "db"},
                            {"Velmora/Database/SQL/Delete_RevGeoMetriHistory.sql", "new delete"},
                            {"Velmora/Database/SQL/Insert_RevGeoMetriHistory.sql", "new insert"}}));
  const FirstRunRepairResult result = run(f);
  EXPECT_TRUE(result.archiveVerified);
  // The streamed front() runs only when the check fails, that is, only when problems is not empty.
  EXPECT_TRUE(result.problems.empty()) << result.problems.front();
  EXPECT_FALSE(NeedsFirstRunRepair(f));
  EXPECT_TRUE(fs::exists(f.geographicLibFolder() / "GeodSolve"));
  EXPECT_TRUE(fs::exists(f.geographicLibFolder() / "Planimeter"));
  EXPECT_FALSE(fs::exists(f.geographicLibFolder() / "unexpected.sh"));
  // The sizes show where the files came from: the database is the 2-byte "db" entry and the insert
  // script is the 10-byte "new insert" entry.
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
    // Unix mode per entry path; its file-type bits make the entry the special kind the case name
    // gives.
    std::map<std::string, unsigned> unixModes;
    const char* refusal;  // the problem reported
  };
  // The path cases put a valid GeodSolve beside the refused entry, so a passing case shows the
  // whole archive is refused, not just the bad entry.
  const Case cases[] = {
      {"digest mismatch",
       {{"Velmora/bin/GeographicLib/GeodSolve", "x"}},
       true,
       {},
       "archive does not match the published digest"},
      {"entry leaving the folder",
       {{"../../evil.txt", "x"}, {"Velmora/bin/GeographicLib/GeodSolve", "x"}},
       false,
       {},
       "refused archive entry ../../evil.txt"},
      {"absolute entry path",
       {{"/tmp/evil.txt", "x"}, {"Velmora/bin/GeographicLib/GeodSolve", "x"}},
       false,
       {},
       "refused archive entry /tmp/evil.txt"},
      {"symlink entry",
       {{"Velmora/bin/GeographicLib/GeodSolve", "/etc/passwd"}},
       false,
       {{"Velmora/bin/GeographicLib/GeodSolve", 0120000u}},
       "refused special archive entry Velmora/bin/GeographicLib/GeodSolve"},
      {"device entry",
       {{"Velmora/bin/GeographicLib/GeodSolve", ""}},
       false,
       {{"Velmora/bin/GeographicLib/GeodSolve", 0020000u}},
       "refused special archive entry Velmora/bin/GeographicLib/GeodSolve"},
  };
  for (const Case& c : cases) {
    const std::string bytes = MakeZip(folder_, c.entries, c.unixModes);
    publish(bytes);
    // The digest is published from the clean bytes and then other bytes are served, so only the
    // digest check can refuse this case.
    if (c.tamper) double_->setDistribution("Velmora.zip", bytes + "tampered");
    const FirstRunRepairResult result = run(f);
    ASSERT_FALSE(result.problems.empty()) << c.name;
    EXPECT_NE(result.problems.front().find(c.refusal), std::string::npos)
        << c.name << ": " << result.problems.front();
    // Refusal restores nothing at all, not even the valid entries.
    EXPECT_TRUE(result.restored.empty()) << c.name;
    EXPECT_TRUE(NeedsFirstRunRepair(f)) << c.name;
    // The file named by the path cases is looked for beside and inside the user folder, and it
    // must be in neither.
    EXPECT_FALSE(fs::exists(f.userFolder().parent_path() / "evil.txt")) << c.name;
    EXPECT_FALSE(fs::exists(f.userFolder() / "evil.txt")) << c.name;
  }
  // Plain HTTP is refused unless allowed.
  EXPECT_FALSE(FirstRunRepair(*http_, f, config_).problems.empty());
  // Each of the five cases fetched the archive once; the count staying at five shows the
  // plain-HTTP call was refused before it sent any request.
  EXPECT_EQ(double_->requestCount("/files/Velmora.zip"), 5);
}

// A link inside the extraction folder is never written through.
TEST(ExtractArchive, NeverWritesThroughALinkInsideTheTargetFolder) {
  // The scratch folder is named after the process id, so concurrent test processes do not share
  // it.
  const fs::path scratch = fs::temp_directory_path() / ("velmora_extract_" + std::to_string(::getpid()));
  fs::remove_all(scratch);
  const fs::path target = scratch / "target";
  const fs::path outside = scratch / "outside";
  fs::create_directories(target);
  fs::create_directories(outside);
  // The file outside the target holds "old"; if any case writes through a link, this text changes.
  std::ofstream(outside / "GeodSolve") << "old";
  const struct {
    const char* name;
    const char* link;  // a link inside the target, to `outside`
    std::string entry;
    const char* refusal;
  } cases[] = {
      {"a linked parent folder", "bin", "bin/GeodSolve", "refused archive entry bin/GeodSolve"},
      {"a linked grandparent", "a", "a/b/c.txt", "refused archive entry a/b/c.txt"},
      {"a link where a folder entry goes", "d", "d/", "refused archive folder d/"},
  };
  for (const auto& c : cases) {
    // Each case starts from an empty target that holds one directory link to outside, named after
    // the first part of the entry path.
    fs::remove_all(target);
    fs::create_directories(target);
    fs::create_directory_symlink(outside, target / c.link);
    const fs::path zip = scratch / "a.zip";
    {
      const std::string bytes = MakeZip(scratch, {{c.entry, "new"}});
      std::ofstream(zip, std::ios::binary) << bytes;
    }
    std::string problem;
    EXPECT_FALSE(ExtractArchive(zip, target, problem)) << c.name;
    // rfind from position 0 can only match at the start, so this checks that the problem begins
    // with the expected refusal.
    EXPECT_EQ(problem.rfind(c.refusal, 0), 0u) << c.name << ": " << problem;
    std::ifstream in(outside / "GeodSolve");
    std::string text;
    in >> text;
    EXPECT_EQ(text, "old") << c.name;
    // For the a/b/c.txt case, no b folder may have been made inside outside through the link.
    EXPECT_FALSE(fs::exists(outside / "b")) << c.name;
  }
  // A link in place of the file itself is replaced, not followed.
  fs::remove_all(target);
  fs::create_directories(target / "bin");
  // This time the link sits at the file's own path and points at the "old" file.
  fs::create_symlink(outside / "GeodSolve", target / "bin/GeodSolve");
  const fs::path zip = scratch / "b.zip";
  {
    const std::string bytes = MakeZip(scratch, {{"bin/GeodSolve", "new"}});
    std::ofstream(zip, std::ios::binary) << bytes;
  }
  std::string problem;
  // Extraction succeeds: the link is replaced by a regular file, and the file it pointed to keeps
  // "old".
  EXPECT_TRUE(ExtractArchive(zip, target, problem)) << problem;
  EXPECT_FALSE(fs::is_symlink(target / "bin/GeodSolve"));
  std::ifstream in(outside / "GeodSolve");
  std::string text;
  in >> text;
  EXPECT_EQ(text, "old");
  fs::remove_all(scratch);
}

// Plain HTTP is for this machine only, decided from the parsed host (the
// same rule for the archive's URL): a site named with user information
// before a host is refused before it is asked, and a host line of Services.ini that could not
// be read stops the repair before the probe is asked.
TEST_F(FirstRunRepairTest, PlainHttpOnlyToThisMachineAndOnlyConfiguredHosts) {
  const Folders f = folders();
  publish(MakeZip(folder_, {{"Velmora/bin/GeographicLib/GeodSolve", "geod"}}));
  const ServiceConfig configured = config_;
  const std::string port =
      configured.hosts.distributionSite.substr(configured.hosts.distributionSite.rfind(':'));
  const struct {
    const char* name;
    std::function<void(ServiceHosts&)> change;
    const char* problem;
  } cases[] = {
      {"a site behind user information",
       [&](ServiceHosts& h) { h.distributionSite = "http://127.0.0.1:1@127.0.0.1" + port; },
       "distribution site is not HTTPS"},
      {"a host line that could not be read",
       [](ServiceHosts& h) { h.unusable = "Services.ini の 3 行目のホストを読めません (DistributionSite)"; },
       "3 行目"},
  };
  for (const auto& c : cases) {
    // Each case starts from the working config and changes one host field.
    config_ = configured;
    c.change(config_.hosts);
    const FirstRunRepairResult result = run(f);
    ASSERT_FALSE(result.problems.empty()) << c.name;
    EXPECT_NE(result.problems.front().find(c.problem), std::string::npos)
        << c.name << ": " << result.problems.front();
    // No request reached the archive path, so both refusals happen before anything is sent.
    EXPECT_EQ(double_->requestCount("/files/Velmora.zip"), 0) << c.name;
    EXPECT_TRUE(NeedsFirstRunRepair(f)) << c.name;
  }
}

TEST_F(FirstRunRepairTest, WithoutNetworkItSaysSo) {
  const Folders f = folders();
  // With the hosts from RefusingHosts the result carries kNoInternetMessage and restores nothing.
  config_.hosts = ServiceDouble::RefusingHosts();
  const FirstRunRepairResult result = run(f);
  EXPECT_EQ(result.message, kNoInternetMessage);
  EXPECT_TRUE(result.restored.empty());
}

}  // namespace
}  // namespace velmora::services
