#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <sstream>
#include <vector>

#include "tools/geodesic_texts.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;

const fs::path kTestSet = fs::path(VELMORA_SHARED_DIR) / "data/geodesic/GeodTest-short_odd-lines.dat";

double AngleDifference(double a, double b) {
  double d = std::fmod(a - b, 360.0);
  if (d > 180) d -= 360;
  if (d < -180) d += 360;
  return std::fabs(d);
}

TEST(GeodesicTexts, InverseAgainstTheGeographicLibTestSet) {
  if (!fs::exists(kTestSet)) GTEST_SKIP() << "shared reference data not found: " << kTestSet;
  std::ifstream in(kTestSet);
  int lines = 0;
  for (std::string line; std::getline(in, line); ++lines) {
    std::istringstream s(line);
    double lat1, lon1, azi1, lat2, lon2, azi2, s12;
    ASSERT_TRUE(s >> lat1 >> lon1 >> azi1 >> lat2 >> lon2 >> azi2 >> s12) << line;
    const GeodesicInverseTexts t = GeodesicInverse(lat1, lon1, lat2, lon2);
    // The texts carry 8 decimals of degree and 3 of metre.
    EXPECT_NEAR(std::stod(t.distance), s12, 0.0005 + 1e-8) << line;
    ASSERT_EQ(t.distance.substr(t.distance.find('.')).size(), 4u) << t.distance;
    ASSERT_EQ(t.azimuth1.substr(t.azimuth1.find('.')).size(), 9u) << t.azimuth1;
    // Nearly antipodal and coincident pairs have no unique azimuths.
    if (s12 > 19.9e6 || s12 < 1e-3) continue;
    EXPECT_LT(AngleDifference(std::stod(t.azimuth1), azi1), 2e-8) << line;
    EXPECT_LT(AngleDifference(std::stod(t.azimuth2), azi2), 2e-8) << line;
  }
  EXPECT_EQ(lines, 5000);
}

// The texts are written without a stream but read as the stream form the
// tools use (std::fixed with the precision) would: the same bytes for every
// pair of the test set, and for the out-of-domain and boundary numbers.
TEST(GeodesicTexts, TheSameTextsAsTheStreamForm) {
  if (!fs::exists(kTestSet)) GTEST_SKIP() << "shared reference data not found: " << kTestSet;
  const auto stream = [](double value, int decimals) {
    std::ostringstream s;
    s << std::fixed << std::setprecision(decimals) << value;
    return s.str();
  };
  std::ifstream in(kTestSet);
  for (std::string line; std::getline(in, line);) {
    std::istringstream s(line);
    double lat1, lon1, azi1, lat2, lon2, azi2, s12;
    ASSERT_TRUE(s >> lat1 >> lon1 >> azi1 >> lat2 >> lon2 >> azi2 >> s12) << line;
    double d = 0, a1 = 0, a2 = 0;
    GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, d, a1, a2);
    const GeodesicInverseTexts t = GeodesicInverse(lat1, lon1, lat2, lon2);
    ASSERT_EQ(t.azimuth1, stream(a1, 8)) << line;
    ASSERT_EQ(t.azimuth2, stream(a2, 8)) << line;
    ASSERT_EQ(t.distance, stream(d, 3)) << line;
    ASSERT_EQ(DistanceText(GeodesicDistance(lat1, lon1, lat2, lon2)), t.distance) << line;
  }
  // Out of the domain: the not-a-number texts the stream gives, sign and all.
  double d = 0, a1 = 0, a2 = 0;
  GeographicLib::Geodesic::WGS84().Inverse(91, 0, 0, 0, d, a1, a2);
  const GeodesicInverseTexts outside = GeodesicInverse(91, 0, 0, 0);
  EXPECT_TRUE(std::isnan(d));
  EXPECT_EQ(outside.distance, stream(d, 3));
  EXPECT_EQ(outside.azimuth1, stream(a1, 8));
  const GeodesicInverseTexts tiny = GeodesicInverse(0, 0, 0, 1e-12);
  EXPECT_EQ(tiny.distance, "0.000");
}

TEST(GeodesicTexts, TextsAsTheToolsWriteThem) {
  // Printed by GeodSolve -i -p 3 and Planimeter -E for the same input.
  struct Case {
    const char* name;
    double lat1, lon1, lat2, lon2;
    const char* line;
  };
  const Case cases[] = {
      {"Tokyo to Osaka", 35.681236, 139.767125, 34.702485, 135.495951,
       "-104.35861406 -106.82101595 403826.686"},
      {"same point", 35, 139, 35, 139, "180.00000000 180.00000000 0.000"},
      {"along the equator to the antipode", 0, 0, 0, 180, "0.00000000 180.00000000 20003931.459"},
  };
  for (const Case& c : cases) {
    const GeodesicInverseTexts t = GeodesicInverse(c.lat1, c.lon1, c.lat2, c.lon2);
    EXPECT_EQ(t.azimuth1 + " " + t.azimuth2 + " " + t.distance, c.line) << c.name;
  }
  const PolygonVertex triangle[] = {{35.681236, 139.767125}, {34.702485, 135.495951}, {36, 137}};
  const PlanimeterTexts p = Planimeter(triangle);
  EXPECT_EQ(p.count + " " + p.perimeter + " " + p.area, "3 854824.802395 -20096509974.8");
  const PolygonVertex single[] = {{35.681236, 139.767125}};
  const PlanimeterTexts one = Planimeter(single);
  EXPECT_EQ(one.count + " " + one.perimeter + " " + one.area, "1 0.000000 0.0");
}

}  // namespace
}  // namespace velmora::tools
