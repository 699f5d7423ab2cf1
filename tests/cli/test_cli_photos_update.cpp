// `velmora-cli photos` on the shared photos with Debian's ExifTool, and
// `velmora-cli version-check` against the local service double.

#include <gtest/gtest.h>

#include "support/cli_run_fixture.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"
#include "tools/photo_folder.h"
#include "update/program_version.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

// Tests two commands. The photos command reads image metadata through ExifTool into a table. The
// version-check command compares the running version with the one a local service double
// publishes. CliPhotosTest skips unless ExifTool is found and the shared photos exist, then copies
// them into a folder whose name holds blanks, quotes and $(c), characters a shell would split or
// expand. CliVersionCheckTest writes a Services.ini naming the double's hosts before checking, and
// the version the double publishes decides the printed update line.
class CliPhotosTest : public testsupport::CliRunTest {
 protected:
  void SetUp() override {
    CliRunTest::SetUp();
    // FindExifTool is handed the test folder; an empty result means no ExifTool was found.
    if (tools::FindExifTool(dir_).empty()) GTEST_SKIP() << "exiftool is not installed";
    const fs::path shared = fs::path(VELMORA_SHARED_DIR) / "data" / "photos";
    if (!fs::exists(shared)) GTEST_SKIP() << "shared photos not found";
    photos_ = dir_ / "写真 'a' \"b\" $(c)";
    fs::create_directories(photos_);
    // Only the direct entries of the shared folder are copied, not any subfolders.
    for (const auto& entry : fs::directory_iterator(shared))
      fs::copy_file(entry.path(), photos_ / entry.path().filename());
  }
  fs::path photos_;
};

TEST_F(CliPhotosTest, WritesTheTableTheProgramLoads) {
  const std::string out = (dir_ / "photos.csv").string();
  // --program-folder names the test folder as the program folder for this run.
  const Run r = cli({"photos", photos_.string(), "-o", out, "--program-folder", dir_.string()});
  ASSERT_EQ(r.code, kExitOk) << r.err;
  // Four images are expected. The latitude and longitude are E and F, the fifth and sixth titles
  // of the header checked below.
  EXPECT_NE(r.out.find("images: 4\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("title: on\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("lat: E\nlon: F\n"), std::string::npos) << r.out;
  const std::string table = read(out);
  EXPECT_TRUE(table.starts_with(
      "FileName,DateTimeOriginal,GPSDateTime,Gps日本時刻,GPSLatitude,GPSLongitude,GPSAltitude"))
      << table;
  // Written as the program's comma save writes it: cells with blanks quoted.
  EXPECT_NE(table.find("exiftool_Google.jpg,\"2023/10/06 22:53:51\",\"2023/10/06 20:52:10Z\","
                       "\"2023/10/07 05:52:10\",\"40 deg 24' 0.25\"\" N\",\"3 deg 42' 52.73\"\" W\","
                       "\"634 m Above Sea Level\""),
            std::string::npos)
      << table;
}

TEST_F(CliPhotosTest, AFolderWithoutPhotosOrNoFolderFails) {
  fs::create_directories(dir_ / "表");
  const Run empty = cli({"photos", (dir_ / "表").string(), "--program-folder", dir_.string()});
  EXPECT_EQ(empty.code, kExitFailure);
  // An empty folder is said to hold no images; its name is not blamed.
  EXPECT_NE(empty.err.find("ExifToolで読み取れる画像がありません"), std::string::npos) << empty.err;
  EXPECT_EQ(empty.err.find("不都合文字"), std::string::npos) << empty.err;
  // A folder that does not exist fails, and giving no folder argument at all is a usage error.
  const Run missing = cli({"photos", (dir_ / "none").string()});
  EXPECT_EQ(missing.code, kExitFailure);
  EXPECT_EQ(cli({"photos"}).code, kExitUsage);
}

class CliVersionCheckTest : public testsupport::CliRunTest {
 protected:
  // Rewrites Services.ini with the three hosts under [Hosts], so each check reads whichever set
  // was written last.
  void writeServices(const services::ServiceHosts& h) {
    write("Services.ini", "[Hosts]\nDistributionSite=" + h.distributionSite + "\nDistributionFileServer=" +
                              h.distributionFileServer + "\nReachabilityProbe=" + h.reachabilityProbe + "\n");
  }
  Run check() { return cli({"version-check", "--program-folder", dir_.string()}); }
};

TEST_F(CliVersionCheckTest, PrintsBothVersionsAndWhetherAnUpdateExists) {
  testsupport::ServiceDouble serviceDouble(testsupport::FixturesFolder());
  writeServices(serviceDouble.hosts());
  // installed is the version of the running program, so the second case publishes exactly that
  // version.
  const std::string installed(update::RunningVersion());
  const struct {
    std::string published;
    const char* update;
  } cases[] = {{"999.0", "yes"}, {installed, "no"}, {"0.0.1", "no"}};
  for (const auto& c : cases) {
    serviceDouble.setPublishedVersion(c.published);
    const Run r = check();
    EXPECT_EQ(r.code, kExitOk) << r.err;
    EXPECT_EQ(r.out,
              "installed: " + installed + "\npublished: " + c.published + "\nupdate: " + c.update + "\n");
  }
}

TEST_F(CliVersionCheckTest, FailsOnlyWhenTheCheckItselfFailed) {
  testsupport::ServiceDouble serviceDouble(testsupport::FixturesFolder());
  writeServices(serviceDouble.hosts());
  // No version has been set on the double yet, so the check fails with the message that the
  // published version could not be confirmed.
  const Run noVersion = check();
  EXPECT_EQ(noVersion.code, kExitFailure);
  EXPECT_NE(noVersion.err.find("公開バージョンの確認が出来ませんでした。"), std::string::npos)
      << noVersion.err;
  // With hosts that refuse connections, the command must report that the internet cannot be
  // reached and still fail.
  writeServices(testsupport::ServiceDouble::RefusingHosts());
  const Run offline = check();
  EXPECT_EQ(offline.code, kExitFailure);
  EXPECT_NE(offline.err.find("インターネットに接続できません。"), std::string::npos) << offline.err;
}

}  // namespace
}  // namespace velmora::cli
