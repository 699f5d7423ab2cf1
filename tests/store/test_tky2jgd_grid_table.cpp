// The parameter grid as the database keeps it: read from TKY2JGDPara, it
// converts as the published GSI TKY2JGD results say; a table that cannot be
// read is reported, and tried again at the next use.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "coords/tky2jgd_grid.h"
#include "store/sqlite_connection.h"
#include "store/tky2jgd_grid_table.h"
#include "store/tky2jgd_par_import.h"

namespace velmora::store {
namespace {

namespace fs = std::filesystem;

const fs::path kShared(VELMORA_SHARED_DIR);
const fs::path kSubset = kShared / "data/tky2jgd/TKY2JGD_v2.1.2_reconstructed_subset_5339_5340_5439_5440.par";

// The subset grid, read through the database table as the program reads it.
const Tky2JgdGrid& SubsetGrid() {
  static const Tky2JgdGrid grid = [] {
    store::SqliteConnection db(":memory:", store::OpenMode::ReadWriteCreate);
    db.execute("CREATE TABLE TKY2JGDPara (MeshCode NVARCHAR(8), db FLOAT, dl FLOAT)");
    const store::ParImportResult imported = store::ImportTky2JgdPar(db, kSubset);
    EXPECT_TRUE(imported.ok) << imported.error;
    StoreResult<Tky2JgdGrid> loaded = LoadTky2JgdGrid(db);
    EXPECT_TRUE(loaded.ok()) << loaded.error;
    return std::move(loaded.value);
  }();
  return grid;
}

struct Expected {
  std::string name;
  long double tokyoLat, tokyoLon, jgdLat, jgdLon;
};

std::vector<Expected> PublishedPoints() {
  std::vector<Expected> points;
  std::ifstream in(kShared / "data/expected/tky2jgd_points.csv");
  std::string line;
  std::getline(in, line);
  while (std::getline(in, line)) {
    std::vector<std::string> f;
    std::stringstream s(line);
    for (std::string field; std::getline(s, field, ',');) f.push_back(field);
    if (f.size() < 7) continue;
    points.push_back({f[0], std::stold(f[1]), std::stold(f[2]), std::stold(f[5]), std::stold(f[6])});
  }
  return points;
}

class Tky2JgdGridTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (!fs::exists(kSubset)) GTEST_SKIP() << "shared reference data not found: " << kSubset;
  }
};

TEST_F(Tky2JgdGridTest, TokyoToJgdMatchesThePublishedGsiResults) {
  const std::vector<Expected> points = PublishedPoints();
  ASSERT_GE(points.size(), 4u);
  ASSERT_EQ(SubsetGrid().size(), 20403u);
  for (const Expected& p : points) {
    const LatLon jgd = SubsetGrid().convert(DatumDirection::TokyoToJgd, {p.tokyoLat, p.tokyoLon});
    // Published to 0.00001″ (the degree columns carry 1e-12°).
    EXPECT_NEAR(jgd.latitude, p.jgdLat, 0.00001L / 3600 + 1e-11) << p.name;
    EXPECT_NEAR(jgd.longitude, p.jgdLon, 0.00001L / 3600 + 1e-11) << p.name;
  }
}

TEST_F(Tky2JgdGridTest, JgdToTokyoInvertsTheForwardConversion) {
  for (const Expected& p : PublishedPoints()) {
    const LatLon tokyo = SubsetGrid().convert(DatumDirection::JgdToTokyo, {p.jgdLat, p.jgdLon});
    // Two fixed-point steps leave well under 1e-4″.
    EXPECT_NEAR(tokyo.latitude, p.tokyoLat, 0.0001L / 3600) << p.name;
    EXPECT_NEAR(tokyo.longitude, p.tokyoLon, 0.0001L / 3600) << p.name;
  }
}

TEST_F(Tky2JgdGridTest, EstimatesInTheNeighbourCellUseThatCellsCorners) {
  // A JGD2000 point just north of a cell's south edge: the first estimate
  // (12″ south) lies in the cell below. Its corners must be those of the
  // cell below, so the result equals the exact inverse of the forward shift.
  const long double lat = 35 + 40.0L / 60 + 1.0L / 3600;
  const long double lon = 139.75L + 0.002L;
  const LatLon tokyo = SubsetGrid().convert(DatumDirection::JgdToTokyo, {lat, lon});
  const LatLon forward = SubsetGrid().convert(DatumDirection::TokyoToJgd, {tokyo.latitude, tokyo.longitude});
  EXPECT_NEAR(forward.latitude, lat, 1e-4L / 3600);
  EXPECT_NEAR(forward.longitude, lon, 1e-4L / 3600);
}

TEST_F(Tky2JgdGridTest, MissingCornersGiveTheNoValueMarker) {
  struct Case {
    const char* name;
    long double lat, lon;
  };
  const Case cases[] = {
      {"outside the subset (Osaka)", 34.69, 135.50},
      {"outside the mesh area", 10, 139},
      {"north edge of the subset: no northern neighbours", 36 + 40.0L / 60 - 1.0L / 240, 140.5},
  };
  for (const DatumDirection d : {DatumDirection::TokyoToJgd, DatumDirection::JgdToTokyo})
    for (const Case& c : cases) {
      const LatLon r = SubsetGrid().convert(d, {c.lat, c.lon});
      EXPECT_EQ(r.latitude, kTky2JgdNoValue) << c.name;
      EXPECT_EQ(r.longitude, kTky2JgdNoValue) << c.name;
    }
}

TEST_F(Tky2JgdGridTest, TheLogListsCornersFractionsShiftAndResult) {
  std::vector<std::string> lines;
  const LatLon r = SubsetGrid().convert(DatumDirection::TokyoToJgd, {35 + 40.0L / 60, 139.75L},
                                        [&](std::string_view line) { lines.emplace_back(line); });
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "緯度:35.6666666666667, 経度:139.75");
  EXPECT_EQ(lines[1], "53394600: 11.65709, -11.63389");
  EXPECT_EQ(lines[5], "0, 0");
  EXPECT_EQ(lines[6], "11.65709, -11.63389");
  EXPECT_NEAR(r.latitude, 35 + 40.0L / 60 + 11.65709L / 3600, 1e-12);
}

TEST(Tky2JgdGridCodes, AddRejectsCodesThatNameNoCell) {
  Tky2JgdGrid grid;
  EXPECT_TRUE(grid.add("53394600", 1, 2));
  EXPECT_FALSE(grid.add("5339460", 1, 2));
  EXPECT_FALSE(grid.add("53398600", 1, 2));  // second-mesh digit 8
  EXPECT_FALSE(grid.add("5339460a", 1, 2));
  EXPECT_EQ(grid.size(), 1u);
}

// No table: the reason comes back (never an empty grid), and the cache reads
// the table again at its next use, so a table made meanwhile is found.
TEST(Tky2JgdGridTable, AMissingTableIsReportedAndReadAgainLater) {
  SqliteConnection db(":memory:", OpenMode::ReadWriteCreate);
  const StoreResult<Tky2JgdGrid> direct = LoadTky2JgdGrid(db);
  EXPECT_FALSE(direct.ok());
  EXPECT_NE(direct.error.find("no such table: TKY2JGDPara"), std::string::npos) << direct.error;

  Tky2JgdGridCache cache(db);
  const StoreResult<const Tky2JgdGrid*> first = cache.grid();
  EXPECT_FALSE(first.ok());
  EXPECT_EQ(first.value, nullptr);
  db.execute(
      "CREATE TABLE TKY2JGDPara (MeshCode NVARCHAR(8), db FLOAT, dl FLOAT);"
      "INSERT INTO TKY2JGDPara VALUES ('53394600', 11.65709, -11.63389), ('bad', 1, 1)");
  const StoreResult<const Tky2JgdGrid*> second = cache.grid();
  ASSERT_TRUE(second.ok()) << second.error;
  EXPECT_EQ(second.value->size(), 1u);
  // Kept for the run until forgotten.
  db.execute("DELETE FROM TKY2JGDPara");
  EXPECT_EQ(cache.grid().value->size(), 1u);
  cache.forget();
  EXPECT_EQ(cache.grid().value->size(), 0u);
}

}  // namespace
}  // namespace velmora::store
