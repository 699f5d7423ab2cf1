#include <gtest/gtest.h>

#include <fstream>

#include "store/sqlite_connection.h"
#include "store/tky2jgd_par_import.h"
#include "support/program_folder_fixture.h"

namespace velmora::store {
namespace {

class ParImportTest : public testsupport::ProgramFolderTest {};

TEST_F(ParImportTest, ImportsTheGsiSubsetFile) {
  const std::filesystem::path par =
      std::filesystem::path(VELMORA_SHARED_DIR) /
      "data/tky2jgd/TKY2JGD_v2.1.2_reconstructed_subset_5339_5340_5439_5440.par";
  if (!std::filesystem::exists(par)) GTEST_SKIP() << "shared reference data not found: " << par;
  SqliteConnection db((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadWrite);
  const ParImportResult result = ImportTky2JgdPar(db, par);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.rowsImported, 20403);  // two header lines
  EXPECT_EQ(result.linesRejected, 0);
  SqliteStatement row = db.prepare("SELECT db, dl FROM TKY2JGDPara WHERE MeshCode = '53394600'");
  ASSERT_TRUE(row.step());
  EXPECT_DOUBLE_EQ(row.real(0), 11.65709);
  EXPECT_DOUBLE_EQ(row.real(1), -11.63389);
}

TEST_F(ParImportTest, BadFilesLeaveTheTableAsItWas) {
  SqliteConnection db((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadWrite);
  db.execute("INSERT INTO TKY2JGDPara VALUES ('12345678', 1.0, 2.0)");
  const std::filesystem::path headerOnly = folder_ / "header.par";
  std::ofstream(headerOnly) << "JGD2000-TokyoDatum Ver.2.1.2\r\nMeshCode   dB(sec)   dL(sec)\r\n";
  EXPECT_FALSE(ImportTky2JgdPar(db, headerOnly).ok);
  EXPECT_FALSE(ImportTky2JgdPar(db, folder_ / "missing.par").ok);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TKY2JGDPara"), 1);

  const std::filesystem::path mixed = folder_ / "mixed.par";
  std::ofstream(mixed)
      << "header\r\n53393599  11.65924 -11.62877\r\n5339x599  1 2\r\n53394599  11.62572 -11.64034\r\n";
  const ParImportResult result = ImportTky2JgdPar(db, mixed);
  EXPECT_TRUE(result.ok);
  EXPECT_EQ(result.rowsImported, 2);
  EXPECT_EQ(result.firstRejectedLine, 3);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TKY2JGDPara"), 2);
}

}  // namespace
}  // namespace velmora::store
