/*
 * Tests BuildFormatPreview and FormatLatLonDefault against fixed strings for the sample coordinate
 * and its digit settings. A preview holds the sample in decimal and default styles, the
 * sexagesimal renderings, and the north-south and east-west error texts in metres. An invalid
 * sample gives ok false and empty texts.
 */
#include <gtest/gtest.h>

#include "coords/format_preview.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

TEST(FormatPreview, InitialSampleShowsTheDocumentedPrecision) {
  const DisplayFormatSettings settings;  // 8 decimals, 4 second decimals
  const FormatPreview preview = BuildFormatPreview(kSampleLatitudeText, kSampleLongitudeText, settings);
  ASSERT_TRUE(preview.ok);
  EXPECT_EQ(preview.latitudeErrorDecimal, "南北 ± 0.0011095363 m");
  EXPECT_EQ(preview.longitudeErrorDecimal, "東西 ± 0.0009049262 m");
  // The sexagesimal error comes from 1e-4″ = 1e-4/3600°, against 1e-8° for decimal, a ratio of
  // about 2.78, as in 0.0030820454 / 0.0011095363.
  EXPECT_EQ(preview.latitudeErrorSexagesimal, "南北 ± 0.0030820454 m");
  EXPECT_EQ(preview.longitudeErrorSexagesimal, "東西 ± 0.0025136838 m");
  // The leading space pads the two-digit latitude to the width of a three-digit longitude.
  EXPECT_EQ(preview.latitude, " 35.7100183");
  EXPECT_EQ(preview.longitude, "139.8107335");
  EXPECT_EQ(preview.formattedLatitude, " 35.7100183");
  EXPECT_EQ(preview.formattedLongitude, "139.8107335");
  EXPECT_EQ(preview.defaultLatitude, " 35.7100183");
  // Item 0 is the hemisphere-prefixed form and item 4 the surveying form, each with latitude and
  // longitude joined by a newline.
  EXPECT_EQ(preview.sexagesimalItems[0], "N 35ﾟ42'36.0659\"\nE 139ﾟ48'38.6406\"");
  EXPECT_EQ(preview.sexagesimalItems[4], "35°.42′36″0659\n139°.48′38″6406");
}

TEST(FormatPreview, DigitSettingsChangeSamplesAndPrecision) {
  struct Row {
    const char* name;
    int digits;
    bool zeroFill;
    int secondDigits;
    const char* formattedLat;
    const char* formattedLon;
    const char* lonError60;
  };
  // With 3 digits, 139.8107335 rounds to 139.811. Zero fill with 10 digits adds three zeros to the
  // seven real decimals. With 0 digits the values round to 36 and 140, padded to "  36" and "
  // 140".
  const Row rows[] = {
      {"fewer decimals than the sample", 3, false, 4, " 35.710", "139.811", "東西 ± 0.0025136838 m"},
      {"zero fill pads to all decimals", 10, true, 1, " 35.7100183000", "139.8107335000",
       "東西 ± 2.5136837872 m"},
      {"no decimals", 0, false, 0, "  36", " 140", "東西 ± 25.1368378721 m"},
  };
  for (const Row& row : rows) {
    DisplayFormatSettings settings;
    settings.decimalDigits = row.digits;
    settings.zeroFill = row.zeroFill;
    settings.secondDigits = row.secondDigits;
    const FormatPreview preview = BuildFormatPreview(kSampleLatitudeText, kSampleLongitudeText, settings);
    ASSERT_TRUE(preview.ok) << row.name;
    EXPECT_EQ(preview.formattedLatitude, row.formattedLat) << row.name;
    EXPECT_EQ(preview.formattedLongitude, row.formattedLon) << row.name;
    // Only secondDigits moves this error, by a factor of 10 per digit: 4 gives 0.0025136838 m, 1
    // gives 2.5136837872 m, and 0 gives 25.1368378721 m.
    EXPECT_EQ(preview.longitudeErrorSexagesimal, row.lonError60) << row.name;
  }
}

TEST(FormatPreview, DefaultSamplesFollowTheDefaultStyle) {
  DisplayFormatSettings settings;
  settings.latLonStyle = LatLonStyle::Sexagesimal;
  settings.sexagesimalStyle = SexagesimalStyle::Kanji;
  const LatLonTextPair sexagesimal = FormatLatLonDefault("35.7100183", "139.8107335", settings);
  ASSERT_TRUE(sexagesimal.ok);
  EXPECT_EQ(sexagesimal.latitude, "北緯35度42分36.0659秒");
  EXPECT_EQ(sexagesimal.longitude, "東経139度48分38.6406秒");

  settings.latLonStyle = LatLonStyle::Decimal;
  const LatLonTextPair decimal = FormatLatLonDefault("35.7100183", "139.8107335", settings);
  ASSERT_TRUE(decimal.ok);
  EXPECT_EQ(decimal.latitude, " 35.7100183");
  // The padded sample is itself a valid coordinate text.
  EXPECT_TRUE(CheckLatLon(decimal.latitude, decimal.longitude, settings).ok);
}

TEST(FormatPreview, InvalidSampleGivesNothing) {
  // A latitude of 91 is out of range, so the whole preview is rejected.
  const FormatPreview preview = BuildFormatPreview("91", "139", DisplayFormatSettings{});
  EXPECT_FALSE(preview.ok);
  EXPECT_TRUE(preview.defaultLatitude.empty());
  EXPECT_TRUE(preview.latitudeErrorDecimal.empty());
  EXPECT_EQ(kInvalidSampleMessage, "緯度経度が不適当");
}

}  // namespace
}  // namespace velmora
