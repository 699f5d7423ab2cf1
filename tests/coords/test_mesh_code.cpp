// Regional mesh codes: every level for worked and published points, cell
// corners, truncation, prefix stability, the covered area and decoding.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/mesh_code.h"
#include "support/expected_table.h"

namespace velmora {
namespace {

// Each row ties a MeshType to its settings number 1 to 9 and to its code for one point. The loop
// checks the code and both directions of the number mapping, so the later tests can cast the
// numbers 1 to 9 straight to MeshType.
TEST(MeshCodeOf, EveryTypeForTheSamplePoint) {
  struct Row {
    MeshType type;
    int number;  // as the settings and the command line number it
    const char* code;
  };
  // The leading eight digits follow from the point. 35.7100183 × 1.5 = 53.57 gives 53, and 139.81
  // − 100 gives 39; the leftover fractions times 8 give 4 and 6, then times 10 give 5 and 4. The
  // half, quarter and eighth codes append one digit per level to "53394654", and the extended
  // codes append pairs.
  const Row rows[] = {
      {MeshType::kStandard, 1, "53394654"},         {MeshType::kStandardGrouped, 2, "5339-46-54"},
      {MeshType::kStandardPaired, 3, "5339-4654"},  {MeshType::kHalf, 4, "533946542"},
      {MeshType::kQuarter, 5, "5339465422"},        {MeshType::kEighth, 6, "53394654223"},
      {MeshType::kExtended100m, 7, "5339465428"},   {MeshType::kExtended10m, 8, "533946542805"},
      {MeshType::kExtended1m, 9, "53394654280528"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MeshCodeOf(row.type, {35.7100183L, 139.8107335L}), row.code) << row.number;
    EXPECT_EQ(MeshTypeOfNumber(row.number), row.type) << row.number;
    EXPECT_EQ(NumberOf(row.type), row.number);
  }
  // Zero, ten and negative numbers map to no type.
  for (int number : {0, 10, -1}) EXPECT_FALSE(MeshTypeOfNumber(number)) << number;
  // The layout overload gives the same three spellings as the kStandard, kStandardGrouped and
  // kStandardPaired types.
  EXPECT_EQ(StandardMeshCodeOf(MeshCodeLayout::Plain, {35.7100183L, 139.8107335L}), "53394654");
  EXPECT_EQ(StandardMeshCodeOf(MeshCodeLayout::Grouped, {35.7100183L, 139.8107335L}), "5339-46-54");
  EXPECT_EQ(StandardMeshCodeOf(MeshCodeLayout::Paired, {35.7100183L, 139.8107335L}), "5339-4654");
}

// Tokyo Tower at every level: the first to third mesh, half, quarter, eighth
// and 100 m codes as published by two mesh libraries; 10 m and 1 m computed.
TEST(MeshCodeOf, PublishedReferencePoints) {
  // A missing shared data directory skips the test rather than failing it. A table that is found
  // but empty fails, so no row goes silently unchecked.
  const auto table = testsupport::ReadExpectedTable("mesh_points.csv");
  if (!table) GTEST_SKIP() << "shared reference data not found at " << VELMORA_SHARED_DIR;
  ASSERT_FALSE(table->empty());
  // The integers are cast to MeshType, which holds only because the first test proves the types
  // are numbered 1 to 9 in this order.
  const std::pair<int, const char*> columns[] = {
      {1, "mesh3"},       {2, "mesh3_layout1"}, {3, "mesh3_layout2"}, {4, "half_500m"}, {5, "quarter_250m"},
      {6, "eighth_125m"}, {7, "ext_100m"},      {8, "ext_10m"},       {9, "ext_1m"},
  };
  for (const testsupport::ExpectedRow& row : *table) {
    const long double lat = std::stold(row.at("lat"));
    const long double lon = std::stold(row.at("lon"));
    for (const auto& [type, column] : columns)
      EXPECT_EQ(MeshCodeOf(static_cast<MeshType>(type), {lat, lon}), row.at(column))
          << row.at("name") << " " << column;
    // The first-mesh and second-mesh columns hold only the leading four and six digits of the
    // standard code.
    EXPECT_EQ(MeshCodeOf(MeshType::kStandard, {lat, lon}).substr(0, 4), row.at("mesh1"));
    EXPECT_EQ(MeshCodeOf(MeshType::kStandard, {lat, lon}).substr(0, 6), row.at("mesh2"));
  }
}

// The corners of 1 m cells (the finest level), as the nearest double and as
// decimal text with 15 significant digits, fall into their own cell at every
// level; a point 1e-9 degree (0.1 mm) short of the corner does not.
TEST(MeshCodeOf, SouthWestCornerBelongsToTheCell) {
  // The fixed seed makes runs repeatable. n counts 1 m cells of 1/120000 degree of latitude from
  // the equator, and m counts cells of 1/80000 degree of longitude from 100° E. The ranges cover
  // 20° to 46° N and 122° to 154° E, without the north and east edges.
  std::mt19937_64 random(7);
  std::uniform_int_distribution<long long> latCells(20LL * 120000, 46LL * 120000 - 1);
  std::uniform_int_distribution<long long> lonCells(22LL * 80000, 54LL * 80000 - 1);
  for (int i = 0; i < 20000; ++i) {
    const long long n = latCells(random), m = lonCells(random);
    // Dividing gives the nearest double to the corner, which may lie a hair below the exact value;
    // the code must still land in cell n.
    const double lat = static_cast<double>(n) / 120000;
    const double lon = 100 + static_cast<double>(m) / 80000;
    const std::string code = MeshCodeOf(MeshType::kExtended1m, {lat, lon});
    ASSERT_EQ(code.size(), 14u);
    // Rebuild the cell counts from the digits.
    const auto digit = [&code](int k) { return code[static_cast<std::size_t>(k)] - '0'; };
    // A first mesh spans 80000 cells on each axis, and each later level divides that by 8, 10, 10,
    // 10 and 10, with latitude on even digits and longitude on odd ones. For "53394654280528":
    // 53×80000 + 4×10000 + 5×1000 + 2×100 + 0×10 + 2 = 4285202, and 39×80000 + 6×10000 + 4×1000 +
    // 8×100 + 5×10 + 8 = 3184858.
    const long long latBack = (digit(0) * 10 + digit(1)) * 80000LL + digit(4) * 10000 + digit(6) * 1000 +
                              digit(8) * 100 + digit(10) * 10 + digit(12);
    const long long lonBack = (digit(2) * 10 + digit(3)) * 80000LL + digit(5) * 10000 + digit(7) * 1000 +
                              digit(9) * 100 + digit(11) * 10 + digit(13);
    ASSERT_EQ(latBack, n) << lat;
    ASSERT_EQ(lonBack, m) << lon;
    // The corner is written with 15 significant digits and parsed back to long double, as typed
    // text would be, and must give the same code.
    const long double latText = *ParseDecimal(FormatGeneral(lat, 15));
    const long double lonText = *ParseDecimal(FormatGeneral(lon, 15));
    ASSERT_EQ(MeshCodeOf(MeshType::kExtended1m, {latText, lonText}), code)
        << FormatGeneral(lat, 15) << " " << FormatGeneral(lon, 15);
    // On a third-mesh corner, a point 1e-9 degree to the south-west must fall in a different third
    // mesh. Elsewhere it would stay inside the same one, so only these corners are checked.
    if (n % 1000 == 0 && m % 1000 == 0) {  // also a third-mesh corner
      const std::string below = MeshCodeOf(MeshType::kStandard, {lat - 1e-9, lon - 1e-9});
      ASSERT_NE(below, code.substr(0, 8));
    }
  }
  // A third-mesh corner decoded from its code encodes back to the code.
  const std::optional<MeshCell> cell = MeshCellOf("53394654");
  ASSERT_TRUE(cell);
  EXPECT_EQ(MeshCodeOf(MeshType::kStandard, {cell->south, cell->west}), "53394654");
  EXPECT_EQ(
      MeshCodeOf(MeshType::kStandard, {static_cast<double>(cell->south), static_cast<double>(cell->west)}),
      "53394654");
  // Just south-west of the corner both third-mesh digits drop by one, 5 to 4 and 4 to 3. The
  // north-east corner already belongs to the next cell, "53394665", because cells include only
  // their south and west edges.
  EXPECT_EQ(MeshCodeOf(MeshType::kStandard, {cell->south - 1e-9L, cell->west - 1e-9L}), "53394643");
  EXPECT_EQ(MeshCodeOf(MeshType::kStandard, {cell->north, cell->east}), "53394665");
}

// Every level truncates, so a coarser code is the leading part of a finer one.
TEST(MeshCodeOf, CodesStableAsPrecisionDrops) {
  // The fixed seed makes runs repeatable; points are drawn uniformly over the covered area.
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> lat(20, 46), lon(122, 154);
  for (int i = 0; i < 20000; ++i) {
    const double a = lat(random), b = lon(random);
    const std::string standard = MeshCodeOf(MeshType::kStandard, {a, b});
    ASSERT_EQ(standard.size(), 8u);
    std::string previous = standard;
    // Types 4, 5 and 6 (half, quarter, eighth) each add exactly one digit from 1 to 4 to the code
    // before.
    for (int type : {4, 5, 6}) {
      const std::string code = MeshCodeOf(static_cast<MeshType>(type), {a, b});
      ASSERT_EQ(code.size(), previous.size() + 1) << type;
      ASSERT_EQ(code.compare(0, previous.size(), previous), 0) << a << " " << b << " " << type;
      ASSERT_TRUE(code.back() >= '1' && code.back() <= '4');
      previous = code;
    }
    previous = standard;
    // The extended types 7, 8 and 9 branch from the eight-digit standard code, not from the eighth
    // code, and each adds two digits.
    for (int type : {7, 8, 9}) {
      const std::string code = MeshCodeOf(static_cast<MeshType>(type), {a, b});
      ASSERT_EQ(code.size(), previous.size() + 2) << type;
      ASSERT_EQ(code.compare(0, previous.size(), previous), 0) << a << " " << b << " " << type;
      previous = code;
    }
    // The decoded cell holds the point.
    const std::optional<MeshCell> cell = MeshCellOf(standard);
    ASSERT_TRUE(cell);
    // South and west are inclusive, with 1e-12 slack for the rounding of the decoded edge; north
    // and east are strict.
    ASSERT_LE(cell->south, a + 1e-12);
    ASSERT_GT(cell->north, a);
    ASSERT_LE(cell->west, b + 1e-12);
    ASSERT_GT(cell->east, b);
  }
}

// The covered area is closed on all four sides. 46° N, 154° E encodes to "69540000" (46 × 1.5 =
// 69, 154 − 100 = 54, all lower digits zero). A point 1e-7 degree beyond any edge, or a NaN, gives
// an empty code.
TEST(MeshCodeOf, CoveredAreaIncludesItsEdges) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Row {
    const char* name;
    long double lat;
    long double lon;
    const char* code;  // standard code, "" when outside
  };
  // 35.3333333 × 1.5 = 52.99999995, just under the first-mesh edge at 53, so the code takes the
  // last row and column, 7 and 9, at the second and third levels.
  const Row rows[] = {
      {"south-west edge", 20, 122, "30220000"},
      {"north-east edge", 46, 154, "69540000"},
      {"south of the area", 19.9999999L, 130, ""},
      {"north of the area", 46.0000001L, 130, ""},
      {"west of the area", 35, 121.9999999L, ""},
      {"east of the area", 35, 154.0000001L, ""},
      {"NaN latitude", nan, 139, ""},
      {"NaN longitude", 35, nan, ""},
      {"just below a first-mesh edge", 35.3333333L, 139.9999999L, "52397799"},
      {"a first-mesh edge", 36, 140, "54400000"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(MeshCodeOf(MeshType::kStandard, {row.lat, row.lon}), row.code) << row.name;
    // Types 2 to 9 are checked only for emptiness, so every type agrees with kStandard on which
    // points are covered.
    for (int type = 2; type <= 9; ++type)
      EXPECT_EQ(MeshCodeOf(static_cast<MeshType>(type), {row.lat, row.lon}).empty(),
                std::string(row.code).empty())
          << row.name;
  }
  // Values outside the enums give an empty code.
  for (int type : {0, 10, -1})
    EXPECT_EQ(MeshCodeOf(static_cast<MeshType>(type), {35.7L, 139.8L}), "") << type;
  for (int layout : {-1, 3})
    EXPECT_EQ(StandardMeshCodeOf(static_cast<MeshCodeLayout>(layout), {35.7L, 139.8L}), "") << layout;
}

// The third mesh of "5339-46-54" spans 1/120 degree (30″) of latitude from 35.708333… = 4285000 /
// 120000, and 1/80 degree (45″) of longitude from 139.8. The centre is the midpoint of the two
// spans.
TEST(MeshCellOf, DecodesTheThirdMeshOfAnyCode) {
  const std::optional<MeshCell> cell = MeshCellOf("5339-46-54");
  ASSERT_TRUE(cell);
  EXPECT_NEAR(static_cast<double>(cell->south), 35.708333333333333, 1e-14);
  EXPECT_NEAR(static_cast<double>(cell->north), 35.716666666666667, 1e-14);
  EXPECT_NEAR(static_cast<double>(cell->west), 139.8, 1e-14);
  EXPECT_NEAR(static_cast<double>(cell->east), 139.8125, 1e-14);
  EXPECT_NEAR(static_cast<double>(cell->centre.latitude), 35.7125, 1e-14);
  EXPECT_NEAR(static_cast<double>(cell->centre.longitude), 139.80625, 1e-14);

  struct Row {
    const char* text;
    bool decodes;
  };
  // Codes of any accepted length, with hyphens, blanks or full-width characters, decode to the
  // same third mesh. A second-mesh digit of 8 or 9 is rejected. So are lengths 7, 13 and 15 and
  // texts with other characters, such as dates and telephone numbers.
  const Row rows[] = {
      {"53394654", true},
      {"5339-4654", true},
      {"5339 46 54", true},
      {"53394654280528", true},
      {"533946542", true},
      {"５３３９－４６５４", true},  // full-width forms
      {"5339465", false},
      {"", false},
      {"5339-46-5x", false},
      {"53398854", false},
      {"53394954", false},
      {"53394854", false},  // no 8 or 9 in the second mesh
      // texts that are no mesh code
      {"mesh:5339/46/54.", false},
      {"2024-01-15 12:00", false},
      {"2024-01-15", false},
      {"03-1234-5678", false},
      {"090-1234-5678", false},
      {"5339465400000", false},  // 13 digits
      {"533946540000000", false},
  };
  for (const Row& row : rows) {
    const std::optional<MeshCell> c = MeshCellOf(row.text);
    EXPECT_EQ(c.has_value(), row.decodes) << row.text;
    // Corners are compared only for texts that should decode, so a wrongly accepted text shows a
    // single failure.
    if (c && row.decodes) {
      EXPECT_EQ(c->south, cell->south) << row.text;
      EXPECT_EQ(c->west, cell->west) << row.text;
    }
  }
}

// Only the cells the encoder writes (20-46° N, 122-154° E, edges included)
// decode; every one of them reads back to the cell it was written for.
TEST(MeshCellOf, OnlyCellsOfTheCoveredAreaDecode) {
  // "29229977" lies south of 20° N, "30210000" west of 122° E, "69550000" east of 154° E and
  // "70540000" north of 46° N.
  const struct {
    const char* text;
    bool decodes;
  } rows[] = {
      {"30220000", true},  {"69540000", true},  // the south-west and the north-east corner
      {"29229977", false}, {"30210000", false}, {"69550000", false}, {"70540000", false}, {"00000000", false},
  };
  for (const auto& row : rows) EXPECT_EQ(MeshCellOf(row.text).has_value(), row.decodes) << row.text;
  // The two outer corners and an inner point must decode to a cell that holds them. North and east
  // get 1e-12 slack for the rounding of the decoded edges.
  for (const auto& [lat, lon] :
       {std::pair{20.0L, 122.0L}, std::pair{46.0L, 154.0L}, std::pair{35.7L, 139.8L}}) {
    const std::optional<MeshCell> cell = MeshCellOf(MeshCodeOf(MeshType::kStandard, {lat, lon}));
    ASSERT_TRUE(cell) << lat << " " << lon;
    EXPECT_TRUE(cell->south <= lat && lat < cell->north + 1e-12L && cell->west <= lon &&
                lon < cell->east + 1e-12L)
        << lat << " " << lon;
  }
}

// The default settings print up to eight decimals without trailing zeros. The south edge
// 35.708333… shows as 35.70833333, and the centre 35.7125 stays as it is.
TEST(MeshCodeToPoints, WritesTheCellInTheDefaultStyle) {
  DisplayFormatSettings settings;  // decimal, 8 decimals, no zero fill
  const std::optional<MeshPointTexts> points = MeshCodeToPoints("5339-46-54", settings);
  ASSERT_TRUE(points);
  EXPECT_EQ(points->centreLatitude, "35.7125");
  EXPECT_EQ(points->centreLongitude, "139.80625");
  EXPECT_EQ(points->southLatitude, "35.70833333");
  EXPECT_EQ(points->westLongitude, "139.8");
  EXPECT_EQ(points->northLatitude, "35.71666667");
  EXPECT_EQ(points->eastLongitude, "139.8125");

  // In kanji sexagesimal, 35.708333… is 35°42′30″ and 139.8 is 139°48′00″, with the seconds padded
  // to two digits and four decimals.
  settings.latLonStyle = LatLonStyle::Sexagesimal;
  settings.sexagesimalStyle = SexagesimalStyle::Kanji;
  const std::optional<MeshPointTexts> kanji = MeshCodeToPoints("53394654", settings);
  ASSERT_TRUE(kanji);
  EXPECT_EQ(kanji->southLatitude, "北緯35度42分30.0000秒");
  EXPECT_EQ(kanji->westLongitude, "東経139度48分00.0000秒");

  // Six digits name only a second mesh, so there is no third-mesh cell to write.
  EXPECT_FALSE(MeshCodeToPoints("533946", settings));
}

}  // namespace
}  // namespace velmora
