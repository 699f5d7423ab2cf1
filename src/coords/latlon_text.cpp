#include "coords/latlon_text.h"

#include <algorithm>
#include <cmath>
#include <exception>

#include "common/number_format.h"
#include "coords/format_preview.h"
#include "coords/latlon_reader.h"

namespace velmora {
namespace {

constexpr long double kPi = 3.141592653589793238462643383279502884L;

// Marks of the sexagesimal styles.
constexpr std::string_view kHalfWidthDegree = "\xEF\xBE\x9F";  // "ﾟ" U+FF9F
constexpr std::string_view kSurveyDegreePoint = "\xC2\xB0.";   // "°."
constexpr std::string_view kSurveyMinute = "\xE2\x80\xB2";     // "′"
constexpr std::string_view kSurveySecond = "\xE2\x80\xB3";     // "″"

int DecimalDigitsOf(const DisplayFormatSettings& settings) {
  return std::clamp(settings.decimalDigits, 0, DisplayFormatRanges::kDecimalDigitsMax);
}
int SecondDigitsOf(const DisplayFormatSettings& settings) {
  return std::clamp(settings.secondDigits, 0, DisplayFormatRanges::kSecondDigitsMax);
}
int SexagesimalStyleOf(const DisplayFormatSettings& settings) {
  return std::clamp(settings.sexagesimalStyle, 0, DisplayFormatRanges::kSexagesimalStyleMax);
}

// Non-negative integer right-aligned with blanks in `width` ("%0:2d").
void AppendBlankPadded(std::string& out, int value, int width) {
  char buffer[16];
  int length = 0;
  do {
    buffer[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && length < 16);
  for (int i = length; i < width; ++i) out += ' ';
  while (length > 0) out += buffer[--length];
}

// Non-negative integer with at least `digits` digits ("%1:.2d").
void AppendZeroPadded(std::string& out, int value, int digits) {
  char buffer[16];
  int length = 0;
  do {
    buffer[length++] = static_cast<char>('0' + value % 10);
    value /= 10;
  } while (value > 0 && length < 16);
  for (int i = length; i < digits; ++i) out += '0';
  while (length > 0) out += buffer[--length];
}

// Seconds with the picture "00.0…0": at least two integer digits and exactly
// `decimals` decimals.
std::string SecondsText(long double seconds, int decimals) {
  std::string text = FormatFixed(seconds, decimals);
  const std::size_t point = text.find('.');
  const std::size_t integerDigits = point == std::string::npos ? text.size() : point;
  if (integerDigits < 2) text.insert(0, 2 - integerDigits, '0');
  return text;
}

bool IsSixtySeconds(const std::string& text) {
  return text.size() >= 2 && text[0] == '6' && text[1] == '0' && (text.size() == 2 || text[2] == '.');
}

// The picture "#." + N "#": at most N decimals, trailing zeros and a trailing
// point dropped, no zero before the point below 1 in magnitude; 0 is "0".
std::string OptionalDecimalsText(long double value, int decimals) {
  std::string text = FormatFixed(value, decimals);
  if (text.find('.') != std::string::npos) {
    while (text.back() == '0') text.pop_back();
    if (text.back() == '.') text.pop_back();
  }
  if (text.size() > 1) {
    if (text[0] == '0' && text[1] == '.') {
      text.erase(0, 1);
    } else if (text.size() > 2 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
      text.erase(1, 1);
    }
  }
  return text;
}

struct AxisStyle {
  int base;  // 0 latitude, 1 longitude
  int degreeWidth;
  std::string_view prefixPositive, prefixNegative;  // style 0
  std::string_view suffixPositive, suffixNegative;  // style 1
  std::string_view kanjiPositive, kanjiNegative;    // style 2
};

constexpr AxisStyle kLatitudeStyle{0, 2, "N ", "S ", " N", " S", "北緯", "南緯"};
constexpr AxisStyle kLongitudeStyle{1, 3, "E ", "W ", "E", " W", "東経", "西経"};

void WriteAxis(const AxisReading& reading, const AxisStyle& style, int secondDigits, LatLonTextSet& set) {
  const int base = style.base;
  set[base] = FormatGeneral(reading.value);

  int degrees = std::abs(reading.dms.degrees);
  int minutes = reading.dms.minutes;
  std::string seconds = SecondsText(reading.dms.seconds, secondDigits);
  if (IsSixtySeconds(seconds)) {  // rounding reached a full minute: carry
    seconds = SecondsText(0, secondDigits);
    if (++minutes == 60) {
      minutes = 0;
      ++degrees;
    }
  }
  const bool negative = reading.value < 0;

  // "%0:2dﾟ%1:.2d'" + seconds + double quote
  std::string body;
  body.reserve(24);
  AppendBlankPadded(body, degrees, style.degreeWidth);
  body += kHalfWidthDegree;
  AppendZeroPadded(body, minutes, 2);
  body += '\'';
  body += seconds;
  body += '"';

  std::string& style0 = set[2 + base];
  style0.reserve(body.size() + 2);
  style0 += negative ? style.prefixNegative : style.prefixPositive;
  style0 += body;

  std::string& style1 = set[4 + base];
  style1 = std::move(body);
  style1 += negative ? style.suffixNegative : style.suffixPositive;

  std::string& style2 = set[6 + base];
  style2.reserve(32);
  style2 += negative ? style.kanjiNegative : style.kanjiPositive;
  AppendBlankPadded(style2, degrees, style.degreeWidth);
  style2 += "度";
  AppendZeroPadded(style2, minutes, 2);
  style2 += "分";
  style2 += seconds;
  style2 += "秒";

  std::string& style3 = set[8 + base];
  style3.reserve(seconds.size() + 6);
  if (negative) style3 += '-';
  AppendZeroPadded(style3, degrees, style.degreeWidth);
  AppendZeroPadded(style3, minutes, 2);
  style3 += seconds;

  std::string& style4 = set[10 + base];
  style4.reserve(seconds.size() + 16);
  if (negative) style4 += '-';
  AppendZeroPadded(style4, degrees, style.degreeWidth);
  style4 += kSurveyDegreePoint;
  AppendZeroPadded(style4, minutes, 2);
  style4 += kSurveyMinute;
  style4.append(seconds, 0, 2);
  style4 += kSurveySecond;
  if (seconds.size() > 3) style4.append(seconds, 3);
}

// Slot 12 or 13 from the finished slots.
bool WriteDefaultStyle(int base, const DisplayFormatSettings& settings, LatLonTextSet& set) {
  if (settings.latLonStyle == 1) {
    set[12 + base] = set[2 * SexagesimalStyleOf(settings) + 2 + base];
    return true;
  }
  const auto value = ParseDecimal(set[base]);
  if (!value) return false;
  const int decimals = DecimalDigitsOf(settings);
  set[12 + base] =
      settings.zeroFill ? FormatFixedWidth(*value, 20, decimals) : OptionalDecimalsText(*value, decimals);
  return true;
}

struct PairReading {
  bool ok = false;
  AxisReading latitude;
  AxisReading longitude;
  LatLonTextSet texts;
};

PairReading ConvertPair(std::string_view latitudeText, std::string_view longitudeText,
                        const DisplayFormatSettings& settings) {
  PairReading pair;
  if (latitudeText.empty() || longitudeText.empty()) return pair;
  try {
    pair.latitude = ReadLatitude(latitudeText);
    if (!pair.latitude.usable) return pair;
    pair.longitude = ReadLongitude(longitudeText);
    if (!pair.longitude.usable) return pair;
    const int secondDigits = SecondDigitsOf(settings);
    WriteAxis(pair.latitude, kLatitudeStyle, secondDigits, pair.texts);
    WriteAxis(pair.longitude, kLongitudeStyle, secondDigits, pair.texts);
    if (!WriteDefaultStyle(0, settings, pair.texts) || !WriteDefaultStyle(1, settings, pair.texts)) {
      pair.texts = {};
      return pair;
    }
    pair.ok = true;
  } catch (const std::exception&) {
    pair.ok = false;
    pair.texts = {};
  }
  return pair;
}

}  // namespace

LatLonConversion ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings) {
  PairReading pair = ConvertPair(latitudeText, longitudeText, settings);
  return {pair.ok, std::move(pair.texts)};
}

LatLonTextPair CheckLatLon(std::string_view latitudeText, std::string_view longitudeText,
                           const DisplayFormatSettings& settings) {
  LatLonConversion conversion = ConvertLatLonText(latitudeText, longitudeText, settings);
  if (!conversion.ok) return {};
  return {true, std::move(conversion.texts[0]), std::move(conversion.texts[1])};
}

LatLonTextPair LatLonTo60Text(std::string_view latitudeText, std::string_view longitudeText,
                              const DisplayFormatSettings& settings) {
  LatLonConversion conversion = ConvertLatLonText(latitudeText, longitudeText, settings);
  if (!conversion.ok) return {};
  const int slot = 2 * SexagesimalStyleOf(settings) + 2;
  return {true, std::move(conversion.texts[slot]), std::move(conversion.texts[slot + 1])};
}

LatLonTextPair PairToDecimalText(std::string_view latitudeText, std::string_view longitudeText,
                                 const DisplayFormatSettings& settings) {
  const PairReading pair = ConvertPair(latitudeText, longitudeText, settings);
  if (!pair.ok) return {};
  // A decimal text keeps its own value; other notations go through their
  // decimal-degree text, as every other command sees them.
  const auto valueOf = [&](const AxisReading& reading, int slot) -> long double {
    if (reading.notation == CoordinateNotation::kDecimal) return reading.value;
    return ParseDecimal(pair.texts[slot]).value_or(reading.value);
  };
  const int decimals = DecimalDigitsOf(settings);
  return {true, FormatFixedWidth(valueOf(pair.latitude, 0), 20, decimals),
          FormatFixedWidth(valueOf(pair.longitude, 1), 20, decimals)};
}

LatLonTextPair FormatLatLonDefault(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings) {
  FormatPreview preview = BuildFormatPreview(latitudeText, longitudeText, settings);
  if (!preview.ok || preview.defaultLatitude.empty() || preview.defaultLongitude.empty()) return {};
  return {true, std::move(preview.defaultLatitude), std::move(preview.defaultLongitude)};
}

std::string DecimalLatLonFormat(const DisplayFormatSettings& settings) {
  return "%20." + std::to_string(DecimalDigitsOf(settings)) + "f";
}

std::string XyzFormat(const DisplayFormatSettings& settings) {
  return "%." + std::to_string(std::clamp(settings.xyzDigits, 0, DisplayFormatRanges::kXyzDigitsMax)) + "f";
}

long double MetresPerArcSecondNS(long double latitudeDegrees) {
  const long double s = std::sin(latitudeDegrees * kPi / 180);
  return 30.71507599836308L / std::pow(1 - 0.0066944L * s * s, 1.5L);
}

long double MetresPerArcSecondEW(long double latitudeDegrees) {
  const long double phi = latitudeDegrees * kPi / 180;
  const long double s = std::sin(phi);
  return std::cos(phi) * 30.922080775909325L / std::sqrt(1 - 0.00669438002290079L * s * s);
}

}  // namespace velmora
