// Portable folder or system install, and the user's program folder of a
// system install: made once from the shipped database, renewed when a newer
// package ships other reference tables, refused clearly when it cannot be
// made.

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <random>

#include "common/program_install.h"
#include "services/program_location.h"
#include "store/sqlite_connection.h"
#include "support/program_folder_fixture.h"

namespace velmora::services {
namespace {
namespace fs = std::filesystem;

std::int64_t Count(const fs::path& database, const std::string& table) {
  store::SqliteConnection db(database.string(), store::OpenMode::ReadOnly);
  return db.scalar("SELECT count(*) FROM " + table);
}

void Execute(const fs::path& database, const std::string& sql) {
  store::SqliteConnection db(database.string(), store::OpenMode::ReadWrite);
  db.execute(sql);
}

class ProgramLocationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::temp_directory_path() / ("velmora_install_" + std::to_string(std::random_device{}()));
    // A system install below root_/usr, laid out as the package does.
    const fs::path shared = root_ / "usr" / "share" / "velmora";
    fs::create_directories(root_ / "usr" / "bin");
    fs::create_directories(root_ / "usr" / "lib" / "velmora" / "bin");
    fs::create_directories(shared / "Html");
    fs::create_directories(shared / "DemoData");
    const fs::path portable = testsupport::MakeProgramFolder("install");
    fs::rename(portable / "DataBase", shared / "DataBase");
    fs::remove_all(portable);
    ::setenv("XDG_DATA_HOME", (root_ / "data").c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("XDG_DATA_HOME");
    std::error_code ec;
    fs::permissions(root_ / "data", fs::perms::owner_all, ec);
    fs::remove_all(root_, ec);
  }
  fs::path systemBin() const { return root_ / "usr" / "bin"; }
  fs::path shippedDatabase() const {
    return root_ / "usr" / "share" / "velmora" / "DataBase" / "GeoCoder.Sqlite";
  }
  fs::path userDatabase() const { return root_ / "data" / "velmora" / "DataBase" / "GeoCoder.Sqlite"; }

  fs::path root_;
};

TEST_F(ProgramLocationTest, PortableFolderIsTheExecutablesOwnAndTouchesNoDataHome) {
  const fs::path portable = testsupport::MakeProgramFolder("portable");
  for (const fs::path& exeFolder : {portable, systemBin() / ".." / ".." / "elsewhere"}) {
    const ProgramInstall install = PrepareProgramInstall(exeFolder);
    EXPECT_EQ(install.kind, InstallKind::Portable);
    EXPECT_EQ(install.programFolder, exeFolder);
  }
  // A portable folder named "bin" with its own database stays portable.
  fs::create_directories(root_ / "portable");
  fs::rename(portable, root_ / "portable" / "bin");
  EXPECT_EQ(PrepareProgramInstall(root_ / "portable" / "bin").kind, InstallKind::Portable);
  EXPECT_FALSE(fs::exists(root_ / "data"));
}

TEST_F(ProgramLocationTest, SystemInstallMakesTheUsersFolderOnceFromTheShippedDatabase) {
  Execute(shippedDatabase(),
          "INSERT INTO RevGeoMetriHistory (Service, Lat, Lon, PlaceName) VALUES ('gsi', '35', '139', 'x');"
          "INSERT INTO AddReplacement DEFAULT VALUES;");
  const ProgramInstall install = PrepareProgramInstall(systemBin());
  EXPECT_EQ(install.kind, InstallKind::System);
  EXPECT_EQ(install.programFolder, root_ / "data" / "velmora");
  ASSERT_TRUE(fs::is_regular_file(userDatabase()));
  EXPECT_EQ(Count(userDatabase(), "RevGeoMetriHistory"), 0);
  EXPECT_EQ(Count(userDatabase(), "AddReplacement"), 0);
  EXPECT_EQ(Count(userDatabase(), "Zahyoukei"), 19);
  EXPECT_EQ(fs::read_symlink(install.programFolder / "Html"), root_ / "usr" / "share" / "velmora" / "Html");
  EXPECT_EQ(fs::read_symlink(install.programFolder / "bin"), root_ / "usr" / "lib" / "velmora" / "bin");
  EXPECT_TRUE(
      fs::is_regular_file(install.programFolder / "DataBase" / "SQL" / "Insert_RevGeoMetriHistory.sql"));
  EXPECT_TRUE(fs::is_directory(install.programFolder / "Prg"));
  EXPECT_EQ(fs::status(install.programFolder).permissions() & fs::perms::all, fs::perms::owner_all);

  // The second start keeps what the user gathered.
  Execute(
      userDatabase(),
      "INSERT INTO RevGeoMetriHistory (Service, Lat, Lon, PlaceName) VALUES ('gsi', '35', '139', 'mine')");
  (void)PrepareProgramInstall(systemBin());
  EXPECT_EQ(Count(userDatabase(), "RevGeoMetriHistory"), 1);
}

TEST_F(ProgramLocationTest, NewerReferenceTablesReachTheUsersDatabaseWithoutTouchingItsHistory) {
  (void)PrepareProgramInstall(systemBin());
  Execute(userDatabase(),
          "INSERT INTO RevGeoMetriHistory (Service, Lat, Lon, PlaceName) VALUES ('gsi', '35', '139', 'mine');"
          "INSERT INTO AddReplacement DEFAULT VALUES;"
          "DELETE FROM Zahyoukei WHERE KeiNo <> '1';");
  // The newer package: a corrected system table, municipalities and a new table.
  Execute(shippedDatabase(),
          "UPDATE Zahyoukei SET Hani = 'renewed' WHERE KeiNo = '1';"
          "INSERT INTO Muni VALUES ('011002', '北海道', '札幌市');"
          "CREATE TABLE NewReference (Name TEXT); CREATE INDEX NewReference_Name ON NewReference (Name);");
  fs::last_write_time(shippedDatabase(), fs::last_write_time(shippedDatabase()) + std::chrono::hours(1));
  (void)PrepareProgramInstall(systemBin());
  EXPECT_EQ(Count(userDatabase(), "RevGeoMetriHistory"), 1);
  EXPECT_EQ(Count(userDatabase(), "AddReplacement"), 1);
  EXPECT_EQ(Count(userDatabase(), "Zahyoukei"), 19);
  EXPECT_EQ(Count(userDatabase(), "Zahyoukei WHERE Hani = 'renewed'"), 1);
  EXPECT_EQ(Count(userDatabase(), "Muni"), 1);
  EXPECT_EQ(Count(userDatabase(), "NewReference"), 0);
  EXPECT_EQ(Count(userDatabase(), "sqlite_master WHERE name = 'NewReference_Name'"), 1);
}

TEST_F(ProgramLocationTest, UnusableDataHomeIsToldWithItsFolder) {
  std::ofstream(root_ / "data") << "a file, not a folder";
  try {
    (void)PrepareProgramInstall(systemBin());
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    const std::string message = e.what();
    EXPECT_NE(message.find((root_ / "data" / "velmora").string()), std::string::npos) << message;
    EXPECT_NE(message.find("XDG_DATA_HOME"), std::string::npos) << message;
  }
  if (::geteuid() == 0) return;  // root writes anywhere
  fs::remove(root_ / "data");
  fs::create_directories(root_ / "data");
  fs::permissions(root_ / "data", fs::perms::owner_read | fs::perms::owner_exec);
  EXPECT_THROW((void)PrepareProgramInstall(systemBin()), std::runtime_error);
}

}  // namespace
}  // namespace velmora::services
