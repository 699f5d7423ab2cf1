/*
 * Makes a throw-away program folder for each test. MakeProgramFolder copies the built database
 * file and the two SQL scripts from VELMORA_PROGRAM_DIR into a new folder below the temporary
 * folder. ProgramFolderTest makes one in SetUp, named after the running test, and removes it with
 * everything in it in TearDown. folders() then builds Folders over that folder for any user, and
 * ManualClock returns whatever time the test last stored in `now`.
 */
#pragma once
// A throw-away program folder holding a copy of the generated initial
// database and the two write-back scripts.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <string>

#include "common/folders.h"

namespace velmora::testsupport {

inline std::filesystem::path MakeProgramFolder(const std::string& tag) {
  namespace fs = std::filesystem;
  std::random_device random;
  // The random suffix keeps two runs with the same tag apart, so copy_file, which fails on an
  // existing target, finds the destination free.
  const fs::path folder =
      fs::temp_directory_path() / ("velmora_store_" + tag + "_" + std::to_string(random()));
  // Creates DataBase and DataBase/SQL together, so both copy targets have their parent folders.
  fs::create_directories(folder / "DataBase" / "SQL");
  const fs::path built = fs::path(VELMORA_PROGRAM_DIR) / "DataBase";
  fs::copy_file(built / "GeoCoder.Sqlite", folder / "DataBase" / "GeoCoder.Sqlite");
  for (const char* name : {"Delete_RevGeoMetriHistory.sql", "Insert_RevGeoMetriHistory.sql"})
    fs::copy_file(built / "SQL" / name, folder / "DataBase" / "SQL" / name);
  return folder;
}

/// A clock the test moves by hand.
struct ManualClock {
  std::chrono::system_clock::time_point now =
      std::chrono::system_clock::from_time_t(1767225600);  // 2026-01-01
  std::chrono::system_clock::time_point operator()() const { return now; }
};

class ProgramFolderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    folder_ = MakeProgramFolder(info->name());
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  Folders folders(const std::string& user = "alice") const {
    // The machine name stays fixed, so two Folders made here differ only in their user.
    return Folders(folder_, MachineIdentity{"pc", user});
  }

  std::filesystem::path folder_;
};

}  // namespace velmora::testsupport
