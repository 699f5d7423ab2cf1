// The plane rectangular systems: origin table, published reference points,
// agreement with an exact transverse Mercator, round trips and the domain.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "coords/plane_rectangular.h"
#include "support/expected_table.h"

#ifdef VELMORA_HAVE_GEOGRAPHICLIB
#include <GeographicLib/TransverseMercatorExact.hpp>
#endif

namespace velmora {
namespace {

// Latitudes are whole degrees and compare exactly. Longitudes with sixths and thirds of a degree,
// such as 132°10′ = 132 + 1/6, are compared within 1e-15, because their long double fractions need
// not match the stored values bit for bit. Systems 0 and 20 have no origin.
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

// The point lies south of system 9's origin at 36° N and west of its meridian at 139°50′, so both
// x and y are negative. Each tolerance is half a unit in the last printed digit: 0.1 mm for x and
// y, 1e-10 for the angle and 1e-8 for the scale.
TEST(LatLonToPlaneXY, WorkedExampleInSystemNine) {
  const PlaneXY p = LatLonToPlaneXY(9, {35.7100183L, 139.8107335L});
  ASSERT_TRUE(p.ok);
  EXPECT_NEAR(p.x, -32171.8482, 5e-5);
  EXPECT_NEAR(p.y, -2044.9136, 5e-5);
  EXPECT_NEAR(p.northAngle, 0.0131911434, 5e-11);
  EXPECT_NEAR(p.scale, 0.99990005, 5e-9);

  // The inverse must return the point within 1e-9 degree and reproduce the forward angle and
  // scale.
  const PlaneLatLon back = PlaneXYToLatLon(9, p.x, p.y);
  ASSERT_TRUE(back.ok);
  EXPECT_NEAR(back.point.latitude, 35.7100183, 1e-9);
  EXPECT_NEAR(back.point.longitude, 139.8107335, 1e-9);
  EXPECT_NEAR(back.northAngle, p.northAngle, 1e-12);
  EXPECT_NEAR(back.scale, p.scale, 1e-12);
}

// At every origin x and y vanish. The angle is exactly +0 rather than −0, which signbit tells
// apart, and the scale is the 0.9999 factor on the central meridian.
TEST(LatLonToPlaneXY, EveryOriginMapsToZero) {
  for (int system = 1; system <= kPlaneSystemCount; ++system) {
    const PlaneOrigin o = PlaneSystemOrigin(system);
    const PlaneXY p = LatLonToPlaneXY(system, {o.latitude, o.longitude});
    ASSERT_TRUE(p.ok) << system;
    EXPECT_NEAR(p.x, 0, 1e-9) << system;
    EXPECT_NEAR(p.y, 0, 1e-9) << system;
    EXPECT_EQ(p.northAngle, 0) << system;
    EXPECT_FALSE(std::signbit(p.northAngle)) << system;
    EXPECT_NEAR(p.scale, 0.9999, 1e-15) << system;
  }
}

// At 36.5° N, north of the 36° origin, x is positive. y takes the sign of the side of the meridian
// and the angle takes the opposite sign; the scale rises above 0.9999 off the meridian.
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
    const PlaneXY p = LatLonToPlaneXY(9, {36.5L, row.lon});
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
  // The table holds one row per system, so it must have exactly 19. X and Y are printed to 0.1 mm,
  // hence the 1e-4 tolerance. The angle and scale columns are found by the start of their names.
  const auto table = testsupport::ReadExpectedTable("plane_rect_points.csv");
  if (!table) GTEST_SKIP() << "shared reference data not found at " << VELMORA_SHARED_DIR;
  ASSERT_EQ(table->size(), 19u);
  for (const testsupport::ExpectedRow& row : *table) {
    const int system = std::stoi(row.at("system"));
    const PlaneXY p = LatLonToPlaneXY(system, {std::stold(row.at("lat")), std::stold(row.at("lon"))});
    ASSERT_TRUE(p.ok) << system;
    EXPECT_NEAR(p.x, std::stod(row.at("published_X_north_m")), 1e-4) << system;  // printed to 0.1 mm
    EXPECT_NEAR(p.y, std::stod(row.at("published_Y_east_m")), 1e-4) << system;
    EXPECT_NEAR(p.northAngle,
                std::stod(testsupport::FieldStartingWith(row, "true_north_direction_angle_deg")), 1e-9)
        << system;
    EXPECT_NEAR(p.scale, std::stod(testsupport::FieldStartingWith(row, "scale_factor")), 1e-9) << system;
  }
}

// Points across a window of ±3° latitude and ±2° longitude around each origin,
// wider than any system's area.
template <typename F>
void ForEachPointAroundOrigins(F&& f) {
  // Each system gets 13 latitudes 0.5° apart and 17 longitudes 0.25° apart, 221 points. The
  // offsets 0.0123 and 0.0077 keep every point off the origin's own parallel and meridian.
  for (int system = 1; system <= kPlaneSystemCount; ++system) {
    const PlaneOrigin o = PlaneSystemOrigin(system);
    for (int i = -6; i <= 6; ++i)
      for (int j = -8; j <= 8; ++j)
        f(system, o, o.latitude + i * 0.5L + 0.0123L, o.longitude + j * 0.25L + 0.0077L);
  }
}

// Required: below 1e-9 degree; the inverse series returns the point to about
// 1e-14 degree, so the test asks for 1e-12.
TEST(PlaneXYToLatLon, RoundTripBelowANanodegree) {
  // Each point goes forward and then back. The angle and scale from the two directions must agree
  // as well.
  ForEachPointAroundOrigins([](int system, const PlaneOrigin&, long double lat, long double lon) {
    const PlaneXY p = LatLonToPlaneXY(system, {lat, lon});
    ASSERT_TRUE(p.ok);
    const PlaneLatLon back = PlaneXYToLatLon(system, p.x, p.y);
    ASSERT_TRUE(back.ok);
    EXPECT_NEAR(back.point.latitude, static_cast<double>(lat), 1e-12) << system << " " << lat << " " << lon;
    EXPECT_NEAR(back.point.longitude, static_cast<double>(lon), 1e-12) << system << " " << lat << " " << lon;
    EXPECT_NEAR(back.northAngle, p.northAngle, 1e-12) << system;
    EXPECT_NEAR(back.scale, p.scale, 1e-12) << system;
  });
}

#ifdef VELMORA_HAVE_GEOGRAPHICLIB
TEST(LatLonToPlaneXY, WithinAMillimetreOfExactTransverseMercator) {
  // The GRS80 axis and flattening, with the 0.9999 factor. The library measures easting from the
  // central meridian but northing from the equator, so the origin's northing is subtracted before
  // comparing with x, which counts from the origin's latitude.
  const GeographicLib::TransverseMercatorExact exact(6378137, 1 / 298.257222101, 0.9999);
  ForEachPointAroundOrigins([&exact](int system, const PlaneOrigin& o, long double lat, long double lon) {
    double originEasting, originNorthing, easting, northing, gamma, k;
    exact.Forward(static_cast<double>(o.longitude), static_cast<double>(o.latitude),
                  static_cast<double>(o.longitude), originEasting, originNorthing);
    exact.Forward(static_cast<double>(o.longitude), static_cast<double>(lat), static_cast<double>(lon),
                  easting, northing, gamma, k);
    const PlaneXY p = LatLonToPlaneXY(system, {lat, lon});
    ASSERT_TRUE(p.ok);
    // Required: 1 mm. The five-term series does far better in this window
    // (a few nanometres), so a micrometre still catches a wrong coefficient.
    EXPECT_NEAR(p.x, northing - originNorthing, 1e-6) << system << " " << lat << " " << lon;
    EXPECT_NEAR(p.y, easting, 1e-6) << system << " " << lat << " " << lon;
    // The library's convergence gamma has the opposite sign to northAngle.
    EXPECT_NEAR(p.northAngle, -gamma, 1e-12) << system << " " << lat << " " << lon;
    EXPECT_NEAR(p.scale, k, 1e-13) << system << " " << lat << " " << lon;
  });
}
#else
TEST(LatLonToPlaneXY, WithinAMillimetreOfExactTransverseMercator) {
  GTEST_SKIP() << "GeographicLib not found: no exact reference";
}
#endif

// The forward formulas written out plainly, with the library's long double
// functions and sin 2jξ' etc. called term by term: the reference for the
// production code's reduced arguments and series, over all latitudes and 40°
// either side of the central meridian (far beyond its series and tables;
// further out the series itself runs away to thousands of kilometres).
PlaneXY PlainForward(int system, long double lon, long double lat) {
  using R = long double;
  const R pi = 3.141592653589793238462643383279502884L;
  // n is the third flattening f / (2 − f) of the same ellipsoid, and m0a is 0.9999 × 6378137.
  // alpha holds the series coefficients for x and y and a[] those of the meridian arc, both up to
  // n to the fifth power; alpha[0] is unused.
  const R n = 0.001679220394628744761L;
  const R m0a = 6377499.1863L;
  const R alpha[6] = {
      0,
      n / 2 - 2 * n * n / 3 + 5 * std::pow(n, 3) / 16 + 41 * std::pow(n, 4) / 180 -
          127 * std::pow(n, 5) / 288,
      13 * n * n / 48 - 3 * std::pow(n, 3) / 5 + 557 * std::pow(n, 4) / 1440 + 281 * std::pow(n, 5) / 630,
      61 * std::pow(n, 3) / 240 - 103 * std::pow(n, 4) / 140 + 15061 * std::pow(n, 5) / 26880,
      49561 * std::pow(n, 4) / 161280 - 179 * std::pow(n, 5) / 168,
      34729 * std::pow(n, 5) / 80640};
  const R a[6] = {1 + n * n / 4 + std::pow(n, 4) / 64,
                  -R(3) / 2 * (n - std::pow(n, 3) / 8 - std::pow(n, 5) / 64),
                  R(15) / 16 * (n * n - std::pow(n, 4) / 4),
                  -R(35) / 48 * (std::pow(n, 3) - 5 * std::pow(n, 5) / 16),
                  R(315) / 512 * std::pow(n, 4),
                  -R(693) / 1280 * std::pow(n, 5)};
  const PlaneOrigin o = PlaneSystemOrigin(system);
  const R phi0 = o.latitude * pi / 180, lambda0 = o.longitude * pi / 180;
  // sBar is the scaled meridian arc from the equator to the origin's latitude. It is subtracted
  // from x at the end so that x counts from the origin.
  const R aBar = m0a / (1 + n) * a[0];
  R s0 = a[0] * phi0;
  for (int j = 1; j <= 5; ++j) s0 += a[j] * std::sin(2 * j * phi0);
  const R sBar = m0a / (1 + n) * s0;

  const R phi = lat * pi / 180, dl = lon * pi / 180 - lambda0;
  // c equals the eccentricity 2√n/(1+n), so t is the tangent of the conformal latitude.
  const R c = 2 * std::sqrt(n) / (1 + n);
  const R t = std::sinh(std::atanh(std::sin(phi)) - c * std::atanh(c * std::sin(phi)));
  const R tBar = std::sqrt(1 + t * t);
  const R lc = std::cos(dl), ls = std::sin(dl);
  // xi and eta are the spherical transverse Mercator coordinates. The loop adds the five series
  // terms, and sigma and tau collect their derivatives, which the angle and scale need.
  const R xi = std::atan(t / lc), eta = std::atanh(ls / tBar);
  R xs = 0, ys = 0, sigma = 1, tau = 0;
  for (int j = 1; j <= 5; ++j) {
    xs += alpha[j] * std::sin(2 * j * xi) * std::cosh(2 * j * eta);
    ys += alpha[j] * std::cos(2 * j * xi) * std::sinh(2 * j * eta);
    sigma += 2 * j * alpha[j] * std::cos(2 * j * xi) * std::cosh(2 * j * eta);
    tau += 2 * j * alpha[j] * std::sin(2 * j * xi) * std::sinh(2 * j * eta);
  }
  // gamma is the meridian convergence in radians. northAngle stores it negated and in degrees, the
  // same sign rule the exact comparison checks.
  const R gamma = std::atan((tau * tBar * lc + sigma * t * ls) / (sigma * tBar * lc - tau * t * ls));
  // This k is a scaled tangent of latitude for the scale formula, not the scale. Dividing aBar by
  // 6378137 below leaves only the 0.9999 factor and the series terms.
  const R k = (1 - n) / (1 + n) * std::tan(phi);
  PlaneXY out;
  out.ok = true;
  out.x = static_cast<double>(aBar * (xi + xs) - sBar);
  out.y = static_cast<double>(aBar * (eta + ys));
  out.northAngle = static_cast<double>(-gamma * 180 / pi);
  out.scale = static_cast<double>(aBar / 6378137 *
                                  std::sqrt((1 + k * k) * (sigma * sigma + tau * tau) / (t * t + lc * lc)));
  return out;
}

TEST(LatLonToPlaneXY, MatchesThePlainFormulasFarBeyondTheSystemAreas) {
  // Four systems spread across the list are sampled. Latitude runs from 89.5° S in 3.7° steps, and
  // longitude runs about 40° either side of each meridian in 3.1° steps, far outside the area
  // where each system is used.
  for (int system : {1, 9, 13, 18}) {
    const PlaneOrigin o = PlaneSystemOrigin(system);
    for (long double lat = -89.5L; lat < 90; lat += 3.7L) {
      for (long double dl = -40.0L; dl < 41; dl += 3.1L) {
        const long double lon = o.longitude + dl;
        const PlaneXY p = LatLonToPlaneXY(system, {lat, lon});
        const PlaneXY r = PlainForward(system, lon, lat);
        ASSERT_TRUE(p.ok) << system << " " << lat << " " << dl;
        // Relative 1e-15 (a few double steps) on the coordinates, which reach
        // 1e7 m, plus a nanometre.
        EXPECT_NEAR(p.x, r.x, 1e-9 + 1e-15 * std::fabs(r.x)) << system << " " << lat << " " << dl;
        EXPECT_NEAR(p.y, r.y, 1e-9 + 1e-15 * std::fabs(r.y)) << system << " " << lat << " " << dl;
        EXPECT_NEAR(p.northAngle, r.northAngle, 1e-12) << system << " " << lat << " " << dl;
        EXPECT_NEAR(p.scale, r.scale, 1e-13 * r.scale) << system << " " << lat << " " << dl;
      }
    }
  }
}

TEST(LatLonToPlaneXY, OutsideTheDomainGivesNoResult) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const long double inf = std::numeric_limits<long double>::infinity();
  struct Row {
    const char* name;
    int system;
    long double lon;
    long double lat;
  };
  // The poles, latitudes past 90°, NaN or infinite input, a point 90° from the central meridian
  // and one on the far side of the globe all fail, and the coordinates stay zero.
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
    const PlaneXY p = LatLonToPlaneXY(row.system, {row.lat, row.lon});
    EXPECT_FALSE(p.ok) << row.name;
    EXPECT_EQ(p.x, 0) << row.name;
    EXPECT_EQ(p.y, 0) << row.name;
  }
  // Just inside the edges the projection still answers.
  EXPECT_TRUE(LatLonToPlaneXY(9, {89.999L, 139.8L}).ok);
  EXPECT_TRUE(LatLonToPlaneXY(9, {-89.999L, 139.8L}).ok);
  EXPECT_TRUE(LatLonToPlaneXY(9, {0, 139.8L}).ok);
}

// The inverse rejects bad systems, NaN, a huge easting and a northing of 1e7 m. The meridian from
// 36° N to the pole is about 6000 km, so 1e7 m lies past it. The origin itself comes back to 36°
// N, 139°50′ with angle 0 and scale 0.9999.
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
  EXPECT_NEAR(origin.point.latitude, 36, 1e-12);
  EXPECT_NEAR(origin.point.longitude, 139 + 5.0 / 6, 1e-12);
  EXPECT_EQ(origin.northAngle, 0);
  EXPECT_NEAR(origin.scale, 0.9999, 1e-15);
}

}  // namespace
}  // namespace velmora
