// The plane rectangular systems: origin table, published reference points,
// agreement with an exact transverse Mercator, round trips and the domain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "coords/plane_rectangular.h"
#include "expected_table.h"

#ifdef VELMORA_HAVE_GEOGRAPHICLIB
#include <GeographicLib/TransverseMercatorExact.hpp>
#endif

namespace velmora {
namespace {

TEST(PlaneSystemOrigin, HoldsTheNineteenOrigins) {
  struct Row {
    int system;
    long double lat;
    long double lon;
  };
  const Row rows[] = {
      {1, 33, 129.5},          {2, 33, 131},
      {3, 36, 132 + 1.0L / 6}, {4, 33, 133.5},
      {5, 36, 134 + 1.0L / 3}, {6, 36, 136},
      {7, 36, 137 + 1.0L / 6}, {8, 36, 138.5},
      {9, 36, 139 + 5.0L / 6}, {10, 40, 140 + 5.0L / 6},
      {11, 44, 140.25},        {12, 44, 142.25},
      {13, 44, 144.25},        {14, 26, 142},
      {15, 26, 127.5},         {16, 26, 124},
      {17, 26, 131},           {18, 20, 136},
      {19, 26, 154},
  };
  for (const Row& row : rows) {
    const PlaneOrigin o = PlaneSystemOrigin(row.system);
    ASSERT_TRUE(o.ok) << row.system;
    EXPECT_EQ(o.latitude, row.lat) << row.system;
    EXPECT_NEAR(static_cast<double>(o.longitude), static_cast<double>(row.lon), 1e-15) << row.system;
  }
  EXPECT_FALSE(PlaneSystemOrigin(0).ok);
  EXPECT_FALSE(PlaneSystemOrigin(20).ok);
}

TEST(LatLonToPlaneXY, WorkedExampleInSystemNine) {
  const PlaneXY p = LatLonToPlaneXY(9, 139.8107335L, 35.7100183L);
  ASSERT_TRUE(p.ok);
  EXPECT_NEAR(p.x, -32171.8482, 5e-5);
  EXPECT_NEAR(p.y, -2044.9136, 5e-5);
  EXPECT_NEAR(p.northAngle, 0.0131911434, 5e-11);
  EXPECT_NEAR(p.scale, 0.99990005, 5e-9);

  const PlaneLatLon back = PlaneXYToLatLon(9, p.x, p.y);
  ASSERT_TRUE(back.ok);
  EXPECT_NEAR(back.latitude, 35.7100183, 1e-9);
  EXPECT_NEAR(back.longitude, 139.8107335, 1e-9);
  EXPECT_NEAR(back.northAngle, p.northAngle, 1e-12);
  EXPECT_NEAR(back.scale, p.scale, 1e-12);
}

TEST(LatLonToPlaneXY, EveryOriginMapsToZero) {
  for (int system = 1; system <= kPlaneSystemCount; ++system) {
    const PlaneOrigin o = PlaneSystemOrigin(system);
    const PlaneXY p = LatLonToPlaneXY(system, o.longitude, o.latitude);
    ASSERT_TRUE(p.ok) << system;
    EXPECT_NEAR(p.x, 0, 1e-9) << system;
    EXPECT_NEAR(p.y, 0, 1e-9) << system;
    EXPECT_EQ(p.northAngle, 0) << system;
    EXPECT_FALSE(std::signbit(p.northAngle)) << system;
    EXPECT_NEAR(p.scale, 0.9999, 1e-15) << system;
  }
}

TEST(LatLonToPlaneXY, SignsEastAndWestOfTheCentralMeridian) {
  struct Row {
    const char* name;
    long double lon;
    int ySign;
    int angleSign;
  };
  // System 9, central meridian 139°50′, at latitude 36.5.
  const Row rows[] = {{"east", 140.3L, 1, -1}, {"west", 139.3L, -1, 1}};
  for (const Row& row : rows) {
    const PlaneXY p = LatLonToPlaneXY(9, row.lon, 36.5L);
    ASSERT_TRUE(p.ok) << row.name;
    EXPECT_EQ(p.y > 0 ? 1 : -1, row.ySign) << row.name;
    EXPECT_EQ(p.northAngle > 0 ? 1 : -1, row.angleSign) << row.name;
    EXPECT_GT(p.x, 0) << row.name;
    EXPECT_GT(p.scale, 0.9999) << row.name;
  }
}

// One point 0.01° north-east of each origin, X and Y as published by GSI's
// calculation site; direction angle and scale factor from an exact
// transverse Mercator (both printed with 10 decimals).
TEST(LatLonToPlaneXY, PublishedReferencePoints) {
  const auto table = testing::ReadExpectedTable("plane_rect_points.csv");
  if (!table) GTEST_SKIP() << "shared reference data not found at " << VELMORA_SHARED_DIR;
  ASSERT_EQ(table->size(), 19u);
  for (const testing::ExpectedRow& row : *table) {
    const int system = std::stoi(row.at("system"));
    const PlaneXY p = LatLonToPlaneXY(system, std::stold(row.at("lon")), std::stold(row.at("lat")));
    ASSERT_TRUE(p.ok) << system;
    EXPECT_NEAR(p.x, std::stod(row.at("published_X_north_m")), 1e-4) << system;  // printed to 0.1 mm
    EXPECT_NEAR(p.y, std::stod(row.at("published_Y_east_m")), 1e-4) << system;
    EXPECT_NEAR(p.northAngle, std::stod(testing::FieldStartingWith(row, "true_north_direction_angle_deg")),
                1e-9)
        << system;
    EXPECT_NEAR(p.scale, std::stod(testing::FieldStartingWith(row, "scale_factor")), 1e-9) << system;
  }
}

// Points across a window of ±3° latitude and ±2° longitude around each origin,
// wider than any system's area.
template <typename F>
void ForEachPointAroundOrigins(F&& f) {
  for (int system = 1; system <= kPlaneSystemCount; ++system) {
    const PlaneOrigin o = PlaneSystemOrigin(system);
    for (int i = -6; i <= 6; ++i)
      for (int j = -8; j <= 8; ++j)
        f(system, o, o.latitude + i * 0.5L + 0.0123L, o.longitude + j * 0.25L + 0.0077L);
  }
}

TEST(PlaneXYToLatLon, RoundTripBelowANanodegree) {
  ForEachPointAroundOrigins([](int system, const PlaneOrigin&, long double lat, long double lon) {
    const PlaneXY p = LatLonToPlaneXY(system, lon, lat);
    ASSERT_TRUE(p.ok);
    const PlaneLatLon back = PlaneXYToLatLon(system, p.x, p.y);
    ASSERT_TRUE(back.ok);
    EXPECT_NEAR(back.latitude, static_cast<double>(lat), 1e-9) << system << " " << lat << " " << lon;
    EXPECT_NEAR(back.longitude, static_cast<double>(lon), 1e-9) << system << " " << lat << " " << lon;
    EXPECT_NEAR(back.northAngle, p.northAngle, 1e-9) << system;
    EXPECT_NEAR(back.scale, p.scale, 1e-12) << system;
  });
}

#ifdef VELMORA_HAVE_GEOGRAPHICLIB
TEST(LatLonToPlaneXY, WithinAMillimetreOfExactTransverseMercator) {
  const GeographicLib::TransverseMercatorExact exact(6378137, 1 / 298.257222101, 0.9999);
  ForEachPointAroundOrigins([&exact](int system, const PlaneOrigin& o, long double lat, long double lon) {
    double originEasting, originNorthing, easting, northing, gamma, k;
    exact.Forward(static_cast<double>(o.longitude), static_cast<double>(o.latitude),
                  static_cast<double>(o.longitude), originEasting, originNorthing);
    exact.Forward(static_cast<double>(o.longitude), static_cast<double>(lat), static_cast<double>(lon),
                  easting, northing, gamma, k);
    const PlaneXY p = LatLonToPlaneXY(system, lon, lat);
    ASSERT_TRUE(p.ok);
    EXPECT_NEAR(p.x, northing - originNorthing, 1e-3) << system << " " << lat << " " << lon;
    EXPECT_NEAR(p.y, easting, 1e-3) << system << " " << lat << " " << lon;
    EXPECT_NEAR(p.northAngle, -gamma, 1e-9) << system << " " << lat << " " << lon;
    EXPECT_NEAR(p.scale, k, 1e-10) << system << " " << lat << " " << lon;
  });
}
#else
TEST(LatLonToPlaneXY, WithinAMillimetreOfExactTransverseMercator) {
  GTEST_SKIP() << "GeographicLib not found: no exact reference";
}
#endif

TEST(LatLonToPlaneXY, OutsideTheDomainGivesNoResult) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Row {
    const char* name;
    int system;
    long double lon;
    long double lat;
  };
  const Row rows[] = {
      {"system 0", 0, 139.8L, 35.7L},
      {"system 20", 20, 139.8L, 35.7L},
      {"north pole", 9, 139.8L, 90},
      {"south pole", 9, 139.8L, -90},
      {"beyond 90", 9, 139.8L, 90.5L},
      {"NaN latitude", 9, 139.8L, nan},
      {"NaN longitude", 9, nan, 35.7L},
      {"infinite longitude", 9, inf, 35.7L},
      {"90° from the meridian", 9, 139 + 5.0L / 6 + 90, 35.7L},
      {"other side of the globe", 9, -40.0L, 35.7L},
  };
  for (const Row& row : rows) {
    const PlaneXY p = LatLonToPlaneXY(row.system, row.lon, row.lat);
    EXPECT_FALSE(p.ok) << row.name;
    EXPECT_EQ(p.x, 0) << row.name;
    EXPECT_EQ(p.y, 0) << row.name;
  }
  // Just inside the edges the projection still answers.
  EXPECT_TRUE(LatLonToPlaneXY(9, 139.8L, 89.999L).ok);
  EXPECT_TRUE(LatLonToPlaneXY(9, 139.8L, -89.999L).ok);
  EXPECT_TRUE(LatLonToPlaneXY(9, 139.8L, 0).ok);
}

TEST(PlaneXYToLatLon, OutsideTheDomainGivesNoResult) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  EXPECT_FALSE(PlaneXYToLatLon(0, 0, 0).ok);
  EXPECT_FALSE(PlaneXYToLatLon(20, 0, 0).ok);
  EXPECT_FALSE(PlaneXYToLatLon(9, nan, 0).ok);
  EXPECT_FALSE(PlaneXYToLatLon(9, 0, nan).ok);
  EXPECT_FALSE(PlaneXYToLatLon(9, 0, 1e300L).ok);
  EXPECT_FALSE(PlaneXYToLatLon(9, 1e7L, 0).ok);  // beyond the north pole
  const PlaneLatLon origin = PlaneXYToLatLon(9, 0, 0);
  ASSERT_TRUE(origin.ok);
  EXPECT_NEAR(origin.latitude, 36, 1e-12);
  EXPECT_NEAR(origin.longitude, 139 + 5.0 / 6, 1e-12);
  EXPECT_EQ(origin.northAngle, 0);
  EXPECT_NEAR(origin.scale, 0.9999, 1e-15);
}

}  // namespace
}  // namespace velmora
