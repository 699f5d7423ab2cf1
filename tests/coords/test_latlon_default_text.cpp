// The row loops write the default-style texts alone (`LatLonToDefaultText`,
// the string form of `FormatLatLonDefault`) and the validity test writes the
// decimal degrees alone (`CheckLatLon`), instead of converting the pair into
// every notation. These tests hold them to the full conversion: the
// same characters, the same ok, for many texts of every notation and every
// default style and digit setting.
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/format_preview.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

struct TextPair {
  std::string latitude, longitude;
};

// Texts as cells and commands give them: general forms of computed values
// (the mesh and NAC commands), decimals with any number of digits, every
// sexagesimal style, packed numbers, values that round up to a full minute,
// tiny values in exponent form, and texts the reader refuses.
std::vector<TextPair> SampleTexts() {
  std::vector<TextPair> pairs = {
      {"35.7100183", "139.8107335"},
      {"35", "139"},
      {"0", "0"},
      {"-0.00001", "0.00001"},
      {"1E-5", "-1.5E-7"},
      {"0.0001", "-0.0001"},
      {"89.99999999999999", "179.999999999999999"},
      {"-90", "-180"},
      {"35.999999999", "139.9999999999"},
      {"35.9999999722", "139.9999999722"},
      {"N 35ﾟ42'36.0659\"", "E 139ﾟ48'38.6406\""},
      {"35ﾟ42'36.0659\" S", "139ﾟ48'38.6406\"W"},
      {"北緯35度42分36.0659秒", "東経139度48分38.6406秒"},
      {"354236.0659", "1394838.6406"},
      {"-354236.0659", "-1394838.6406"},
      {"35°.42′36″0659", "139°.48′38″6406"},
      {"35 59 59.99999", "139 59 59.999996"},
      {"  35.5 ", "139.25"},
      {"", "139"},
      {"35", ""},
      {"abc", "139"},
      {"95", "139"},
      {"35", "181"},
      {"35 61 0", "139"},
      {"35 30 22-5", "139"},
  };
  std::mt19937_64 random(20261213);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0);
  std::uniform_real_distribution<double> longitude(-180.0, 180.0);
  std::uniform_int_distribution<int> digits(1, 18);
  std::uniform_int_distribution<int> decimals(0, 12);
  for (int i = 0; i < 400; ++i) {
    const long double lat = latitude(random), lon = longitude(random);
    pairs.push_back({FormatGeneral(lat), FormatGeneral(lon)});
    pairs.push_back({FormatGeneral(lat, digits(random)), FormatGeneral(lon, digits(random))});
    pairs.push_back({FormatFixed(lat, decimals(random)), FormatFixed(lon, decimals(random))});
    // A mesh cell corner: whole seconds of arc.
    const long double south = static_cast<int>(lat * 120) / 120.0L;
    const long double west = static_cast<int>(lon * 80) / 80.0L;
    pairs.push_back({FormatGeneral(south), FormatGeneral(west)});
    pairs.push_back({FormatGeneral(south + 1.0L / 240), FormatGeneral(west + 0.00625L)});
  }
  return pairs;
}

// Every default style with every number of digits it uses: decimal with
// 0 … 18 decimals, zero-filled or not; each sexagesimal style with 0 … 18
// second decimals.
std::vector<DisplayFormatSettings> EverySetting() {
  std::vector<DisplayFormatSettings> all;
  for (int decimals = 0; decimals <= DisplayFormatRanges::kDecimalDigitsMax; ++decimals) {
    for (bool zeroFill : {false, true}) {
      DisplayFormatSettings s;
      s.latLonStyle = LatLonStyle::Decimal;
      s.decimalDigits = decimals;
      s.zeroFill = zeroFill;
      s.secondDigits = decimals % 7;  // not used by the decimal style
      all.push_back(s);
    }
  }
  for (int style = 0; style <= DisplayFormatRanges::kSexagesimalStyleMax; ++style) {
    for (int seconds = 0; seconds <= DisplayFormatRanges::kSecondDigitsMax; ++seconds) {
      DisplayFormatSettings s;
      s.latLonStyle = LatLonStyle::Sexagesimal;
      s.sexagesimalStyle = SexagesimalStyleFromIndex(style);
      s.secondDigits = seconds;
      s.decimalDigits = seconds % 9;  // not used by the sexagesimal styles
      s.zeroFill = seconds % 2 == 0;
      all.push_back(s);
    }
  }
  return all;
}

std::string Describe(const DisplayFormatSettings& s, const TextPair& p) {
  return "style " + std::to_string(IndexOf(s.latLonStyle)) + "/" +
         std::to_string(IndexOf(s.sexagesimalStyle)) + " decimals " + std::to_string(s.decimalDigits) +
         (s.zeroFill ? " zero-filled" : "") + " seconds " + std::to_string(s.secondDigits) + " texts \"" +
         p.latitude + "\" \"" + p.longitude + "\"";
}

TEST(LatLonDefaultText, SlotsTwelveAndThirteenAloneMatchTheFullConversion) {
  const std::vector<TextPair> pairs = SampleTexts();
  LatLonTextSet full;
  std::string latitude = "left over", longitude = "left over";  // reused like a row loop does
  int accepted = 0;
  for (const DisplayFormatSettings& settings : EverySetting()) {
    for (const TextPair& p : pairs) {
      const bool expected = ConvertLatLonText(p.latitude, p.longitude, settings, full);
      const bool ok = LatLonToDefaultText(p.latitude, p.longitude, settings, latitude, longitude);
      const LatLonTextPair check = CheckLatLon(p.latitude, p.longitude, settings);
      ASSERT_EQ(ok, expected) << Describe(settings, p);
      ASSERT_EQ(check.ok, expected) << Describe(settings, p);
      if (!ok) {
        ASSERT_TRUE(latitude.empty() && longitude.empty()) << Describe(settings, p);
        ASSERT_TRUE(check.latitude.empty() && check.longitude.empty()) << Describe(settings, p);
        continue;
      }
      ++accepted;
      ASSERT_EQ(latitude, full[12]) << Describe(settings, p);
      ASSERT_EQ(longitude, full[13]) << Describe(settings, p);
      // The validity test writes slots 0 and 1 alone.
      ASSERT_EQ(check.latitude, full[0]) << Describe(settings, p);
      ASSERT_EQ(check.longitude, full[1]) << Describe(settings, p);
    }
  }
  EXPECT_GT(accepted, 100000);
}

TEST(LatLonDefaultText, PreviewSamplesAloneMatchTheFullPreview) {
  const std::vector<TextPair> pairs = SampleTexts();
  std::string latitude = "left over", longitude = "left over";
  int accepted = 0;
  for (const DisplayFormatSettings& settings : EverySetting()) {
    for (const TextPair& p : pairs) {
      const FormatPreview preview = BuildFormatPreview(p.latitude, p.longitude, settings);
      const bool expected =
          preview.ok && !preview.defaultLatitude.empty() && !preview.defaultLongitude.empty();
      const bool ok = FormatLatLonDefault(p.latitude, p.longitude, settings, latitude, longitude);
      ASSERT_EQ(ok, expected) << Describe(settings, p);
      if (!ok) {
        ASSERT_TRUE(latitude.empty() && longitude.empty()) << Describe(settings, p);
        continue;
      }
      ++accepted;
      ASSERT_EQ(latitude, preview.defaultLatitude) << Describe(settings, p);
      ASSERT_EQ(longitude, preview.defaultLongitude) << Describe(settings, p);
      const LatLonTextPair pair = FormatLatLonDefault(p.latitude, p.longitude, settings);
      ASSERT_TRUE(pair.ok);
      ASSERT_EQ(pair.latitude, latitude);
      ASSERT_EQ(pair.longitude, longitude);
    }
  }
  EXPECT_GT(accepted, 100000);
}

}  // namespace
}  // namespace velmora
