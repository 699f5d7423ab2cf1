#include <gtest/gtest.h>

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicExact.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <iomanip>
#include <random>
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

// What GeographicLib's own exact polygon gives, adding the points one by one.
PlanimeterTexts PolygonOneByOne(const std::vector<PolygonVertex>& vertices) {
  static const GeographicLib::GeodesicExact exact(GeographicLib::Constants::WGS84_a(),
                                                  GeographicLib::Constants::WGS84_f());
  GeographicLib::PolygonAreaExact polygon(exact, false);
  for (const PolygonVertex& v : vertices) polygon.AddPoint(v.latitude, v.longitude);
  double perimeter = 0, area = 0;
  const unsigned count = polygon.Compute(false, true, perimeter, area);
  std::ostringstream p, a;
  p << std::fixed << std::setprecision(6) << perimeter;
  a << std::fixed << std::setprecision(1) << area;
  return {std::to_string(count), p.str(), a.str()};
}

// The polygon's edges are solved apart (on several threads for many
// vertices) and summed afterwards: the texts must be those of the polygon
// that adds its points one by one, to the last digit, also where edges cross
// the prime meridian or the antimeridian, or the polygon circles a pole.
TEST(GeodesicTexts, PlanimeterAsAPolygonAddingItsPointsOneByOne) {
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> unit(0, 1);
  const auto ring = [&](double lat, double lon, double radius, std::size_t n, bool clockwise) {
    std::vector<PolygonVertex> v;
    for (std::size_t i = 0; i < n; ++i) {
      const double t = (clockwise ? -1.0 : 1.0) * 2 * M_PI * static_cast<double>(i) / static_cast<double>(n);
      const double jitter = 1 + 0.2 * (unit(random) - 0.5);
      double x = lon + radius * jitter * std::cos(t);
      if (x > 180) x -= 360;
      if (x < -180) x += 360;
      v.push_back({std::clamp(lat + radius * jitter * std::sin(t), -90.0, 90.0), x});
    }
    return v;
  };
  std::vector<PolygonVertex> scattered;
  for (int i = 0; i < 5000; ++i) scattered.push_back({24 + 21.5 * unit(random), 123 + 23 * unit(random)});
  const struct {
    const char* name;
    std::vector<PolygonVertex> vertices;
  } cases[] = {
      {"two points", {{35, 139}, {36, 140}}},
      {"a small ring in Japan", ring(35.68, 139.77, 0.01, 50, false)},
      {"a clockwise ring", ring(35.68, 139.77, 0.5, 200, true)},
      {"across the prime meridian", ring(51.5, 0, 2, 300, false)},
      {"across the antimeridian", ring(-17, 179.5, 3, 300, true)},
      {"points on the meridians themselves", {{10, 0}, {10, 180}, {-10, -180}, {-10, -0.0}, {0, 90}}},
      {"around the north pole", {{80, -180}, {80, -90}, {80, 0}, {80, 90}}},
      {"around the south pole, clockwise", {{-75, 120}, {-75, 0}, {-75, -120}}},
      {"a ring of many vertices (solved on threads)", ring(35, 135, 5, 60000, false)},
      {"scattered points (a self-crossing polygon)", scattered},
  };
  for (const auto& c : cases) {
    const PlanimeterTexts ours = Planimeter(c.vertices);
    const PlanimeterTexts theirs = PolygonOneByOne(c.vertices);
    EXPECT_EQ(ours.count + " " + ours.perimeter + " " + ours.area,
              theirs.count + " " + theirs.perimeter + " " + theirs.area)
        << c.name;
  }
}

}  // namespace
}  // namespace velmora::tools
