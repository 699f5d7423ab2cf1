/*
 * Checks ImportTky2JgdPar, which loads a parameter file into the TKY2JGDPara table; each line of
 * the file after the header holds a mesh code and two numbers. One test imports a shared reference
 * subset in full. Another shows that each bad file is refused as a whole, leaves the earlier rows
 * in place and names the first line at fault. A third shows that LF or CR LF endings, tabs and
 * blank lines at the end are all accepted. Each test opens GeoCoder.Sqlite inside the program
 * folder that ProgramFolderTest makes for it.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <string>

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
  // The test is skipped rather than failed when the shared data folder does not hold the file.
  if (!std::filesystem::exists(par)) GTEST_SKIP() << "shared reference data not found: " << par;
  SqliteConnection db((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadWrite);
  const ParImportResult result = ImportTky2JgdPar(db, par);
  ASSERT_TRUE(result.ok) << result.error;
  EXPECT_EQ(result.rowsImported, 20403);  // two header lines
  EXPECT_EQ(result.linesRejected, 0);
  // Looking up one mesh code shows that both numbers of a line landed in the db and dl columns of
  // its row.
  SqliteStatement row = db.prepare("SELECT db, dl FROM TKY2JGDPara WHERE MeshCode = '53394600'");
  ASSERT_TRUE(row.step());
  EXPECT_DOUBLE_EQ(row.real(0), 11.65709);
  EXPECT_DOUBLE_EQ(row.real(1), -11.63389);
}

// Each file is the smallest that shows one way an import could replace the
// table with less than the file holds; every one leaves the old rows.
TEST_F(ParImportTest, BadFilesLeaveTheTableAsItWasAndNameTheFirstBadLine) {
  SqliteConnection db((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadWrite);
  // The one row inserted here is the baseline; every bad import must leave the count at exactly 1,
  // neither cleared nor added to.
  db.execute("INSERT INTO TKY2JGDPara VALUES ('12345678', 1.0, 2.0)");
  const std::string header = "JGD2000-TokyoDatum Ver.2.1.2\r\nMeshCode   dB(sec)   dL(sec)\r\n";
  const std::string p1 = "53393599  11.65924 -11.62877\r\n";
  const std::string p2 = "53394599  11.62572 -11.64034\r\n";
  const struct {
    const char* name;
    std::string content;
    std::int64_t badLine;  // 0: refused without a line (no points)
    const char* why;
  } cases[] = {
      {"header only", header, 0, "no grid points"},
      {"cut short: last line without its break", header + p1 + "53394599  11.62", 4, "cut short"},
      {"a bad mesh code", header + p1 + "5339x599  1 2\r\n" + p2, 4, "mesh code"},
      {"second-level digit 8", header + p1 + "53394899  1 2\r\n", 4, "mesh code"},
      {"a third number", header + p1 + "53394599  1 2 3\r\n", 4, "two numbers"},
      {"not finite", header + p1 + "53394599  nan 2\r\n", 4, "out of range"},
      {"not finite in the second column", header + p1 + "53394599  1 NaN\r\n", 4, "out of range"},
      {"infinite", header + p1 + "53394599  1 inf\r\n", 4, "out of range"},
      {"minus infinite in the first column", header + p1 + "53394599  -inf 2\r\n", 4, "out of range"},
      {"out of range", header + p1 + "53394599  1 1e6\r\n", 4, "out of range"},
      {"out of range in the first column", header + p1 + "53394599  1e308 2\r\n", 4, "out of range"},
      // Bad points right after the header, before any good one, are not
      // taken for header lines (the table became the one good line).
      {"bad points before the first good one",
       header + "53393599  nan  inf\r\n53393600 -inf NaN\r\n53393601 1e308 -1e308\r\n53393602 11.5 -11.6\r\n",
       3, "not a finite number"},
      {"a bad second column before the first good point", header + "53393599  1 nan\r\n" + p2, 3,
       "not a finite number"},
      {"a repeated mesh code", header + p1 + p2 + p1, 5, "repeated"},
      {"a blank line between points", header + p1 + "\r\n" + p2, 4, "blank line"},
      {"an overlong line", header + p1 + std::string(300, ' ') + "\r\n", 4, "longer than"},
      {"a stray carriage return", header + p1 + "53394599  1\r2\r\n", 4, "carriage return"},
      {"text after the points", header + p1 + "end of data\r\n", 4, "mesh code"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = folder_ / "bad.par";
    // Binary mode writes CR LF exactly as given, and trunc makes each case replace the file left
    // by the one before.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    const ParImportResult result = ImportTky2JgdPar(db, file);
    EXPECT_FALSE(result.ok) << c.name;
    EXPECT_EQ(result.firstRejectedLine, c.badLine) << c.name;
    // The error text must contain the reason word listed with the case.
    EXPECT_NE(result.error.find(c.why), std::string::npos) << c.name << ": " << result.error;
    if (c.badLine > 0) {
      // When a line is known, the error also names it as "line N:".
      EXPECT_NE(result.error.find("line " + std::to_string(c.badLine) + ":"), std::string::npos)
          << c.name << ": " << result.error;
    }
    EXPECT_EQ(db.scalar("SELECT count(*) FROM TKY2JGDPara"), 1) << c.name;
  }
  // A missing file is also refused, and it leaves the baseline row in place.
  EXPECT_FALSE(ImportTky2JgdPar(db, folder_ / "missing.par").ok);
  EXPECT_EQ(db.scalar("SELECT count(*) FROM TKY2JGDPara"), 1);
}

// The first line is any text and is taken as a header; tabs separate the columns as well as
// spaces, and a blank line is accepted at the end, though not between points.
TEST_F(ParImportTest, AcceptsLfOrCrLfAndBlankLinesAtTheEnd) {
  SqliteConnection db((folder_ / "DataBase/GeoCoder.Sqlite").string(), OpenMode::ReadWrite);
  const struct {
    const char* name;
    std::string content;
  } cases[] = {
      {"CR LF", "header\r\n53393599  11.65924 -11.62877\r\n53394599  11.62572 -11.64034\r\n"},
      {"LF with tabs", "header\n53393599\t11.65924\t-11.62877\n53394599 11.62572 -11.64034\n\n"},
  };
  for (const auto& c : cases) {
    const std::filesystem::path file = folder_ / "ok.par";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << c.content;
    const ParImportResult result = ImportTky2JgdPar(db, file);
    ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
    EXPECT_EQ(result.rowsImported, 2) << c.name;
    SqliteStatement row = db.prepare("SELECT db, dl FROM TKY2JGDPara WHERE MeshCode = '53394599'");
    ASSERT_TRUE(row.step()) << c.name;
    EXPECT_DOUBLE_EQ(row.real(0), 11.62572) << c.name;
    EXPECT_DOUBLE_EQ(row.real(1), -11.64034) << c.name;
    // The count is still 2 after the second case, so each import replaces the table's rows rather
    // than adding to them.
    EXPECT_EQ(db.scalar("SELECT count(*) FROM TKY2JGDPara"), 2) << c.name;
  }
}

}  // namespace
}  // namespace velmora::store
