// The coordinate texts take shortcuts around the general number formatter
// (integer rounding of the seconds, fixed notation into buffers, the split
// into degrees and minutes without integer conversions). These tests rebuild
// the texts the long way, through the formatter's public functions, over
// many random points and every number of decimals, and expect the same
// characters.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <string>

#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/latlon_reader.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

// Degrees, minutes and seconds by plain truncation.
DegreesMinutesSeconds SplitByTruncation(long double value) {
  DegreesMinutesSeconds dms;
  if (!std::isfinite(value) || std::fabs(value) >= 2e9L) return dms;
  const long double whole = std::trunc(value);
  dms.degrees = static_cast<int>(whole);
  const long double fraction = std::fabs(value) - std::fabs(whole);
  dms.minutes = static_cast<int>(std::trunc(fraction * 60));
  dms.seconds = (fraction - dms.minutes / 60.0L) * 3600;
  if (dms.seconds < 0) dms.seconds = 0;
  return dms;
}

TEST(LatLonTextDigits, SplitDegreesMatchesPlainTruncation) {
  std::mt19937_64 random(20261212);
  std::uniform_real_distribution<double> angle(-180.0, 180.0);
  std::uniform_int_distribution<int> decimals(0, 17);
  std::uniform_int_distribution<int> arcSeconds(-180 * 3600, 180 * 3600);
  for (int i = 0; i < 200000; ++i) {
    long double value = 0;
    switch (i % 4) {
      case 0:  // a decimal text as typed
        value = *ParseDecimal(FormatFixed(angle(random), decimals(random)));
        break;
      case 1:  // whole seconds, where minutes and degrees turn over
        value = arcSeconds(random) / 3600.0L;
        break;
      case 2:  // just beside whole seconds
        value = std::nextafter(arcSeconds(random) / 3600.0L, i % 8 < 4 ? 200.0L : -200.0L);
        break;
      default:
        value = angle(random);
    }
    const DegreesMinutesSeconds expected = SplitByTruncation(value);
    const DegreesMinutesSeconds actual = SplitDegrees(value);
    ASSERT_EQ(actual.degrees, expected.degrees) << FormatGeneral(value, 18);
    ASSERT_EQ(actual.minutes, expected.minutes) << FormatGeneral(value, 18);
    ASSERT_EQ(actual.seconds, expected.seconds) << FormatGeneral(value, 18);
  }
}

// "00.0…0" seconds from the formatter, with the carry into the minutes.
std::string SecondsTheLongWay(long double seconds, int decimals, int& minutes, int& degrees) {
  std::string text = FormatFixed(seconds, decimals);
  if (text.find('.') == 1 || text.size() == 1) text = std::string("0").append(text);
  if (text.rfind("60", 0) == 0) {
    text = std::string("0").append(FormatFixed(0.0L, decimals));
    if (++minutes == 60) {
      minutes = 0;
      ++degrees;
    }
  }
  return text;
}

// Slot 8 (packed form), slot 0 (general form), slot 12 (default decimal form)
// and the decimal command's text, rebuilt from the reading.
struct LongWayTexts {
  std::string packed;
  std::string general;
  std::string defaultDecimal;
  std::string commandDecimal;
};

LongWayTexts LatitudeTheLongWay(const std::string& text, const DisplayFormatSettings& settings) {
  const AxisReading reading = ReadLatitude(text);
  LongWayTexts texts;
  const DegreesMinutesSeconds dms = reading.dms();
  int degrees = std::abs(dms.degrees);
  int minutes = dms.minutes;
  const std::string seconds = SecondsTheLongWay(dms.seconds, settings.secondDigits, minutes, degrees);
  if (reading.value < 0) texts.packed.push_back('-');
  texts.packed.append(FormatInteger(degrees, 0, 2)).append(FormatInteger(minutes, 0, 2)).append(seconds);
  const DecimalDigits general = reading.decimalDigits && reading.decimalDigits->count <= 15
                                    ? *reading.decimalDigits
                                    : ToDecimalDigits(reading.value, 15);
  texts.general = FormatGeneral(general);
  std::string fixed = FormatFixed(general, settings.decimalDigits);
  if (settings.zeroFill) {
    texts.defaultDecimal = std::string(fixed.size() < 20 ? 20 - fixed.size() : 0, ' ') + fixed;
  } else {
    if (fixed.find('.') != std::string::npos) {
      while (fixed.back() == '0') fixed.pop_back();
      if (fixed.back() == '.') fixed.pop_back();
    }
    if (fixed.rfind("0.", 0) == 0) fixed = fixed.substr(1);
    if (fixed.rfind("-0.", 0) == 0) fixed = std::string("-").append(fixed, 2);
    texts.defaultDecimal = fixed;
  }
  const long double decimalValue =
      reading.notation == CoordinateNotation::kDecimal ? reading.value : *ParseDecimal(texts.general);
  texts.commandDecimal = FormatFixedWidth(decimalValue, 20, settings.decimalDigits);
  return texts;
}

TEST(LatLonTextDigits, TextsMatchTheGeneralFormatter) {
  std::mt19937_64 random(35710183);
  std::uniform_real_distribution<double> latitude(-90.0, 90.0);
  std::uniform_int_distribution<int> digits(0, 18);
  std::uniform_int_distribution<int> minute(0, 59);
  const std::string longitude = "139.8107335";
  for (int i = 0; i < 60000; ++i) {
    DisplayFormatSettings settings;
    settings.secondDigits = digits(random);
    settings.decimalDigits = digits(random);
    settings.zeroFill = i % 2 == 0;
    std::string text;
    switch (i % 3) {
      case 0:
        text = FormatFixed(latitude(random), 1 + digits(random) % 15);
        break;
      case 1:  // seconds just below a full minute, or below one second
        text = "35 " + std::to_string(minute(random)) + (i % 2 ? " 59.9" : " 0.0") +
               std::string(1 + digits(random) % 12, i % 2 ? '9' : '0') + std::to_string(minute(random) % 10);
        break;
      default:
        text = FormatGeneral(static_cast<long double>(latitude(random)), 18);
    }
    const LatLonConversion conversion = ConvertLatLonText(text, longitude, settings);
    ASSERT_TRUE(conversion.ok) << text;
    const LongWayTexts expected = LatitudeTheLongWay(text, settings);
    ASSERT_EQ(conversion.texts[8], expected.packed) << text << " seconds " << settings.secondDigits;
    ASSERT_EQ(conversion.texts[0], expected.general) << text;
    ASSERT_EQ(conversion.texts[12], expected.defaultDecimal)
        << text << " decimals " << settings.decimalDigits;
    ASSERT_EQ(PairToDecimalText(text, longitude, settings).latitude, expected.commandDecimal) << text;
  }
}

// The decimal command formats a decimal text from its own digits; signed
// zeros, values that round to zero or to a carry, and texts with more digits
// than are kept give what formatting their value gives.
TEST(LatLonTextDigits, DecimalCommandTextOfEdgeDecimals) {
  const std::string longitude = "139.8107335";
  const char* const texts[] = {"0",
                               "-0",
                               "+0",
                               "-0.0",
                               "-0.000000001",
                               "0.000000005",
                               "-0.000000005",
                               "90",
                               "-90",
                               "1E-5",
                               "-1.5e1",
                               "12.345678905",
                               "12.3456789049999999",
                               "89.999999999999999999",
                               "-89.9999999999999999999999",
                               "0.123456789012345678"};
  for (const char* text : texts) {
    for (int decimals = 0; decimals <= 18; ++decimals) {
      DisplayFormatSettings settings;
      settings.decimalDigits = decimals;
      const LatLonTextPair pair = PairToDecimalText(text, longitude, settings);
      ASSERT_TRUE(pair.ok) << text;
      EXPECT_EQ(pair.latitude, LatitudeTheLongWay(text, settings).commandDecimal)
          << text << " decimals " << decimals;
    }
  }
}

}  // namespace
}  // namespace velmora
