#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "common/folders.h"

namespace fs = std::filesystem;
using velmora::Folders;
using velmora::MachineIdentity;

namespace {

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora_folders_" + std::to_string(::getpid()) + "_" +
                                         ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(root_);
    fs::create_directories(root_);
  }
  void TearDown() override { fs::remove_all(root_); }
  fs::path root_;
};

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
  const fs::path user = folders.userFilePath("");
  EXPECT_EQ(user, root_ / "UsersFiles" / "pc_taro");
  ASSERT_TRUE(fs::is_directory(user));
  struct stat st {};
  ASSERT_EQ(::stat(user.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);

  const fs::path temp = folders.userFilePath("Temp/GeodSolveInput.txt");
  EXPECT_EQ(temp, user / "Temp" / "GeodSolveInput.txt");
  EXPECT_TRUE(fs::is_directory(user / "Temp"));
  EXPECT_FALSE(fs::exists(temp));
}

TEST_F(FoldersTest, UserFilePathRefusesNamesThatLeaveTheFolder) {
  Folders folders(root_, MachineIdentity{"pc", "taro"});
  EXPECT_THROW(folders.userFilePath("../other/Velmora.Ini"), std::invalid_argument);
  EXPECT_THROW(folders.userFilePath("/etc/passwd"), std::invalid_argument);
}

TEST_F(FoldersTest, TempResponseFileNamesTheMillisecondsSinceMidnight) {
  Folders folders(root_, MachineIdentity{"pc", "taro"});
  EXPECT_EQ(folders.tempResponseFile(0), root_ / "UsersFiles/pc_taro/Temp/pc_taro_0.txt");
  EXPECT_EQ(folders.tempResponseFile(86399999), root_ / "UsersFiles/pc_taro/Temp/pc_taro_86399999.txt");
  EXPECT_EQ(folders.databasePath(), root_ / "DataBase/GeoCoder.Sqlite");
}

TEST_F(FoldersTest, TwoUsersKeepSeparateFolders) {
  Folders a(root_, MachineIdentity{"pc", "taro"});
  Folders b(root_, MachineIdentity{"pc", "hanako"});
  EXPECT_NE(a.userFilePath("Velmora.Ini"), b.userFilePath("Velmora.Ini"));
}

TEST_F(FoldersTest, FindFileNoCaseMatchesAnyLetterCase) {
  std::ofstream(root_ / "usedfilelist.json") << "[]";
  auto found = velmora::FindFileNoCase(root_, "UsedFileLIst.Json");
  ASSERT_TRUE(found.has_value());
  EXPECT_EQ(found->filename(), "usedfilelist.json");
  EXPECT_FALSE(velmora::FindFileNoCase(root_, "missing.json").has_value());
}

}  // namespace
