// ReadCheckedLatLon: the point every command computes with must be exactly
// the number the decimal-degree texts of CheckLatLon read back as, for every
// notation a cell may hold, so that a result never differs from what the
// texts the user sees would give.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <random>
#include <string>

#include "common/number_format.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

// Same value and same sign of zero.
// A latitude and longitude text with what the case is about.
struct NamedPair {
  // Printed with every failure message to identify the row.
  const char* name;
  const char* lat;
  const char* lon;
};

// Using == alone would treat −0 and +0 as equal, so the sign bit is compared too; this is what the
// "-0" row relies on.
bool SameBits(long double a, long double b) { return a == b && std::signbit(a) == std::signbit(b); }

// Checks both forms of ReadCheckedLatLon against CheckLatLon read back.
void ExpectAsTextsReadBack(const std::string& lat, const std::string& lon, const std::string& name) {
  const DisplayFormatSettings settings;
  const LatLonTextPair checked = CheckLatLon(lat, lon, settings);
  const std::optional<LatLon> point = ReadCheckedLatLon(lat, lon, settings);
  // Filled with ok true and "stale" so the test sees that the out-parameter form overwrites all
  // three fields.
  LatLonTextPair texts{true, "stale", "stale"};
  const std::optional<LatLon> withTexts = ReadCheckedLatLon(lat, lon, settings, texts);
  // Fatal, so the dereferences below never run on an empty optional.
  ASSERT_EQ(point.has_value(), checked.ok) << name;
  ASSERT_EQ(withTexts.has_value(), checked.ok) << name;
  EXPECT_EQ(texts.ok, checked.ok) << name;
  EXPECT_EQ(texts.latitude, checked.latitude) << name;
  EXPECT_EQ(texts.longitude, checked.longitude) << name;
  if (!checked.ok) return;
  // The expected point is the decimal text parsed back. It must match exactly, not just closely,
  // so a command's result equals what the shown texts give.
  const std::optional<long double> expectedLat = ParseDecimal(checked.latitude);
  const std::optional<long double> expectedLon = ParseDecimal(checked.longitude);
  ASSERT_TRUE(expectedLat && expectedLon) << name;
  EXPECT_TRUE(SameBits(point->latitude, *expectedLat)) << name << ": " << checked.latitude;
  EXPECT_TRUE(SameBits(point->longitude, *expectedLon)) << name << ": " << checked.longitude;
  // The form with texts must give the same point as the form without.
  EXPECT_TRUE(*withTexts == *point) << name;
}

TEST(ReadCheckedLatLon, EveryNotationGivesTheValueOfItsDecimalTexts) {
  const NamedPair rows[] = {
      {"decimal", "35.7100183", "139.8107335"},
      {"signed decimal", "-35.5", "+139.25"},
      {"more than 15 significant digits", "35.123456789012345678", "139.98765432109876543"},
      {"zero", "0", "0.0"},
      {"negative zero reads as +0", "-0", "-0.000"},
      {"below 0.001: the exponent form", "0.0001234", "-0.00000987"},
      {"exponent notation", "1E-5", "1.5e2"},
      {"packed", "354236.0659", "1394838.6406"},
      {"signed packed", "-354236.0659", "-1394838.6406"},
      {"hemisphere prefix", "N 35ﾟ42'36.0659\"", "E 139ﾟ48'38.6406\""},
      {"southern and western marks", "S 35ﾟ42'36.0659\"", "W 139ﾟ48'38.6406\""},
      {"kanji", "北緯35度42分36.0659秒", "東経139度48分38.6406秒"},
      {"surveying form", "35°.42′36″0659", "139°.48′38″6406"},
      {"full-width", "３５．７１", "１３９．８１"},
      {"blanks around", "  35.5\u3000", "\t139.5 "},
      {"the edges", "90", "-180"},
      {"seconds just below a minute", "35ﾟ42'59.99999999\"", "139ﾟ59'59.999999999\""},
      {"negative decimals", "-33.8567844", "-151.2152967"},
      {"kanji beside packed", "北緯35度41分22.5秒", "1394122.5"},
      {"degrees minutes seconds", "35 41 22.5", "139 46 1.6"},
      {"many digits, rounded to 15", "35.68123620000000001", "139.767124812345678"},
      {"small values in exponent form", "0.0000123", "-0.0009"},
      {"just plain", "0.001", "0.0015"},
      {"trailing zeros", "35.100", "139.500000"},
  };
  // Each row checks both forms of ReadCheckedLatLon against CheckLatLon: the same ok flag, the
  // same texts, and a point bit-equal to those texts read back.
  for (const NamedPair& row : rows) ExpectAsTextsReadBack(row.lat, row.lon, row.name);
}

TEST(ReadCheckedLatLon, RejectedPairsGiveNoPointAndEmptyTexts) {
  const NamedPair rows[] = {
      {"empty latitude", "", "139.5"},
      {"empty longitude", "35.5", ""},
      {"no digit near the start", "abcde35.5", "139.5"},
      {"beyond 90", "90.0000001", "139.5"},
      {"beyond 180", "35.5", "-180.5"},
      {"60 minutes", "35ﾟ60'00\"", "139.5"},
      {"a fourth number", "35 41 22 1", "139.5"},
      {"latitude beyond 90", "91", "139"},
      {"no digit", "north", "east"},
  };
  for (const NamedPair& row : rows) {
    // The empty braces pass value-initialised settings.
    EXPECT_FALSE(ReadCheckedLatLon(row.lat, row.lon, {})) << row.name;
    LatLonTextPair texts{true, "stale", "stale"};
    // On rejection the out-parameter must be reset to ok false and two empty texts, not left
    // holding "stale".
    EXPECT_FALSE(ReadCheckedLatLon(row.lat, row.lon, {}, texts)) << row.name;
    EXPECT_FALSE(texts.ok) << row.name;
    EXPECT_EQ(texts.latitude, "") << row.name;
    EXPECT_EQ(texts.longitude, "") << row.name;
  }
}

// Random points written with 0..20 decimals and in degrees, minutes and
// seconds: every one reads back bit for bit as its texts do.
TEST(ReadCheckedLatLon, RandomPointsInDecimalAndSexagesimalText) {
  // A fixed seed makes the 20000 cases repeat on every run.
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> latitude(-90, 90);
  std::uniform_real_distribution<double> longitude(-180, 180);
  std::uniform_int_distribution<int> decimals(0, 20);
  char lat[64];
  char lon[64];
  for (int i = 0; i < 20000; ++i) {
    const double a = latitude(random);
    const double b = longitude(random);
    const int n = decimals(random);
    // n ranges over 0 to 20 decimals; with n = 0 a latitude of −35.7 prints as "-36".
    std::snprintf(lat, sizeof lat, "%.*f", n, a);
    std::snprintf(lon, sizeof lon, "%.*f", n, b);
    ExpectAsTextsReadBack(lat, lon, std::string("decimal ") + lat + " " + lon);
    // Degrees and minutes are cut from the magnitude by truncation, with the sign carried by a
    // leading "-". For 35.71 that gives 35, then 42 from 0.71×60 = 42.6, then about 36 seconds.
    // The seconds are capped at 59.999 before printing.
    const auto sexagesimal = [n](double value, char* out, std::size_t size) {
      const double magnitude = std::fabs(value);
      const int degrees = static_cast<int>(magnitude);
      const int minutes = static_cast<int>((magnitude - degrees) * 60);
      const double seconds = std::fmin((magnitude - degrees - minutes / 60.0) * 3600, 59.999);
      // n % 10 gives 0 to 9 second decimals; a text that rounds to 60 seconds still tests
      // agreement, because the helper compares accepted and rejected results alike.
      std::snprintf(out, size, "%s%d %d %.*f", value < 0 ? "-" : "", degrees, minutes, n % 10, seconds);
    };
    sexagesimal(a, lat, sizeof lat);
    sexagesimal(b, lon, sizeof lon);
    ExpectAsTextsReadBack(lat, lon, std::string("sexagesimal ") + lat + " / " + lon);
  }
}

}  // namespace
}  // namespace velmora
