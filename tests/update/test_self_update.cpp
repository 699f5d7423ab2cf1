// Downloading and installing a published archive: against the local service
// double, in a throw-away program folder of this user.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <sstream>

#include "services/first_run_repair.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"
#include "support/zip_archive.h"
#include "update/self_update.h"

namespace velmora::update {
namespace {

namespace fs = std::filesystem;
using testsupport::MakeZip;
using testsupport::ServiceDouble;

// Reads the whole file in binary mode, so its bytes compare exactly with what was published.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

// Creates any missing parent folders first, then replaces whatever content the file had.
void Write(const fs::path& file, const std::string& text) {
  fs::create_directories(file.parent_path());
  std::ofstream(file, std::ios::binary) << text;
}

/// Every file below `folder` with its content.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
  // Keys are paths relative to `folder`, and folders map to "<folder>". Two snapshots are equal
  // only when the same names exist with the same contents; permissions are not recorded.
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::recursive_directory_iterator(folder))
    files[entry.path().lexically_relative(folder).string()] =
        entry.is_regular_file() ? Read(entry.path()) : std::string("<folder>");
  return files;
}

class SelfUpdateTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random number in the name keeps concurrent or leftover runs from sharing a scratch folder.
    scratch_ = fs::temp_directory_path() / ("velmora_update_" + std::to_string(std::random_device()()));
    // The program sits in a folder beside DataBase and Html, the layout of a portable install.
    // owner_all makes it executable, so the tests can check that the execute bit is kept.
    program_ = scratch_ / "Velmora" / "velmora";
    Write(program_, "old program");
    fs::permissions(program_, fs::perms::owner_all);
    // Old copies of one script and one template, so that a replacement shows up as changed
    // content.
    Write(scratch_ / "Velmora" / "DataBase" / "SQL" / "Insert_RevGeoMetriHistory.sql", "old insert");
    Write(scratch_ / "Velmora" / "Html" / "MapOnGpxHtml.txt", "old template");
    // The program folder gets 0755: the owner writes, and group and others only read and enter.
    // The update accepts this, while group or others write access is refused in later tests.
    fs::permissions(scratch_ / "Velmora", fs::perms::owner_all | fs::perms::group_read |
                                              fs::perms::group_exec | fs::perms::others_read |
                                              fs::perms::others_exec);
    // Downloads receives the saved archives and Temp is the work folder. Several tests require
    // Temp to be empty after an update, whether it was refused or not.
    fs::create_directories(scratch_ / "Downloads");
    fs::create_directories(scratch_ / "Temp");
    http_ = services::MakeCurlHttpClient();
  }
  void TearDown() override {
    // Owner rights are restored first so that remove_all can enter and delete. The error_code
    // overloads keep a failing cleanup from throwing.
    std::error_code ec;
    fs::permissions(scratch_ / "Velmora", fs::perms::owner_all, ec);
    fs::remove_all(scratch_, ec);
  }

  /// Serves `bytes` as the archive; publishes its digest unless told another.
  void publish(const std::string& bytes, const std::string& digest = "") {
    // Serves the bytes under the versioned archive name and keeps a copy in published.zip. Its
    // SHA-256 is published unless a digest is given, so an empty digest means the real one.
    double_.setDistribution("Velmora_5.3.2.zip", bytes);
    Write(scratch_ / "published.zip", bytes);
    double_.setPublishedDigest(digest.empty() ? services::Sha256OfFile(scratch_ / "published.zip") : digest);
  }
  std::string goodArchive() {
    // Besides the files that get installed, the archive holds velmora-cli, GeoCoder.Sqlite and
    // Html/run.sh, which the replacement test expects to be left out.
    return MakeZip(scratch_, {{"Velmora/", ""},
                              {"Velmora/velmora", "new program"},
                              {"Velmora/velmora-cli", "new cli"},
                              {"Velmora/DataBase/SQL/Insert_RevGeoMetriHistory.sql", "new insert"},
                              {"Velmora/DataBase/SQL/Delete_RevGeoMetriHistory.sql", "new delete"},
                              {"Velmora/DataBase/GeoCoder.Sqlite", "new database"},
                              {"Velmora/Html/MapOnGpxHtml.txt", "new template"},
                              {"Velmora/Html/js/leaflet.js", "new script"},
                              {"Velmora/Html/run.sh", "rm -rf ~"}});
  }
  PublishedArchive find() {
    // Looks up the archive through the double's hosts, using the link text of the download page.
    return FindPublishedArchive(*http_, double_.hosts(), "<a href=\"/download/file/velmora-latest\">", false);
  }
  /// Downloads the published archive into Downloads; its path.
  fs::path download() {
    // EXPECT rather than ASSERT lets a failed lookup or save still return the target path; the
    // test then fails on its own checks.
    const PublishedArchive archive = find();
    EXPECT_TRUE(archive.found()) << archive.problem;
    const fs::path target = scratch_ / "Downloads" / archive.name;
    std::string problem;
    EXPECT_TRUE(SaveArchive(*http_, archive, target, problem)) << problem;
    return target;
  }
  ProgramReplacement request(const fs::path& archive) {
    ProgramReplacement r;
    r.archive = archive;
    // The digest comes from a fresh lookup, so it is whatever the double publishes; a wrong
    // published digest therefore reaches ReplaceProgram as well.
    r.sha256 = find().sha256;
    r.program = program_;
    r.runningVersion = "5.3.1.001";
    r.latestVersion = "5.3.2";
    r.workFolder = scratch_ / "Temp";
    return r;
  }

  // The double is built from the fixtures folder, and its hosts() feed both the lookup and the
  // downloads.
  ServiceDouble double_{testsupport::FixturesFolder()};
  std::unique_ptr<services::HttpClient> http_;
  fs::path scratch_;
  fs::path program_;
};

TEST_F(SelfUpdateTest, DownloadOnlyNeverTouchesTheProgramFolder) {
  publish(goodArchive());
  // The snapshot is taken after publishing but before downloading, so any change the download
  // makes to the program folder shows as a difference.
  const auto before = Snapshot(scratch_ / "Velmora");
  const fs::path saved = download();
  EXPECT_EQ(Read(saved), Read(scratch_ / "published.zip"));
  EXPECT_EQ(saved.filename(), "Velmora_5.3.2.zip");
  EXPECT_EQ(Snapshot(scratch_ / "Velmora"), before);
  EXPECT_EQ(fs::directory_iterator(scratch_ / "Downloads")->path(), saved);  // no partial file left
}

TEST_F(SelfUpdateTest, ADigestMismatchKeepsAndInstallsNothing) {
  // 64 'a' characters have the form of a hex SHA-256 but do not match the archive, so the lookup
  // succeeds and the save must refuse.
  publish(goodArchive(), std::string(64, 'a'));
  const PublishedArchive archive = find();
  ASSERT_TRUE(archive.found());
  EXPECT_EQ(archive.sha256, std::string(64, 'a'));
  std::string problem;
  EXPECT_FALSE(SaveArchive(*http_, archive, scratch_ / "Downloads" / archive.name, problem));
  // A refused download leaves nothing in Downloads, not even a partial file.
  EXPECT_TRUE(fs::is_empty(scratch_ / "Downloads"));

  // An archive already on disk that does not match is not opened either.
  const auto before = Snapshot(scratch_ / "Velmora");
  // request() takes the same wrong digest from find(), while published.zip is the real archive.
  // ReplaceProgram must therefore check the digest before extracting anything into Temp.
  ProgramReplacement r = request(scratch_ / "published.zip");
  const ReplaceResult result = ReplaceProgram(r);
  EXPECT_FALSE(result.replaced);
  EXPECT_NE(result.problem.find("SHA-256"), std::string::npos) << result.problem;
  EXPECT_EQ(Snapshot(scratch_ / "Velmora"), before);
  EXPECT_TRUE(fs::is_empty(scratch_ / "Temp"));
}

// A saved archive follows the one rule for files written whole: a link at
// the chosen name stays and its target is replaced; a refused download keeps
// the old file.
TEST_F(SelfUpdateTest, SavingOverALinkKeepsTheLink) {
  publish(goodArchive());
  const PublishedArchive archive = find();
  ASSERT_TRUE(archive.found()) << archive.problem;
  Write(scratch_ / "Archives" / "kept.zip", "old archive");
  // The link is relative, resolved from Downloads to Archives/kept.zip.
  fs::create_symlink("../Archives/kept.zip", scratch_ / "Downloads" / "Velmora.zip");
  std::string problem;
  ASSERT_TRUE(SaveArchive(*http_, archive, scratch_ / "Downloads" / "Velmora.zip", problem)) << problem;
  EXPECT_TRUE(fs::is_symlink(scratch_ / "Downloads" / "Velmora.zip"));
  // The link itself is kept, and the downloaded bytes land in its target.
  EXPECT_EQ(Read(scratch_ / "Archives" / "kept.zip"), Read(scratch_ / "published.zip"));

  PublishedArchive wrong = archive;
  wrong.sha256 = std::string(64, 'a');
  // The same link with a digest that cannot match: the save fails, and the target keeps the good
  // archive saved before.
  EXPECT_FALSE(SaveArchive(*http_, wrong, scratch_ / "Downloads" / "Velmora.zip", problem));
  EXPECT_NE(problem.find("SHA-256"), std::string::npos) << problem;
  EXPECT_EQ(Read(scratch_ / "Archives" / "kept.zip"), Read(scratch_ / "published.zip"));
  // Exactly one entry in Archives shows that no temporary file was left next to the target.
  EXPECT_EQ(std::distance(fs::directory_iterator(scratch_ / "Archives"), fs::directory_iterator()), 1);
}

TEST_F(SelfUpdateTest, AnUnreadablePublishedDigestFindsNoArchive) {
  // A published value that is not a digest makes the lookup fail.
  publish(goodArchive(), "not-a-digest");
  EXPECT_FALSE(find().found());
}

TEST_F(SelfUpdateTest, ReplacesTheProgramThenTheScriptsAndTemplates) {
  publish(goodArchive());
  // Download, then replace, as a user would; the replacement works from the archive saved in
  // Downloads.
  const ReplaceResult result = ReplaceProgram(request(download()));
  ASSERT_TRUE(result.replaced) << result.problem;
  EXPECT_EQ(result.problem, "");
  const fs::path folder = scratch_ / "Velmora";
  EXPECT_EQ(Read(program_), "new program");
  EXPECT_TRUE((fs::status(program_).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // The old program is kept as a backup named after the running version.
  EXPECT_EQ(result.backup, folder / "velmora(5.3.1.001).ex_");
  EXPECT_EQ(Read(result.backup), "old program");
  EXPECT_EQ(Read(folder / "DataBase" / "SQL" / "Insert_RevGeoMetriHistory.sql"), "new insert");
  EXPECT_EQ(Read(folder / "DataBase" / "SQL" / "Delete_RevGeoMetriHistory.sql"), "new delete");
  EXPECT_EQ(Read(folder / "Html" / "MapOnGpxHtml.txt"), "new template");
  EXPECT_EQ(Read(folder / "Html" / "js" / "leaflet.js"), "new script");
  // Only the expected files are taken.
  EXPECT_FALSE(fs::exists(folder / "Html" / "run.sh"));
  EXPECT_FALSE(fs::exists(folder / "velmora-cli"));
  EXPECT_FALSE(fs::exists(folder / "DataBase" / "GeoCoder.Sqlite"));
  EXPECT_FALSE(fs::exists(folder / "velmora(5.3.2)"));
  // The work folder is emptied after a successful update as well.
  EXPECT_TRUE(fs::is_empty(scratch_ / "Temp"));

  // A second update from the same running version keeps the first backup.
  const ReplaceResult second = ReplaceProgram(request(download()));
  ASSERT_TRUE(second.replaced) << second.problem;
  EXPECT_EQ(second.backup, folder / "velmora(5.3.1.001)(1).ex_");
  EXPECT_EQ(Read(folder / "velmora(5.3.1.001).ex_"), "old program");
}

TEST_F(SelfUpdateTest, ArchivesWithEntriesOutsideTheFolderOrLinksAreRefused) {
  const struct {
    const char* name;
    std::vector<std::pair<std::string, std::string>> entries;
    // Unix mode bits per entry name. 0120000 is the symbolic-link file type, whose entry content
    // is the link target.
    std::map<std::string, unsigned> modes;
  } cases[] = {
      {"path traversal", {{"Velmora/velmora", "new"}, {"Velmora/../../escaped", "x"}}, {}},
      {"absolute path", {{"Velmora/velmora", "new"}, {"/tmp/velmora_absolute_escape", "x"}}, {}},
      {"link", {{"Velmora/velmora", "new"}, {"Velmora/Html", "/etc"}}, {{"Velmora/Html", 0120000}}},
      {"program as a link", {{"Velmora/velmora", "/bin/sh"}}, {{"Velmora/velmora", 0120000}}},
  };
  for (const auto& c : cases) {
    // Each case publishes a new archive into the same fixture, so the Velmora folder carries over
    // between cases and must stay unchanged every time.
    publish(MakeZip(scratch_, c.entries, c.modes));
    const auto before = Snapshot(scratch_ / "Velmora");
    const ReplaceResult result = ReplaceProgram(request(download()));
    EXPECT_FALSE(result.replaced) << c.name;
    EXPECT_FALSE(result.problem.empty()) << c.name;
    EXPECT_EQ(Snapshot(scratch_ / "Velmora"), before) << c.name;
    // Extracting "Velmora/../../escaped" into Temp would resolve to Temp/../escaped, which is
    // scratch_/escaped, the path checked here.
    EXPECT_FALSE(fs::exists(scratch_ / "escaped")) << c.name;
    EXPECT_FALSE(fs::exists("/tmp/velmora_absolute_escape")) << c.name;
    EXPECT_TRUE(fs::is_empty(scratch_ / "Temp")) << c.name;
  }
}

TEST_F(SelfUpdateTest, AFailedSecondRenameLeavesTheRunnableProgram) {
  publish(goodArchive());
  const ProgramReplacement r = request(download());
  // Refuses any rename onto the program path except the one from the backup name. Moving the old
  // program away works, moving the new one into place fails, and the undo that moves the backup
  // back is allowed.
  const RenameFile failIntoPlace = [this](const fs::path& from, const fs::path& to) {
    if (to == program_ && from.filename() != "velmora(5.3.1.001).ex_") return false;
    return RenameOnDisk(from, to);
  };
  const ReplaceResult result = ReplaceProgram(r, failIntoPlace);
  EXPECT_FALSE(result.replaced);
  EXPECT_EQ(Read(program_), "old program");
  EXPECT_TRUE((fs::status(program_).permissions() & fs::perms::owner_exec) != fs::perms::none);
  // After the undo the backup name is gone, because the old program was renamed back with its
  // execute bit.
  EXPECT_FALSE(fs::exists(scratch_ / "Velmora" / "velmora(5.3.1.001).ex_"));
  // Scripts and templates come only after the program.
  EXPECT_EQ(Read(scratch_ / "Velmora" / "DataBase" / "SQL" / "Insert_RevGeoMetriHistory.sql"), "old insert");
  EXPECT_EQ(Read(scratch_ / "Velmora" / "Html" / "MapOnGpxHtml.txt"), "old template");
}

TEST_F(SelfUpdateTest, AProgramFolderOthersCanWriteIsNotReplaced) {
  publish(goodArchive());
  const fs::path archive = download();
  fs::permissions(scratch_ / "Velmora", fs::perms::all);
  ::chmod((scratch_ / "Velmora").c_str(), 0777);  // past the umask
  const ReplaceResult result = ReplaceProgram(request(archive));
  EXPECT_FALSE(result.replaced);
  // The program keeps its old content when the folder is refused.
  EXPECT_NE(result.problem.find("others can write"), std::string::npos) << result.problem;
  EXPECT_EQ(Read(program_), "old program");
}

TEST_F(SelfUpdateTest, AProgramOutsideAPortableInstallIsNotReplaced) {
  publish(goodArchive());
  const fs::path archive = download();
  fs::remove_all(scratch_ / "Velmora" / "DataBase");  // a folder like /usr/bin
  const ReplaceResult result = ReplaceProgram(request(archive));
  EXPECT_FALSE(result.replaced);
  // The refusal names the missing DataBase folder, and the update does not recreate it.
  EXPECT_NE(result.problem.find("DataBase"), std::string::npos) << result.problem;
  EXPECT_EQ(Read(program_), "old program");
  EXPECT_FALSE(fs::exists(scratch_ / "Velmora" / "DataBase"));
}

// Every refused or failed update leaves the program folder exactly as it was:
// no staged "velmora(5.3.2)", no backup, the old program in place.
TEST_F(SelfUpdateTest, AFailedUpdateLeavesNothingStaged) {
  // Refuses renaming the program away, so the very first rename of the replacement fails.
  const RenameFile failFirst = [this](const fs::path& from, const fs::path& to) {
    return from == program_ ? false : RenameOnDisk(from, to);
  };
  // Same rule as failIntoPlace above: only the undo may rename onto the program path.
  const RenameFile failSecond = [this](const fs::path& from, const fs::path& to) {
    if (to == program_ && from.filename() != "velmora(5.3.1.001).ex_") return false;
    return RenameOnDisk(from, to);
  };
  const struct {
    const char* name;
    // Archives are built when their case runs, inside the loop, not when the table is made.
    std::function<std::string()> archive;
    std::function<void(const fs::path& folder)> prepare;
    RenameFile rename;
    const char* problem;  // part of the reason
  } cases[] = {
      {"a program folder its group can write", [this] { return goodArchive(); },
       [](const fs::path& f) { ::chmod(f.c_str(), 0775); }, RenameOnDisk, "others can write"},
      {"an archive with two top folders",
       [this] {
         return MakeZip(scratch_, {{"Velmora/velmora", "new program"}, {"Other/velmora", "other program"}});
       },
       [](const fs::path&) {}, RenameOnDisk, "one top folder"},
      {"an archive with a file beside its top folder",
       [this] {
         return MakeZip(scratch_, {{"Velmora/velmora", "new program"}, {"README", "x"}});
       },
       [](const fs::path&) {}, RenameOnDisk, "one top folder"},
      {"a failed first rename", [this] { return goodArchive(); }, [](const fs::path&) {}, failFirst,
       "cannot rename the program"},
      {"a failed second rename", [this] { return goodArchive(); }, [](const fs::path&) {}, failSecond,
       "the program is unchanged"},
  };
  // At the end of each case the folder goes back to 0755, so that a group-writable folder from one
  // case does not refuse the next.
  for (const auto& c : cases) {
    publish(c.archive());
    const ProgramReplacement r = request(download());
    // prepare runs before the snapshot, so a changed folder mode is part of the baseline and not a
    // difference caused by the update.
    c.prepare(scratch_ / "Velmora");
    const auto before = Snapshot(scratch_ / "Velmora");
    const ReplaceResult result = ReplaceProgram(r, c.rename);
    EXPECT_FALSE(result.replaced) << c.name;
    // Each reason is matched by a fragment. Group write access is reported with the same "others
    // can write" text, and both layouts with more than one top-level entry are reported with "one
    // top folder".
    EXPECT_NE(result.problem.find(c.problem), std::string::npos) << c.name << ": " << result.problem;
    EXPECT_EQ(Snapshot(scratch_ / "Velmora"), before) << c.name;
    EXPECT_FALSE(fs::exists(scratch_ / "Velmora" / "velmora(5.3.2)")) << c.name << ": left staged";
    EXPECT_TRUE(fs::is_empty(scratch_ / "Temp")) << c.name;
    ::chmod((scratch_ / "Velmora").c_str(), 0755);
  }
}

TEST_F(SelfUpdateTest, ASecondRenameWhoseUndoFailsStillLeavesNothingStaged) {
  publish(goodArchive());
  // Refuses every rename onto the program path, so both the move into place and the undo that
  // would restore the old program fail.
  const RenameFile failBothWays = [this](const fs::path& from, const fs::path& to) {
    return to == program_ ? false : RenameOnDisk(from, to);
  };
  const ReplaceResult result = ReplaceProgram(request(download()), failBothWays);
  EXPECT_FALSE(result.replaced);
  // With the undo failed, the old program survives only under the backup name, and the problem
  // names that file.
  EXPECT_NE(result.problem.find("velmora(5.3.1.001).ex_"), std::string::npos) << result.problem;
  EXPECT_EQ(Read(scratch_ / "Velmora" / "velmora(5.3.1.001).ex_"), "old program");
  // The staged copy is still removed.
  EXPECT_FALSE(fs::exists(scratch_ / "Velmora" / "velmora(5.3.2)"));
}

TEST(BackupProgramPath, CountsUpFromOneWhenTheNameIsTaken) {
  const fs::path folder =
      fs::temp_directory_path() / ("velmora_backup_" + std::to_string(std::random_device()()));
  fs::create_directories(folder);
  // A free name gets no counter. With the plain name and (1) taken, counting continues to (2).
  EXPECT_EQ(BackupProgramPath(folder / "velmora", "5.3.1.001"), folder / "velmora(5.3.1.001).ex_");
  Write(folder / "velmora(5.3.1.001).ex_", "");
  Write(folder / "velmora(5.3.1.001)(1).ex_", "");
  EXPECT_EQ(BackupProgramPath(folder / "velmora", "5.3.1.001"), folder / "velmora(5.3.1.001)(2).ex_");
  fs::remove_all(folder);
}

TEST(DownloadsFolder, ReadsTheXdgUserDirs) {
  const fs::path config =
      fs::temp_directory_path() / ("velmora_xdg_" + std::to_string(std::random_device()()));
  // The value is quoted and uses $HOME, which is expanded to the home folder; a comment line comes
  // first.
  Write(config / "user-dirs.dirs", "# comment\nXDG_DOWNLOAD_DIR=\"$HOME/ダウンロード\"\n");
  const char* oldConfig = std::getenv("XDG_CONFIG_HOME");
  // The old value is copied because the pointer from getenv may not stay valid after setenv.
  const std::string saved = oldConfig != nullptr ? oldConfig : "";
  ::setenv("XDG_CONFIG_HOME", config.c_str(), 1);
  // The expected home is computed here, with /tmp when HOME is unset.
  const fs::path home = std::getenv("HOME") != nullptr ? fs::path(std::getenv("HOME")) : fs::path("/tmp");
  EXPECT_EQ(DownloadsFolder(), home / "ダウンロード");
  // Without an XDG_DOWNLOAD_DIR line, the result falls back to Downloads under the home folder.
  Write(config / "user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Desktop\"\n");
  EXPECT_EQ(DownloadsFolder(), home / "Downloads");
  // The variable is put back as it was, or removed if it was unset, so later tests see the
  // original environment.
  if (oldConfig != nullptr)
    ::setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
  else
    ::unsetenv("XDG_CONFIG_HOME");
  fs::remove_all(config);
}

}  // namespace
}  // namespace velmora::update
