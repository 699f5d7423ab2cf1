// Polygon area, centroid and sides, and the latitude/longitude difference.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "common/display_format_settings.h"
#include "coords/polygon_measure.h"

namespace velmora {
namespace {

// One expected result: the vertices in drawing order, with the side from the last vertex back to
// the first implied. Area is expected as a positive number whichever way the polygon turns; the
// clockwise square also gives 1.
struct PolygonCase {
  const char* name;
  std::vector<PlanePoint> vertices;
  long double area;
  long double centroidX;
  long double centroidY;
  long double perimeter;
};

// Each case is compared after conversion to double with a 1e-9 tolerance. Worked case: the right
// triangle (0,0),(3,0),(0,4) has area 3·4/2 = 6, centroid ((0+3+0)/3, (0+0+4)/3) = (1, 4/3), and
// perimeter 3 + 4 + 5 = 12.
TEST(PolygonMeasure, AreaCentroidAndPerimeter) {
  // Diagonal sides come out as multiples of √2, for example the bow tie's side from (0,0) to
  // (3,3), which is 3√2.
  const long double s2 = std::sqrt(2.0L);
  const PolygonCase cases[] = {
      {"unit square, counter-clockwise", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, 1, 0.5L, 0.5L, 4},
      {"unit square, clockwise", {{0, 0}, {0, 1}, {1, 1}, {1, 0}}, 1, 0.5L, 0.5L, 4},
      {"right triangle", {{0, 0}, {3, 0}, {0, 4}}, 6, 1, 4.0L / 3, 12},
      // Lobes of 0.375 and 3.375 with opposite orientation: net 3, and the
      // centroid of the net signed areas.
      {"bow tie", {{0, 0}, {3, 3}, {3, 0}, {0, 1}}, 3, 2.5L, 4.0L / 3, 3 * s2 + 3 + std::sqrt(10.0L) + 1},
      {"symmetric bow tie", {{0, 0}, {1, 1}, {1, 0}, {0, 1}}, 0, 0, 0, 2 + 2 * s2},
      {"collinear points", {{0, 0}, {1, 1}, {2, 2}}, 0, 0, 0, 4 * s2},
      // A 10 m square in plane rectangular coordinates far from the origin.
      {"far from the origin",
       {{-32171.8482L, -2044.9136L},
        {-32161.8482L, -2044.9136L},
        {-32161.8482L, -2034.9136L},
        {-32171.8482L, -2034.9136L}},
       100,
       -32166.8482L,
       -2039.9136L,
       40},
  };
  // When the net area is 0 (the symmetric bow tie, collinear points), the result is still ok, and
  // the expected centroid is (0,0). Collinear perimeter: √2 + √2 plus the closing 2√2 gives 4√2.
  for (const PolygonCase& c : cases) {
    const PolygonMeasurement m = PolygonMeasure(c.vertices);
    // ASSERT ends the whole test at the first case that is rejected; the name is streamed so the
    // failing case can be identified.
    ASSERT_TRUE(m.ok) << c.name;
    EXPECT_NEAR(static_cast<double>(m.area), static_cast<double>(c.area), 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(m.centroidX), static_cast<double>(c.centroidX), 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(m.centroidY), static_cast<double>(c.centroidY), 1e-9) << c.name;
    EXPECT_NEAR(static_cast<double>(m.perimeter), static_cast<double>(c.perimeter), 1e-9) << c.name;
    // The closing side is counted, so there is one side per vertex.
    ASSERT_EQ(m.sides.size(), c.vertices.size()) << c.name;
  }
}

// Traced: (0,0)→(3,0) is 3, (3,0)→(3,4) is 4, and the closing (3,4)→(0,0) is 5. These are compared
// exactly, so whole-number lengths must come out without rounding.
TEST(PolygonMeasure, SidesInVertexOrderEndingWithTheClosingSide) {
  const std::vector<PlanePoint> triangle{{0, 0}, {3, 0}, {3, 4}};
  const PolygonMeasurement m = PolygonMeasure(triangle);
  ASSERT_TRUE(m.ok);
  ASSERT_EQ(m.sides.size(), 3u);
  EXPECT_EQ(m.sides[0], 3);
  EXPECT_EQ(m.sides[1], 4);
  EXPECT_EQ(m.sides[2], 5);
}

// Fewer than three vertices, or a NaN or infinite coordinate anywhere, must give ok == false with
// no sides filled in.
TEST(PolygonMeasure, TooFewOrNonFiniteVerticesGiveNoResult) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const std::vector<PlanePoint> rows[] = {
      {},
      {{0, 0}},
      {{0, 0}, {1, 1}},
      {{0, 0}, {1, 0}, {nan, 1}},
      {{0, 0}, {1, 0}, {1, std::numeric_limits<long double>::infinity()}},
  };
  for (const auto& vertices : rows) {
    const PolygonMeasurement m = PolygonMeasure(vertices);
    EXPECT_FALSE(m.ok) << vertices.size();
    EXPECT_TRUE(m.sides.empty());
  }
}

// Arguments are the first latitude and longitude texts, then the second pair, and each result is
// the first value minus the second. For example 35.5 − 35.25 = 0.25 and 139.5 − 139.75 = −0.25.
// Decimal texts carry fifteen decimals.
TEST(LatLonDifference, DecimalAndSexagesimalTexts) {
  const DisplayFormatSettings settings;
  const auto decimal =
      LatLonDifferenceTexts("35.5", "139.5", "35.25", "139.75", DifferenceUnit::kDecimal, settings);
  ASSERT_TRUE(decimal);
  EXPECT_EQ(decimal->latitude, "0.250000000000000");
  EXPECT_EQ(decimal->longitude, "-0.250000000000000");

  // 0.25° is 15 minutes. The degrees are padded to three places, and a minus sign goes before the
  // padding.
  const auto dms =
      LatLonDifferenceTexts("35.5", "139.5", "35.25", "139.75", DifferenceUnit::kSexagesimal, settings);
  ASSERT_TRUE(dms);
  EXPECT_EQ(dms->latitude,
            "  0\xEF\xBE\x9F"
            "15'00.000000000000000000\"");
  EXPECT_EQ(dms->longitude,
            "-  0\xEF\xBE\x9F"
            "15'00.000000000000000000\"");

  // Any notation the validity test accepts; first pair minus second.
  const auto mixed = LatLonDifferenceTexts("北緯36度30分00秒", "E 140ﾟ15'00\"", "35", "139",
                                           DifferenceUnit::kSexagesimal, settings);
  // 36°30' − 35 = 1°30' and 140°15' − 139 = 1°15', so the degree-minute-second texts on the first
  // side are read before subtracting.
  ASSERT_TRUE(mixed);
  EXPECT_EQ(mixed->latitude,
            "  1\xEF\xBE\x9F"
            "30'00.000000000000000000\"");
  EXPECT_EQ(mixed->longitude,
            "  1\xEF\xBE\x9F"
            "15'00.000000000000000000\"");

  // An empty text, or a latitude of 95 (beyond 90), gives no result at all rather than a partial
  // one.
  EXPECT_FALSE(LatLonDifferenceTexts("", "139.5", "35.25", "139.75", DifferenceUnit::kDecimal, settings));
  EXPECT_FALSE(LatLonDifferenceTexts("35.5", "139.5", "95", "139.75", DifferenceUnit::kDecimal, settings));
}

// Single values in both notations. Degrees may reach three digits and need not stay within ±180,
// as −359.5 shows.
TEST(LatLonDifference, TextOfSingleValues) {
  struct Row {
    long double degrees;
    const char* decimal;
    const char* sexagesimal;
  };
  const Row rows[] = {
      {0, "0.000000000000000",
       "  0\xEF\xBE\x9F"
       "00'00.000000000000000000\""},
      {-0.5L, "-0.500000000000000",
       "-  0\xEF\xBE\x9F"
       "30'00.000000000000000000\""},
      {123.75L, "123.750000000000000",
       "123\xEF\xBE\x9F"
       "45'00.000000000000000000\""},
      {-359.5L, "-359.500000000000000",
       "-359\xEF\xBE\x9F"
       "30'00.000000000000000000\""},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(DecimalDifferenceText(row.degrees), row.decimal) << row.decimal;
    EXPECT_EQ(SexagesimalDifferenceText(row.degrees), row.sexagesimal) << row.decimal;
  }
  // Exact equality holds because 35.5, 35.25 and their difference are all exact in binary floating
  // point.
  const LatLonDifference d = LatLonDifferenceOf({35.5L, 139.5L}, {35.25L, 139.75L});
  EXPECT_EQ(d.latitude, 0.25L);
  EXPECT_EQ(d.longitude, -0.25L);
}

}  // namespace
}  // namespace velmora
