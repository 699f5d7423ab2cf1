#include <gtest/gtest.h>

#include <cmath>

#include "coords/geocentric.h"

namespace velmora {
namespace {

TEST(Geocentric, XyzRoundTripsOnBothEllipsoids) {
  struct Case {
    const char* name;
    long double lat, lon, h;
  };
  const Case cases[] = {
      {"Tokyo 100 m", 35, 139, 100},
      {"Sapporo", 43.0621, 141.3544, 17.5},
      {"Naha, below the ellipsoid", 26.2124, 127.6809, -30},
      {"west and south", -33.86, -151.2, 58},
      {"equator, meridian", 0, 0, 0},
      {"high mountain", 35.3606, 138.7274, 3776},
  };
  for (const Ellipsoid& e : {kGrs80, kBessel})
    for (const Case& c : cases) {
      const Xyz xyz = GeodeticToXyz({c.lat, c.lon}, c.h, e);
      const GeodeticPoint back = XyzToGeodetic(xyz.x, xyz.y, xyz.z, e);
      EXPECT_NEAR(back.latLon.latitude, c.lat, 1e-11) << c.name;
      EXPECT_NEAR(back.latLon.longitude, c.lon, 1e-11) << c.name;
      EXPECT_NEAR(back.height, c.h, 1e-5) << c.name;
    }
}

TEST(Geocentric, KnownGeocentricValues) {
  // Equator and pole on GRS80 follow from a and b = a·sqrt(1 − e²).
  const Xyz equator = GeodeticToXyz({0, 90}, 0, kGrs80);
  EXPECT_NEAR(equator.x, 0, 1e-9);
  EXPECT_NEAR(equator.y, 6378137.0, 1e-6);
  EXPECT_NEAR(equator.z, 0, 1e-9);
  const Xyz pole = GeodeticToXyz({90, 0}, 10, kGrs80);
  EXPECT_NEAR(pole.z, 6356752.314140 + 10, 1e-5);
  // Tokyo station on GRS80 (35.681236, 139.767125, h 40 m): independently
  // evaluated closed form.
  const Xyz tokyo = GeodeticToXyz({35.681236L, 139.767125L}, 40, kGrs80);
  EXPECT_NEAR(tokyo.x, -3959690.486, 0.002);
  EXPECT_NEAR(tokyo.y, 3350094.268, 0.002);
  EXPECT_NEAR(tokyo.z, 3699543.369, 0.002);
}

TEST(Geocentric, ThreeParameterShiftRoundTripsAndMovesTheExpectedWay) {
  const LatLon points[] = {{35.681236L, 139.767125L},
                           {43.0621L, 141.3544L},
                           {26.2124L, 127.6809L},
                           {24.0L, 153.9L},
                           {36.100578889L, 140.091149167L}};
  for (const LatLon& p : points) {
    const LatLon jgd = BowringDatumShift(DatumDirection::TokyoToJgd, {p.latitude, p.longitude});
    const LatLon back = BowringDatumShift(DatumDirection::JgdToTokyo, {jgd.latitude, jgd.longitude});
    // Both directions start at height 0, so the loop carries the height the
    // first shift produced (tens of metres): well below a millionth of a degree.
    EXPECT_NEAR(back.latitude, p.latitude, 1e-7) << p.latitude;
    EXPECT_NEAR(back.longitude, p.longitude, 1e-7) << p.longitude;
    // In Japan JGD2000 lies 7″ to 18″ north and west of the Tokyo Datum.
    EXPECT_GT((jgd.latitude - p.latitude) * 3600, 7) << p.latitude;
    EXPECT_LT((jgd.latitude - p.latitude) * 3600, 18) << p.latitude;
    EXPECT_LT((jgd.longitude - p.longitude) * 3600, -6) << p.longitude;
    EXPECT_GT((jgd.longitude - p.longitude) * 3600, -16) << p.longitude;
    const LatLon viaHelper = JgdToTokyoLatLon({jgd.latitude, jgd.longitude});
    EXPECT_EQ(viaHelper.latitude, back.latitude);
  }
}

TEST(Geocentric, ThreeParameterShiftAgreesWithTheGridToAFewMetres) {
  // Tsukuba first-order point: GSI grid result 36.10377077065109,
  // 140.08787082896106 (Tokyo 36.100578889, 140.091149167); the
  // three-parameter model differs from the grid by a few metres there.
  const LatLon jgd = BowringDatumShift(DatumDirection::TokyoToJgd, {36.100578889L, 140.091149167L});
  EXPECT_NEAR(jgd.latitude, 36.10377077065109L, 5.0 / 111000);
  EXPECT_NEAR(jgd.longitude, 140.08787082896106L, 5.0 / 90000);
}

TEST(Geocentric, MeshFractionIsThePositionInsideTheThirdMeshCell) {
  struct Case {
    const char* name;
    long double lat, lon;
    const char* code;
    long double t, u;
  };
  const Case cases[] = {
      {"south-west corner", 35 + 40.0L / 60, 139.75L, "53394600", 0, 0},
      {"centre", 35 + 40.0L / 60 + 1.0L / 240, 139.75L + 0.00625L, "53394600", 0.5, 0.5},
      {"near the north-east corner", 35 + 40.0L / 60 + 0.99L / 120, 139.75L + 0.99L * 0.0125L, "53394600",
       0.99, 0.99},
      {"Tokyo station", 35.681236L, 139.767125L, "53394611", 0.74832, 0.37},
  };
  for (const Case& c : cases) {
    const MeshFractionResult f = MeshFraction({c.lat, c.lon});
    ASSERT_TRUE(f.ok) << c.name;
    EXPECT_EQ(f.meshCode, c.code) << c.name;
    EXPECT_NEAR(f.t, c.t, 1e-9) << c.name;
    EXPECT_NEAR(f.u, c.u, 1e-9) << c.name;
  }
  EXPECT_FALSE(MeshFraction({10, 139}).ok);
  EXPECT_FALSE(MeshFraction({35, 170}).ok);
}

}  // namespace
}  // namespace velmora
