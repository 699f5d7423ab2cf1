// Natural Area Codes: worked examples, edges, decoding rules and bad input.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "coords/natural_area_code.h"

namespace velmora {
namespace {

TEST(NacOf, SamplePointAtTwoLengths) {
  const NacCode eight = NacOf(8, {35.7100183L, 139.8107335L});
  ASSERT_TRUE(eight.ok);
  EXPECT_EQ(eight.longitude, "VMHS4HB3");
  EXPECT_EQ(eight.latitude, "NXJH2G3F");
  EXPECT_EQ(eight.text(), "VMHS4HB3 NXJH2G3F");
  EXPECT_EQ(NacOf(4, {35.7100183L, 139.8107335L}).text(), "VMHS NXJH");
  EXPECT_EQ(NacAxisOf(8, 360, 139.8107335L), "VMHS4HB3");
  EXPECT_EQ(NacAxisOf(8, 180, 35.7100183L), "NXJH2G3F");
}

TEST(NacOf, EdgesOfTheRange) {
  struct Row {
    long double lon;
    long double lat;
    const char* text;
  };
  const Row rows[] = {
      {180, 90, "ZZZZZZZZ ZZZZZZZZ"},
      {-180, -90, "00000000 00000000"},
      {0, 0, "H0000000 H0000000"},
      {-0.0L, -0.0L, "H0000000 H0000000"},
  };
  for (const Row& row : rows)
    EXPECT_EQ(NacOf(8, {row.lat, row.lon}).text(), row.text) << row.lon << " " << row.lat;
}

TEST(NacOf, OutsideTheDomainGivesNoResult) {
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  struct Row {
    const char* name;
    int length;
    long double lon;
    long double lat;
  };
  const Row rows[] = {
      {"length 0", 0, 139, 35},
      {"length 13", 13, 139, 35},
      {"longitude beyond 180", 8, 180.5L, 35},
      {"latitude beyond 90", 8, 139, -90.5L},
      {"NaN", 8, nan, 35},
      {"NaN latitude", 8, 139, nan},
  };
  for (const Row& row : rows) {
    const NacCode code = NacOf(row.length, {row.lat, row.lon});
    EXPECT_FALSE(code.ok) << row.name;
    EXPECT_EQ(code.longitude, "") << row.name;
    EXPECT_EQ(code.latitude, "") << row.name;
    EXPECT_EQ(code.text(), "") << row.name;
  }
  EXPECT_EQ(NacAxisOf(8, 0, 0), "");
  EXPECT_EQ(NacAxisOf(8, -360, 0), "");
}

TEST(NacToLatLon, DecodesToTheCentreOfTheCell) {
  const NacReading r = NacToLatLon("NXJH2G3F", "VMHS4HB3");
  ASSERT_TRUE(r.ok);
  EXPECT_NEAR(static_cast<double>(r.point.latitude), 35.7100183, 1e-9);
  EXPECT_NEAR(static_cast<double>(r.point.longitude), 139.8107335, 1e-9);

  const NacReading text = NacTextToLatLon("VMHS4HB3 NXJH2G3F");
  ASSERT_TRUE(text.ok);
  EXPECT_EQ(text.point.latitude, r.point.latitude);
  EXPECT_EQ(text.point.longitude, r.point.longitude);

  // The centre of the cell the characters name, however many there are.
  EXPECT_DOUBLE_EQ(static_cast<double>(NacAxisValue("")), 0.5);
  EXPECT_DOUBLE_EQ(static_cast<double>(NacAxisValue("H")), 15.5 / 30);
  EXPECT_DOUBLE_EQ(static_cast<double>(NacAxisValue("Z0")), 29.0 / 30 + 0.5 / 900);
  EXPECT_DOUBLE_EQ(static_cast<double>(NacAxisValue("00")), 0.5 / 900);
}

TEST(NacToLatLon, SpellingsThatDecodeAlike) {
  const NacReading reference = NacTextToLatLon("VMHS4HB3 NXJH2G3F");
  const char* rows[] = {
      "vmhs4hb3 nxjh2g3f",                  // lower case
      "VMAHS4HB3 NXJHE2G3F",                // vowels skipped
      "VM-HS4HB3 NXJH2G3F*",                // signs skipped
      "  VMHS4HB3   NXJH2G3F  ",            // extra blanks
      "VMHS4HB3\xE3\x80\x80NXJH2G3F",       // ideographic space
      "ＶＭＨＳ４ＨＢ３ ＮＸＪＨ２Ｇ３Ｆ",  // full-width forms
      "VMHS4HB3 NXJH2G3F 123",              // a third group is ignored
  };
  for (const char* text : rows) {
    const NacReading r = NacTextToLatLon(text);
    ASSERT_TRUE(r.ok) << text;
    EXPECT_EQ(r.point.latitude, reference.point.latitude) << text;
    EXPECT_EQ(r.point.longitude, reference.point.longitude) << text;
  }
}

TEST(NacToLatLon, BlankOrMalformedTextsGiveNoResult) {
  const char* rows[] = {
      "",             // blank
      "   ",          // blanks only
      "VMHS4HB3",     // one group
      "VMHS4HB3 N",   // second group of one character
      "V NXJH2G3F",   // first group of one character
      "VMHS4HB3 AE",  // no character of the alphabet in the second group
      "!! ??",        // nothing readable
  };
  for (const char* text : rows) {
    const NacReading r = NacTextToLatLon(text);
    EXPECT_FALSE(r.ok) << text;
    EXPECT_EQ(r.point.latitude, 0) << text;
    EXPECT_EQ(r.point.longitude, 0) << text;
  }
  EXPECT_FALSE(NacToLatLon("", "VMHS").ok);
  EXPECT_FALSE(NacToLatLon("NX", "V").ok);
  EXPECT_TRUE(NacToLatLon("NX", "VM").ok);
}

// Encoding truncates, so a shorter code is the leading part of a longer one,
// and every code decodes to within half a cell of its point (plus the
// rounding to double of each encoding step, far below 1e-12 degree).
TEST(NacOf, RoundTripAndPrefixStability) {
  std::mt19937_64 random(3);
  std::uniform_real_distribution<double> lat(-90, 90), lon(-180, 180);
  for (int i = 0; i < 20000; ++i) {
    const double a = lat(random), b = lon(random);
    const NacCode full = NacOf(12, {a, b});
    ASSERT_TRUE(full.ok);
    for (int length = 1; length < 12; ++length) {
      const NacCode code = NacOf(length, {a, b});
      ASSERT_EQ(full.longitude.compare(0, static_cast<std::size_t>(length), code.longitude), 0) << b;
      ASSERT_EQ(full.latitude.compare(0, static_cast<std::size_t>(length), code.latitude), 0) << a;
    }
    for (int length : {2, 4, 8}) {
      const NacCode code = NacOf(length, {a, b});
      const NacReading r = NacToLatLon(code.latitude, code.longitude);
      ASSERT_TRUE(r.ok);
      const double cells = std::pow(30.0, length);
      ASSERT_LE(std::fabs(static_cast<double>(r.point.latitude) - a), 180 / cells / 2 + 1e-12)
          << a << " " << length;
      ASSERT_LE(std::fabs(static_cast<double>(r.point.longitude) - b), 360 / cells / 2 + 1e-12)
          << b << " " << length;
    }
  }
}

}  // namespace
}  // namespace velmora
