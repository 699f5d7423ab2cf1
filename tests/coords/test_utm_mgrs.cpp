// UTM and MGRS: zones and bands, the forward series, the five text styles,
// reading both kinds of text back, and texts that cannot be read.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "coords/utm_mgrs.h"

#ifdef VELMORA_HAVE_GEOGRAPHICLIB
#include <GeographicLib/TransverseMercatorExact.hpp>
#endif

namespace velmora {
namespace {

constexpr long double kSampleLat = 35.7100183L;
constexpr long double kSampleLon = 139.8107335L;

// Ground distance in metres between two nearby points (a sphere is enough).
double MetresBetween(long double lat1, long double lon1, long double lat2, long double lon2) {
  const double k = 6371000.0 * 3.14159265358979323846 / 180;
  const double dy = static_cast<double>(lat1 - lat2) * k;
  const double dx =
      static_cast<double>(lon1 - lon2) * k * std::cos(static_cast<double>(lat1) * 3.14159265358979 / 180);
  return std::hypot(dx, dy);
}

TEST(UtmZoneOf, ZonesAndTheirEdges) {
  const std::pair<long double, int> rows[] = {
      {-180, 1}, {-174.0001L, 1}, {-174, 2}, {-0.0001L, 30},  {0, 31},   {5.9999L, 31},
      {6, 32},   {139.81L, 54},   {174, 60}, {179.9999L, 60}, {180, 61},
  };
  for (const auto& [lon, zone] : rows) EXPECT_EQ(UtmZoneOf(lon), zone) << lon;
  EXPECT_EQ(UtmZoneOf(180.0001L), 0);
  EXPECT_EQ(UtmZoneOf(std::numeric_limits<long double>::quiet_NaN()), 0);
  EXPECT_EQ(UtmCentralMeridian(54), 141);
  EXPECT_EQ(UtmCentralMeridian(1), -177);
}

// Truncated toward zero, except that between -1 and 0 the band is that of
// the southern hemisphere whose northing the point gets.
TEST(UtmBandOf, LatitudeTruncatedTowardZero) {
  const std::pair<long double, char> rows[] = {
      {-90, 'A'},    {-85, 'A'},    {-84.5L, 'C'}, {-80, 'C'},    {-72, 'D'},   {-16.5L, 'L'},
      {-8.5L, 'M'},  {-8, 'M'},     {-0.5L, 'M'},  {0, 'N'},      {7.99L, 'N'}, {8, 'P'},
      {35.71L, 'S'}, {71.99L, 'W'}, {72, 'X'},     {83.99L, 'X'}, {84, 'Z'},    {90, 'Z'},
  };
  for (const auto& [lat, band] : rows) EXPECT_EQ(UtmBandOf(lat), band) << lat;
  EXPECT_EQ(UtmBandOf(90.5L), '\0');
  EXPECT_EQ(UtmBandOf(std::numeric_limits<long double>::quiet_NaN()), '\0');
}

TEST(UtmPointOf, SamplePoint) {
  const UtmPoint p = UtmPointOf({kSampleLat, kSampleLon});
  ASSERT_TRUE(p.ok);
  EXPECT_EQ(p.zone, 54);
  EXPECT_EQ(p.zoneText(), "54");
  EXPECT_EQ(p.band, 'S');
  EXPECT_NEAR(static_cast<double>(p.easting), 392420.727, 5e-4);
  EXPECT_NEAR(static_cast<double>(p.northing), 3952437.829, 5e-4);

  const MgrsParts m = MgrsPartsOf({kSampleLat, kSampleLon});
  ASSERT_TRUE(m.ok);
  EXPECT_EQ(m.column, 'U');
  EXPECT_EQ(m.row, 'E');
  EXPECT_EQ(UtmPointOf({0, -153}).zoneText(), "05");
}

TEST(UtmPointOf, SouthernFalseNorthingFollowsTheSignNotTheBand) {
  const UtmPoint justSouth = UtmPointOf({-0.5L, 139});
  ASSERT_TRUE(justSouth.ok);
  EXPECT_EQ(justSouth.band, 'M');
  EXPECT_GT(justSouth.northing, 9.9e6L);
  const UtmPoint band = UtmPointOf({-8.5L, 139});
  EXPECT_EQ(band.band, 'M');
  EXPECT_GT(band.northing, 9e6L);
  EXPECT_LT(band.northing, 1e7L);
  EXPECT_NEAR(static_cast<double>(UtmPointOf({0, 141}).northing), 0, 1e-9);
  EXPECT_NEAR(static_cast<double>(UtmPointOf({0, 141}).easting), 500000, 1e-9);
}

#ifdef VELMORA_HAVE_GEOGRAPHICLIB
// The series stops at p⁴/p³: in and around Japan it stays within 10 cm of an
// exact transverse Mercator on the same ellipsoid (northing worst, about
// 8 cm near the zone edges). A wrong constant or term shows as metres.
TEST(UtmPointOf, WithinCentimetresOfExactTransverseMercator) {
  const double a = 6378137, b = 6356752.314;
  const GeographicLib::TransverseMercatorExact exact(a, 1 - b / a, 0.9996);
  for (double lat = 20; lat <= 46; lat += 0.5) {
    for (double lon = 122; lon <= 154; lon += 0.2) {
      const UtmPoint p = UtmPointOf({lat, lon});
      ASSERT_TRUE(p.ok);
      double x, y;
      exact.Forward(static_cast<double>(UtmCentralMeridian(p.zone)), lat, lon, x, y);
      EXPECT_NEAR(static_cast<double>(p.northing), y, 0.10) << lat << " " << lon;
      EXPECT_NEAR(static_cast<double>(p.easting) - 500000, x, 0.06) << lat << " " << lon;
    }
  }
}
#endif

TEST(MgrsTextOf, FiveStylesTruncateTheDigits) {
  const char* expected[] = {"54 S 392420 3952437", "54SUE9242052437", "54SUE92425243", "54SUE924524",
                            "54SUE9252"};
  for (int style = 0; style < 5; ++style)
    EXPECT_EQ(MgrsTextOf(static_cast<MgrsStyle>(style), {kSampleLat, kSampleLon}), expected[style]) << style;
  EXPECT_EQ(MgrsTextOf(static_cast<MgrsStyle>(5), {kSampleLat, kSampleLon}), "");
  EXPECT_EQ(MgrsTextOf(static_cast<MgrsStyle>(-1), {kSampleLat, kSampleLon}), "");
  EXPECT_EQ(MgrsTextOf(MgrsStyle::kMgrs1m, {91, kSampleLon}), "");
  EXPECT_EQ(MgrsTextOf(MgrsStyle::kMgrs1m, {kSampleLat, std::numeric_limits<long double>::quiet_NaN()}), "");
  // Leading zeros of the zone and of the digits.
  EXPECT_EQ(MgrsTextOf(MgrsStyle::kUtm1m, {0, -153}), "05 N 500000 0");
  EXPECT_EQ(MgrsTextOf(MgrsStyle::kMgrs1m, {0, -153}), "05NNA0000000000");
}

TEST(MgrsTextToLatLon, TextsReadBackToTheSouthWestCornerOfTheirSquare) {
  const UtmReading corner = UtmTextToLatLon("54 S 392420 3952430");
  ASSERT_TRUE(corner.ok);
  const UtmReading mgrs10 = MgrsTextToLatLon("54SUE92425243");
  ASSERT_TRUE(mgrs10.ok);
  EXPECT_NEAR(static_cast<double>(mgrs10.point.latitude), static_cast<double>(corner.point.latitude), 1e-12);
  EXPECT_NEAR(static_cast<double>(mgrs10.point.longitude), static_cast<double>(corner.point.longitude),
              1e-12);

  const UtmReading utm = UtmTextToLatLon("54 S 392420 3952437");
  ASSERT_TRUE(utm.ok);
  EXPECT_LT(MetresBetween(utm.point.latitude, utm.point.longitude, kSampleLat, kSampleLon), 1.5);

  // Equivalent spellings of the same text.
  const UtmReading mgrs1 = MgrsTextToLatLon("54SUE9242052437");
  ASSERT_TRUE(mgrs1.ok);
  for (const char* text :
       {"54sue9242052437", "54S UE 92420 52437", " 54SUE9242052437 ", "５４ＳＵＥ９２４２０５２４３７"}) {
    const UtmReading r = MgrsTextToLatLon(text);
    ASSERT_TRUE(r.ok) << text;
    EXPECT_EQ(r.point.latitude, mgrs1.point.latitude) << text;
    EXPECT_EQ(r.point.longitude, mgrs1.point.longitude) << text;
  }
  for (const char* text :
       {"54,S,392420,3952437", "54 s 392420 3952437", "54  S, 392420 ,3952437", "54\tS\t392420\t3952437"}) {
    const UtmReading r = UtmTextToLatLon(text);
    ASSERT_TRUE(r.ok) << text;
    EXPECT_EQ(r.point.latitude, utm.point.latitude) << text;
    EXPECT_EQ(r.point.longitude, utm.point.longitude) << text;
  }
  // An odd number of digits gives the northing the extra digit.
  const UtmReading odd = MgrsTextToLatLon("54SUE924252437");
  const UtmReading even = MgrsTextToLatLon("54SUE9242052437");
  EXPECT_EQ(odd.point.latitude, even.point.latitude);
  EXPECT_EQ(odd.point.longitude, even.point.longitude);
  // No digits: the south-west corner of the 100 km square.
  const UtmReading square = MgrsTextToLatLon("54SUE");
  const UtmReading squareUtm = UtmTextToLatLon("54 S 300000 3900000");
  ASSERT_TRUE(square.ok);
  EXPECT_NEAR(static_cast<double>(square.point.latitude), static_cast<double>(squareUtm.point.latitude),
              1e-12);
  // A zone below 10 may be written with one digit.
  const UtmReading oneDigit = MgrsTextToLatLon("4QFJ1234567890");
  const UtmReading twoDigits = MgrsTextToLatLon("04QFJ1234567890");
  ASSERT_TRUE(oneDigit.ok);
  EXPECT_EQ(oneDigit.point.latitude, twoDigits.point.latitude);
  EXPECT_EQ(oneDigit.point.longitude, twoDigits.point.longitude);
}

// Write then read: within the 1 m truncation plus the few centimetres by
// which the forward series and the inverse formulas disagree.
TEST(MgrsTextToLatLon, RoundTripWithinAMetreAndAHalf) {
  for (double lat = -80; lat <= 84; lat += 0.75) {
    for (double lon = -180; lon <= 180; lon += 3.7) {
      const std::string mgrs = MgrsTextOf(MgrsStyle::kMgrs1m, {lat, lon});
      const UtmReading m = MgrsTextToLatLon(mgrs);
      ASSERT_TRUE(m.ok) << mgrs;
      ASSERT_LT(MetresBetween(m.point.latitude, m.point.longitude, lat, lon), 1.5)
          << lat << " " << lon << " " << mgrs;
      const std::string utm = MgrsTextOf(MgrsStyle::kUtm1m, {lat, lon});
      const UtmReading u = UtmTextToLatLon(utm);
      ASSERT_TRUE(u.ok) << utm;
      ASSERT_LT(MetresBetween(u.point.latitude, u.point.longitude, lat, lon), 1.5)
          << lat << " " << lon << " " << utm;
    }
  }
  // South of the equator the band comes from the latitude truncated toward
  // zero, so points up to a degree below a band's limit carry its letter;
  // they read back too (found by fuzzing: "4CEE" read, written as
  // "04DED0000099999", read back 1,900 km away).
  for (int limit : {-8, -16, -24, -32, -40, -48, -56, -64, -72}) {
    for (long double below : {0.05L, 0.5L, 0.95L, 0.999L}) {
      for (long double lon : {-159.0L, -157.5L, 3.1L, 139.9L}) {
        const long double lat = limit - below;
        const std::string mgrs = MgrsTextOf(MgrsStyle::kMgrs1m, {lat, lon});
        const UtmReading m = MgrsTextToLatLon(mgrs);
        ASSERT_TRUE(m.ok) << mgrs;
        EXPECT_LT(MetresBetween(m.point.latitude, m.point.longitude, lat, lon), 1.5)
            << lat << " " << lon << " " << mgrs;
      }
    }
  }
  // At and next to the poles, where a metre of easting turns the longitude
  // by degrees and the text of the pole itself lies just beyond it
  // (regression: "31 A 500000 2035" and "31AEA0000002035", written for
  // latitude -90, were not read back).
  for (const long double lat : {-90.0L, -89.9999L, -89.5L, 89.9999L, 90.0L}) {
    for (const long double lon : {-179.0L, 0.0L, 3.0L, 139.0L, 180.0L}) {
      for (const MgrsStyle style : {MgrsStyle::kUtm1m, MgrsStyle::kMgrs1m}) {
        const std::string text = MgrsTextOf(style, {lat, lon});
        const UtmReading back = style == MgrsStyle::kUtm1m ? UtmTextToLatLon(text) : MgrsTextToLatLon(text);
        ASSERT_TRUE(back.ok) << lat << " " << lon << " " << text;
        EXPECT_LT(MetresBetween(back.point.latitude, back.point.longitude, lat, lon), 1.5)
            << lat << " " << lon << " " << text;
      }
    }
  }
  for (const UtmReading& pole : {UtmTextToLatLon("31 A 500000 2035"), MgrsTextToLatLon("31AEA0000002035")}) {
    ASSERT_TRUE(pole.ok);
    EXPECT_EQ(pole.point.latitude, -90);
  }
  const UtmReading found = MgrsTextToLatLon("04DED0000099999");
  ASSERT_TRUE(found.ok);
  EXPECT_NEAR(static_cast<double>(found.point.latitude), -72.9957, 1e-4);
  // Longitude 180 is zone 61 and reads back.
  const UtmReading edge = MgrsTextToLatLon(MgrsTextOf(MgrsStyle::kMgrs1m, {35, 180}));
  ASSERT_TRUE(edge.ok);
  EXPECT_LT(MetresBetween(edge.point.latitude, edge.point.longitude, 35, 180), 1.5);
  // Just south of the equator (regression: written with band "N" and a
  // southern northing, read back about 1,950 km north).
  for (const long double lat : {-0.5L, -0.999L, -0.0001L}) {
    EXPECT_EQ(MgrsTextOf(MgrsStyle::kUtm1m, {lat, 139}).substr(0, 5), "54 M ") << lat;
    for (int style : {0, 1}) {
      const std::string text = MgrsTextOf(static_cast<MgrsStyle>(style), {lat, 139});
      const UtmReading back = style == 0 ? UtmTextToLatLon(text) : MgrsTextToLatLon(text);
      ASSERT_TRUE(back.ok) << text;
      EXPECT_LT(MetresBetween(back.point.latitude, back.point.longitude, lat, 139), 1.5) << text;
    }
  }
}

// What a reader reads must lie in the text's band and zone.
TEST(UtmReaders, PointsOutsideTheirBandOrZoneGiveNoResult) {
  const struct {
    const char* text;
    bool utm;
  } rows[] = {
      {"54 N 392420 9944700", true},   // "N" with a southern northing, as once written for -0.5°
      {"54 S 392420 8952437", true},   // 80° north under band "S"
      {"54 S 9392420 3952437", true},  // an easting far outside the zone (longitude 274° once)
      {"54 S -92420000 3952437", true}, {"01 C 99999999 1", true},  // longitude 1880° once
      {"54NUE9242052437", false},                                   // the sample square under band "N"
      {"31 A 500000 1000", true},                                   // a kilometre beyond the south pole
      {"31AEA0000001000", false},
  };
  for (const auto& row : rows) {
    const UtmReading r = row.utm ? UtmTextToLatLon(row.text) : MgrsTextToLatLon(row.text);
    EXPECT_FALSE(r.ok) << row.text << " read as " << static_cast<double>(r.point.latitude) << " "
                       << static_cast<double>(r.point.longitude);
  }
  EXPECT_TRUE(UtmTextToLatLon("54 S 392420 3952437").ok);
  EXPECT_TRUE(UtmTextToLatLon("54  S  392420   3952437").ok) << "several blanks between the parts";
}

TEST(MgrsTextToLatLon, UnreadableTextsGiveNoResult) {
  const char* rows[] = {
      "",                   // empty
      "   ",                // blanks only
      "54",                 // zone only
      "54SU",               // no row letter
      "SUE9242052437",      // no zone
      "XXSUE9242052437",    // zone not a number
      "00SUE9242052437",    // zone 0
      "62SUE9242052437",    // zone 62
      "123SUE9242052437",   // three-digit zone
      "54IUE9242052437",    // "I" is no band
      "54BUE9242052437",    // "B" is no band
      "54SIE9242052437",    // "I" is no column letter
      "54SAE9242052437",    // "A" is not a column of zone 54
      "54SUW9242052437",    // "W" is no row letter
      "54SUE92420x2437",    // a letter among the digits
      "54SUE924205243712",  // more than ten digits
      "54SUE9242-52437",    // a sign
  };
  for (const char* text : rows) {
    const UtmReading r = MgrsTextToLatLon(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_EQ(r.point.latitude, 0) << text;
    EXPECT_EQ(r.point.longitude, 0) << text;
  }
}

TEST(UtmTextToLatLon, UnreadableTextsGiveNoResult) {
  const char* rows[] = {
      "",                         // empty
      "54 S 392420",              // three parts
      "54 S 392420 3952437 12",   // five parts
      "54 S abc 3952437",         // easting not a number
      "54 S 392420 3952437m",     // unit after the northing
      "0 S 392420 3952437",       // zone 0
      "62 S 392420 3952437",      // zone 62
      "5A S 392420 3952437",      // zone not a number
      "-5 S 392420 3952437",      // signed zone
      "54 I 392420 3952437",      // "I" is no band
      "54 SU 392420 3952437",     // two letters for the band
      "54 S 392420 1e400",        // out of range
      "54 S 392420 99999999999",  // beyond the pole
  };
  for (const char* text : rows) {
    const UtmReading r = UtmTextToLatLon(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_EQ(r.point.latitude, 0) << text;
    EXPECT_EQ(r.point.longitude, 0) << text;
  }
}

}  // namespace
}  // namespace velmora
