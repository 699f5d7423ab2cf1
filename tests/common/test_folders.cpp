/*
 * Tests for the folder rules: how names are reduced, where per-user files go, and when a private
 * folder under the runtime base replaces the usual one. Folders builds every path under the
 * program folder, either UsersFiles/<machine>_<user> or, if that is unsafe or cannot be made, a
 * private fallback; it makes that choice on the first userFilePath call. PrivateUserFolder,
 * PrivateFolderProblem, ExclusiveTempFile, ExclusiveTempFolder and WriteNewFile are the
 * lower-level checks and creators it rests on. Tests that change the environment or the current
 * folder set them back before returning.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>

#include "common/folders.h"
#include "common/temp_file.h"
#include "support/runtime_folder.h"

namespace fs = std::filesystem;
using velmora::Folders;
using velmora::MachineIdentity;

namespace {

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name keep parallel runs and separate tests out of each other's folder,
    // and remove_all clears whatever a crashed earlier run left behind.
    root_ = fs::temp_directory_path() / ("velmora_folders_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

// The rows show the rules: the result is cut to 15 characters, and characters such as space,
// slash, colon and star become "_". An empty name or ".." becomes a single "_". Each byte of a
// UTF-8 character is replaced on its own, so two three-byte kanji give six underscores.
TEST(SafeNamePart, ReducesNamesTheSameWayEveryTime) {
  struct Row {
    const char* in;
    const char* out;
  } rows[] = {
      {"alice", "alice"},
      {"a-very-long-computer-name-indeed", "a-very-long-com"},
      {"user name/with:odd*chars", "user_name_with_"},
      {"", "_"},
      {"..", "_"},
      {"山田", "______"},
  };
  for (const auto& r : rows) EXPECT_EQ(velmora::SafeNamePart(r.in), r.out) << r.in;
}

TEST_F(FoldersTest, UserFilePathCreatesTheFolderOwnerOnly) {
  Folders folders(root_, MachineIdentity{"pc", "taro"});
  // An empty name gives the per-user folder itself, created on the way.
  const fs::path user = folders.userFilePath("");
  EXPECT_EQ(user, root_ / "UsersFiles" / "pc_taro");
  ASSERT_TRUE(fs::is_directory(user));
  struct stat st {};
  ASSERT_EQ(::stat(user.c_str(), &st), 0);
  // Masking with 0777 drops the file-type bits, so only the permission bits are compared.
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  // A name with a folder part creates that folder, but the file itself is left for the caller to
  // write.
  const fs::path temp = folders.userFilePath("Temp/GeodSolveInput.txt");
  EXPECT_EQ(temp, user / "Temp" / "GeodSolveInput.txt");
  EXPECT_TRUE(fs::is_directory(user / "Temp"));
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(FoldersTest, UserFilePathRefusesNamesThatLeaveTheFolder) {
  Folders folders(root_, MachineIdentity{"pc", "taro"});
  // Both a relative climb out and an absolute path are refused by throwing rather than being
  // resolved.
  EXPECT_THROW(folders.userFilePath("../other/Velmora.Ini"), std::invalid_argument);
  EXPECT_THROW(folders.userFilePath("/etc/passwd"), std::invalid_argument);
}

TEST_F(FoldersTest, TempResponseFileNamesTheMillisecondsSinceMidnight) {
  Folders folders(root_, MachineIdentity{"pc", "taro"});
  // The number goes into the name unchanged: 86399999 is 24*3600*1000 - 1, the last millisecond of
  // a day, and it is not padded or wrapped.
  EXPECT_EQ(folders.tempResponseFile(0), root_ / "UsersFiles/pc_taro/Temp/pc_taro_0.txt");
  EXPECT_EQ(folders.tempResponseFile(86399999), root_ / "UsersFiles/pc_taro/Temp/pc_taro_86399999.txt");
  // The database sits under the program folder, not under the per-user folder.
  EXPECT_EQ(folders.databasePath(), root_ / "DataBase/GeoCoder.Sqlite");
}

TEST_F(FoldersTest, TwoUsersKeepSeparateFolders) {
  Folders a(root_, MachineIdentity{"pc", "taro"});
  Folders b(root_, MachineIdentity{"pc", "hanako"});
  EXPECT_NE(a.userFilePath("Velmora.Ini"), b.userFilePath("Velmora.Ini"));
}

TEST_F(FoldersTest, FindFileNoCaseMatchesAnyLetterCase) {
  std::ofstream(root_ / "usedfilelist.json") << "[]";
  // The match ignores only letter case; the name found is the one on disk.
  auto found = velmora::FindFileNoCase(root_, "UsedFileLIst.Json");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->filename(), "usedfilelist.json");
  EXPECT_FALSE(velmora::FindFileNoCase(root_, "missing.json").has_value());
}

}  // namespace

namespace {

class PrivateFolderTest : public FoldersTest {};

// Each case prepares base/velmora-cli before the call. A refusal must throw runtime_error whose
// message holds the expected words and the full path. Group write is refused in the same way as
// write by others.
TEST_F(PrivateFolderTest, UsesOnlyAFolderOfThisUserThatNoOneElseCanWrite) {
  const struct {
    const char* name;
    std::function<void(const fs::path&)> prepare;  // what is there before
    const char* refusal;                           // part of the message; nullptr: accepted
  } cases[] = {
      {"missing: created owner-only", [](const fs::path&) {}, nullptr},
      {"own folder, owner-only", [](const fs::path& f) { fs::create_directory(f), ::chmod(f.c_str(), 0700); },
       nullptr},
      {"own folder others can write",
       [](const fs::path& f) { fs::create_directory(f), ::chmod(f.c_str(), 0777); }, "others can write"},
      {"group can write", [](const fs::path& f) { fs::create_directory(f), ::chmod(f.c_str(), 0770); },
       "others can write"},
      {"a link planted to another folder",
       [](const fs::path& f) {
         fs::create_directory(f.parent_path() / "elsewhere");
         fs::create_directory_symlink(f.parent_path() / "elsewhere", f);
       },
       "not a folder"},
      {"a file", [](const fs::path& f) { std::ofstream(f) << "x"; }, "not a folder"},
      {"another user's folder",
       [](const fs::path& f) {
         fs::create_directory(f);
         ::chmod(f.c_str(), 0700);
         // Only root can hand the folder to uid 65534, and the result is ignored. For any other
         // user the folder stays their own, so that case expects acceptance.
         if (::geteuid() == 0) (void)::chown(f.c_str(), 65534, 65534);
       },
       ::geteuid() == 0 ? "another user" : nullptr},
  };
  for (const auto& c : cases) {
    const fs::path base = root_ / "base";
    fs::remove_all(base);
    fs::create_directories(base);
    c.prepare(base / "velmora-cli");
    try {
      const fs::path got = velmora::PrivateUserFolder(base, "velmora-cli");
      EXPECT_EQ(c.refusal, nullptr) << c.name << ": accepted";
      EXPECT_EQ(got, base / "velmora-cli") << c.name;
      struct stat st {};
      // lstat reads the entry itself, so a link that passed would show a link's mode here instead
      // of 0700.
      ASSERT_EQ(::lstat(got.c_str(), &st), 0) << c.name;
      EXPECT_EQ(st.st_mode & 0777, 0700u) << c.name;
    } catch (const std::runtime_error& e) {
      ASSERT_NE(c.refusal, nullptr) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << c.name << ": " << e.what();
      EXPECT_NE(std::string(e.what()).find((base / "velmora-cli").string()), std::string::npos) << c.name;
    }
  }
}

// The cases show the order: XDG_RUNTIME_DIR when it is absolute, then XDG_CACHE_HOME, then
// HOME/.cache. A relative runtime value is skipped. The original values are saved and restored
// because the variables are process-wide.
TEST(UserRuntimeBase, PrefersTheRuntimeThenTheCacheFolder) {
  const auto keep = [](const char* v) {
    const char* s = std::getenv(v);
    return s ? std::optional<std::string>(s) : std::nullopt;
  };
  const auto runtime = keep("XDG_RUNTIME_DIR"), cache = keep("XDG_CACHE_HOME"), home = keep("HOME");
  const struct {
    const char* runtime;
    const char* cache;
    const char* home;
    const char* expected;
  } cases[] = {
      {"/run/user/1000", "/home/a/.c", "/home/a", "/run/user/1000"},
      {nullptr, "/home/a/.c", "/home/a", "/home/a/.c"},
      {"relative", nullptr, "/home/a", "/home/a/.cache"},
  };
  // A null value unsets the variable, so a case can model its absence.
  const auto set = [](const char* v, const char* value) { value ? ::setenv(v, value, 1) : ::unsetenv(v); };
  for (const auto& c : cases) {
    set("XDG_RUNTIME_DIR", c.runtime);
    set("XDG_CACHE_HOME", c.cache);
    set("HOME", c.home);
    EXPECT_EQ(velmora::UserRuntimeBase(), fs::path(c.expected)) << c.expected;
  }
  set("XDG_RUNTIME_DIR", runtime ? runtime->c_str() : nullptr);
  set("XDG_CACHE_HOME", cache ? cache->c_str() : nullptr);
  set("HOME", home ? home->c_str() : nullptr);
}

TEST(ExclusiveTempFile, EachUseGetsItsOwnOwnerOnlyFileRemovedAfterwards) {
  const fs::path folder = fs::temp_directory_path() / ("velmora_tmp_" + std::to_string(::getpid()));
  fs::create_directories(folder);
  fs::path first;
  {
    // Two files with the same prefix must get different names, start with the prefix, hold the
    // given text and be created 0600.
    velmora::ExclusiveTempFile a(folder, "TempGpx_", ".csv", "one");
    velmora::ExclusiveTempFile b(folder, "TempGpx_", ".csv", "two");
    first = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().extension(), ".csv");
    EXPECT_EQ(a.path().filename().string().rfind("TempGpx_", 0), 0u);
    std::ifstream in(b.path());
    std::string text;
    in >> text;
    EXPECT_EQ(text, "two");
    struct stat st {};
    ASSERT_EQ(::stat(a.path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
  }
  // Leaving the scope removes both files, so the folder is empty again; a folder that does not
  // exist makes the constructor throw.
  EXPECT_FALSE(fs::exists(first));
  EXPECT_TRUE(fs::is_empty(folder));
  fs::remove_all(folder);
  EXPECT_THROW(velmora::ExclusiveTempFile(folder / "missing", "x", ".txt", "y"), std::runtime_error);
}

using velmora::testsupport::RuntimeFolderFor;

// Each case damages UsersFiles or the per-user folder before Folders is built, and replaced says
// whether the private fallback must be chosen. The cases that hand ownership to another user only
// take effect as root, so replaced follows root there.
TEST_F(FoldersTest, APerUserFolderSomeoneElseControlsIsReplacedByAPrivateOne) {
  // The fallback paths expected below lie under root_/runtime.
  const RuntimeFolderFor runtime(root_ / "runtime");
  const bool root = ::geteuid() == 0;
  const struct {
    const char* name;
    std::function<void(const fs::path& usersFiles, const fs::path& user)> prepare;
    bool replaced;
  } cases[] = {
      {"missing: made owner-only and used", [](const fs::path&, const fs::path&) {}, false},
      {"anyone may write to it",
       [](const fs::path&, const fs::path& u) { fs::create_directory(u), ::chmod(u.c_str(), 0777); }, true},
      {"a link planted to another folder",
       [this](const fs::path&, const fs::path& u) {
         fs::create_directories(root_ / "planted");
         fs::create_directory_symlink(root_ / "planted", u);
       },
       true},
      {"another user's folder",
       [](const fs::path&, const fs::path& u) {
         fs::create_directory(u);
         ::chmod(u.c_str(), 0700);
         if (::geteuid() == 0) (void)::chown(u.c_str(), 65534, 65534);
       },
       root},
      {"UsersFiles of another user that anyone may write, without the sticky bit",
       [](const fs::path& f, const fs::path&) {
         ::chmod(f.c_str(), 0777);
         if (::geteuid() == 0) (void)::chown(f.c_str(), 65534, 65534);
       },
       root},
      {"the same with the sticky bit, as /tmp has it",
       [](const fs::path& f, const fs::path&) {
         ::chmod(f.c_str(), 01777);
         if (::geteuid() == 0) (void)::chown(f.c_str(), 65534, 65534);
       },
       false},
      {"UsersFiles of this user that anyone may write, without the sticky bit",
       [](const fs::path& f, const fs::path&) { ::chmod(f.c_str(), 0777); }, true},
      {"UsersFiles of this user that its group may write",
       [](const fs::path& f, const fs::path&) { ::chmod(f.c_str(), 0775); }, false},
      {"UsersFiles a link to a folder elsewhere",
       [this](const fs::path& f, const fs::path&) {
         fs::remove_all(f);
         fs::create_directories(root_ / "planted");
         fs::create_directory_symlink(root_ / "planted", f);
       },
       true},
      {"UsersFiles a file: the per-user folder cannot be made",
       [](const fs::path& f, const fs::path&) {
         fs::remove_all(f);
         std::ofstream(f) << "not a folder";
       },
       true},
  };
  for (const auto& c : cases) {
    const fs::path program = root_ / "program";
    fs::remove_all(program);
    fs::remove_all(root_ / "planted");
    fs::create_directories(program / "UsersFiles");
    const fs::path usual = program / "UsersFiles" / "pc_taro";
    c.prepare(program / "UsersFiles", usual);
    Folders folders(program, MachineIdentity{"pc", "taro"});
    // Nothing has been chosen yet, so there is no notice until the first userFilePath call.
    EXPECT_EQ(folders.userFolderNotice(), "") << c.name << ": nothing asked for yet";
    const fs::path settings = folders.userFilePath("Velmora.Ini");
    const fs::path temp = folders.userFilePath("Temp/");
    std::ofstream(settings) << "x";
    // A copy made after the choice keeps the folder already chosen.
    const Folders copy = folders;
    EXPECT_EQ(copy.userFolder(), folders.userFolder()) << c.name;
    if (c.replaced) {
      EXPECT_EQ(folders.userFolder(), root_ / "runtime" / "velmora-user-files" / "pc_taro") << c.name;
      // The notice names the refused usual path.
      EXPECT_NE(folders.userFolderNotice().find(usual.string() + " は使えません"), std::string::npos)
          << c.name << ": " << folders.userFolderNotice();
      // Neither the settings file nor the per-user folder may land in the planted target.
      EXPECT_FALSE(fs::exists(root_ / "planted" / "Velmora.Ini")) << c.name;
      EXPECT_FALSE(fs::exists(root_ / "planted" / "pc_taro")) << c.name << ": a link was followed";
    } else {
      EXPECT_EQ(folders.userFolder(), usual) << c.name;
      EXPECT_EQ(folders.userFolderNotice(), "") << c.name;
    }
    EXPECT_EQ(settings.parent_path(), folders.userFolder()) << c.name;
    // Whichever folder was picked, it and its Temp folder pass the private-folder check.
    EXPECT_EQ(velmora::PrivateFolderProblem(folders.userFolder()), "") << c.name;
    EXPECT_EQ(velmora::PrivateFolderProblem(temp.parent_path()), "") << c.name;
  }
}

TEST_F(FoldersTest, AProgramFolderTheUserCannotWriteLeadsToThePrivateFolder) {
  // Root writes everywhere, so the folder that cannot be made lies below a
  // file: the same refusal a read-only share gives.
  const RuntimeFolderFor runtime(root_ / "runtime");
  // Putting the program folder below a plain file makes it impossible to create even for root.
  std::ofstream(root_ / "plain") << "a file, not a folder";
  Folders folders(root_ / "plain" / "Velmora", MachineIdentity{"pc", "taro"});
  const fs::path settings = folders.userFilePath("Velmora.Ini");
  EXPECT_EQ(settings, root_ / "runtime" / "velmora-user-files" / "pc_taro" / "Velmora.Ini");
  EXPECT_NE(folders.userFolderNotice().find("を作れません"), std::string::npos) << folders.userFolderNotice();
  // Temp response files follow settings into the fallback, and their folder is created private.
  const fs::path temp = folders.tempResponseFile(5);
  EXPECT_TRUE(fs::is_directory(temp.parent_path()));
  EXPECT_EQ(velmora::PrivateFolderProblem(temp.parent_path()), "");
}

// A relative folder is resolved against the current folder and normalised: "VR/" and "VR/../VR"
// both give root_/VR, and "." gives root_ itself.
TEST_F(FoldersTest, ARelativeProgramFolderIsMadeAbsoluteOnce) {
  const fs::path before = fs::current_path();
  fs::create_directories(root_ / "VR");
  fs::current_path(root_);
  const struct {
    const char* given;
    fs::path expected;
  } cases[] = {
      {"VR", root_ / "VR"}, {"./VR", root_ / "VR"}, {"VR/", root_ / "VR"},
      {".", root_},         {"./", root_},          {"VR/../VR", root_ / "VR"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(velmora::AbsoluteFolder(c.given), c.expected) << c.given;
    Folders folders(c.given, MachineIdentity{"pc", "taro"});
    EXPECT_EQ(folders.programFolder(), c.expected) << c.given;
    EXPECT_TRUE(folders.userFilePath("Temp/").is_absolute()) << c.given;
  }
  // Decided where it is read: a later change of the current folder does not
  // move it.
  Folders folders("VR", MachineIdentity{"pc", "taro"});
  // Folders resolved its path when it was built, so restoring the old current folder leaves the
  // database path under root_/VR; an empty folder stays empty.
  fs::current_path(before);
  EXPECT_EQ(folders.databasePath(), root_ / "VR" / "DataBase" / "GeoCoder.Sqlite");
  EXPECT_EQ(velmora::AbsoluteFolder(""), fs::path());
}

TEST_F(FoldersTest, AFolderBelowThePerUserFolderThatIsALinkIsNotWrittenThrough) {
  Folders folders(root_, MachineIdentity{"pc", "taro"});
  fs::create_directories(root_ / "elsewhere");
  fs::create_directory_symlink(root_ / "elsewhere", folders.userFolder() / "Temp");
  // A Temp link inside the per-user folder makes the call throw instead of writing through the
  // link.
  EXPECT_THROW(folders.userFilePath("Temp/Geoin.dat"), std::runtime_error);
}

TEST(ExclusiveTempFolder, EachRunGetsItsOwnPrivateFolderWhoseFilesAreNew) {
  const fs::path parent = fs::temp_directory_path() / ("velmora_run_" + std::to_string(::getpid()));
  fs::create_directories(parent);
  ::chmod(parent.c_str(), 0700);
  fs::path first;
  {
    velmora::ExclusiveTempFolder a(parent, "geoid-");
    velmora::ExclusiveTempFolder b(parent, "geoid-");
    first = a.path();
    EXPECT_NE(a.path(), b.path());
    EXPECT_EQ(a.path().filename().string().rfind("geoid-", 0), 0u);
    EXPECT_EQ(velmora::PrivateFolderProblem(a.path()), "");
    velmora::WriteNewFile(a.path() / "Geoin.dat", "records");
    // A second write, or one through a planted link, never opens what is there.
    EXPECT_THROW(velmora::WriteNewFile(a.path() / "Geoin.dat", "again"), std::runtime_error);
    std::ofstream(parent / "victim") << "kept";
    fs::create_symlink(parent / "victim", b.path() / "Geoout.dat");
    EXPECT_THROW(velmora::WriteNewFile(b.path() / "Geoout.dat", "answer"), std::runtime_error);
    std::ifstream victim(parent / "victim");
    std::string text;
    victim >> text;
    EXPECT_EQ(text, "kept");
  }
  // Destroying the folder object removes the folder together with the file written into it.
  EXPECT_FALSE(fs::exists(first));
  // A parent that others may write is not private.
  ::chmod(parent.c_str(), 0777);
  EXPECT_NE(velmora::PrivateFolderProblem(parent), "");
  fs::remove_all(parent);
}

}  // namespace
