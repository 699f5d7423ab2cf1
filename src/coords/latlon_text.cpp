#include "coords/latlon_text.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <exception>
#include <optional>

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

// Seconds with the picture "00.0…0": at least two integer digits and exactly
// `decimals` decimals.
std::string SecondsText(long double seconds, int decimals) {
  std::string text = FormatFixed(seconds, decimals);
  std::size_t integerDigits = 0;  // the text is digits, then "." and decimals
  while (integerDigits < text.size() && text[integerDigits] != '.') ++integerDigits;
  if (integerDigits < 2) text.insert(0, 2 - integerDigits, '0');
  return text;
}

bool IsSixtySeconds(const std::string& text) {
  return text.size() >= 2 && text[0] == '6' && text[1] == '0' && (text.size() == 2 || text[2] == '.');
}

// Turns fixed notation into the picture "#." + N "#": trailing zeros and a
// trailing point dropped, no zero before the point below 1 in magnitude; 0
// stays "0".
void DropOptionalDigits(std::string& text) {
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

// A slot text put together in a fixed buffer and stored with one assign; the
// longest slot is far below the capacity (seconds have at most 18 decimals).
class SlotText {
 public:
  void put(char c) { buffer_[length_++] = c; }
  void put(std::string_view text) {
    std::memcpy(buffer_ + length_, text.data(), text.size());
    length_ += text.size();
  }
  // Non-negative integer with at least `width` characters, padded on the left
  // with `pad`: blanks for "%0:2d", zeros for "%1:.2d".
  void putPadded(int value, int width, char pad) {
    char digits[12];
    int count = 0;
    unsigned v = static_cast<unsigned>(value);
    do {
      digits[count++] = static_cast<char>('0' + v % 10);
      v /= 10;
    } while (v > 0);
    for (int i = count; i < width; ++i) buffer_[length_++] = pad;
    while (count > 0) buffer_[length_++] = digits[--count];
  }
  std::string_view view() const { return {buffer_, length_}; }
  void storeIn(std::string& slot) const { slot.assign(buffer_, length_); }

 private:
  char buffer_[96];
  std::size_t length_ = 0;
};

// The decimal degrees of slot 0/1 as digits: up to 15 significant digits, the
// general form's precision. A decimal text that has no more digits than that
// is taken digit for digit, which gives the same digits as converting it.
DecimalDigits GeneralDigits(const AxisReading& reading) {
  constexpr int kGeneralDigits = 15;
  if (reading.decimalDigits && reading.decimalDigits->count <= kGeneralDigits) return *reading.decimalDigits;
  return ToDecimalDigits(reading.value, kGeneralDigits);
}

void WriteAxis(const AxisReading& reading, const DecimalDigits& general, const AxisStyle& style,
               int secondDigits, LatLonTextSet& set) {
  const int base = style.base;
  set[base] = FormatGeneral(general);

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

  // The numbers as the formats print them: "%0:2d" (blank-padded degrees),
  // "%0:.2d" (zero-padded degrees) and "%1:.2d" (minutes).
  SlotText blankDegrees;
  SlotText zeroDegrees;
  SlotText twoDigitMinutes;
  blankDegrees.putPadded(degrees, style.degreeWidth, ' ');
  zeroDegrees.putPadded(degrees, style.degreeWidth, '0');
  twoDigitMinutes.putPadded(minutes, 2, '0');

  {  // styles 0 and 1: "%0:2dﾟ%1:.2d'" + seconds + double quote
    SlotText style0;
    SlotText style1;
    style0.put(negative ? style.prefixNegative : style.prefixPositive);
    for (SlotText* text : {&style0, &style1}) {
      text->put(blankDegrees.view());
      text->put(kHalfWidthDegree);
      text->put(twoDigitMinutes.view());
      text->put('\'');
      text->put(seconds);
      text->put('"');
    }
    style1.put(negative ? style.suffixNegative : style.suffixPositive);
    style0.storeIn(set[2 + base]);
    style1.storeIn(set[4 + base]);
  }
  {  // style 2: "北緯" + "%0:2d度%1:.2d分" + seconds + "秒"
    SlotText style2;
    style2.put(negative ? style.kanjiNegative : style.kanjiPositive);
    style2.put(blankDegrees.view());
    style2.put("度");
    style2.put(twoDigitMinutes.view());
    style2.put("分");
    style2.put(seconds);
    style2.put("秒");
    style2.storeIn(set[6 + base]);
  }
  {  // style 3: "%0:.2d%1:.2d" + seconds, signed
    SlotText style3;
    if (negative) style3.put('-');
    style3.put(zeroDegrees.view());
    style3.put(twoDigitMinutes.view());
    style3.put(seconds);
    style3.storeIn(set[8 + base]);
  }
  {  // style 4: "%0:.2d°.%1:.2d′" + seconds with "″" for the point, signed
    SlotText style4;
    if (negative) style4.put('-');
    style4.put(zeroDegrees.view());
    style4.put(kSurveyDegreePoint);
    style4.put(twoDigitMinutes.view());
    style4.put(kSurveyMinute);
    style4.put(std::string_view(seconds).substr(0, 2));
    style4.put(kSurveySecond);
    if (seconds.size() > 3) style4.put(std::string_view(seconds).substr(3));
    style4.storeIn(set[10 + base]);
  }
}

// Slot 12 or 13. The decimal forms format slot 0 (1) as the number it reads
// back as; `general` holds exactly those digits.
void WriteDefaultStyle(int base, const DecimalDigits& general, const DisplayFormatSettings& settings,
                       LatLonTextSet& set) {
  if (settings.latLonStyle == 1) {
    set[12 + base] = set[2 * SexagesimalStyleOf(settings) + 2 + base];
    return;
  }
  const int decimals = DecimalDigitsOf(settings);
  std::string text = FormatFixed(general, decimals);
  if (settings.zeroFill) {
    if (text.size() < 20) text.insert(0, 20 - text.size(), ' ');  // "%20.Nf"
  } else {
    DropOptionalDigits(text);
  }
  set[12 + base] = std::move(text);
}

void ClearAll(LatLonTextSet& texts) {
  for (std::string& slot : texts.slots) slot.clear();
}

struct PairReading {
  bool ok = false;
  AxisReading latitude;
  AxisReading longitude;
};

// Reads both texts and fills `texts` (all empty on failure).
PairReading ConvertPair(std::string_view latitudeText, std::string_view longitudeText,
                        const DisplayFormatSettings& settings, LatLonTextSet& texts) {
  PairReading pair;
  try {
    if (!latitudeText.empty() && !longitudeText.empty()) {
      pair.latitude = ReadLatitude(latitudeText);
      pair.longitude = ReadLongitude(longitudeText);
    }
    if (pair.latitude.usable && pair.longitude.usable) {
      const int secondDigits = SecondDigitsOf(settings);
      const DecimalDigits latitude = GeneralDigits(pair.latitude);
      const DecimalDigits longitude = GeneralDigits(pair.longitude);
      WriteAxis(pair.latitude, latitude, kLatitudeStyle, secondDigits, texts);
      WriteAxis(pair.longitude, longitude, kLongitudeStyle, secondDigits, texts);
      WriteDefaultStyle(0, latitude, settings, texts);
      WriteDefaultStyle(1, longitude, settings, texts);
      pair.ok = true;
    }
  } catch (const std::exception&) {
    pair.ok = false;
  }
  if (!pair.ok) ClearAll(texts);
  return pair;
}

}  // namespace

LatLonConversion ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings) {
  LatLonConversion conversion;
  conversion.ok = ConvertPair(latitudeText, longitudeText, settings, conversion.texts).ok;
  return conversion;
}

bool ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                       const DisplayFormatSettings& settings, LatLonTextSet& reused) {
  return ConvertPair(latitudeText, longitudeText, settings, reused).ok;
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
  LatLonTextSet texts;
  const PairReading pair = ConvertPair(latitudeText, longitudeText, settings, texts);
  if (!pair.ok) return {};
  // A decimal text keeps its own value; other notations go through their
  // decimal-degree text, as every other command sees them.
  const auto valueOf = [&](const AxisReading& reading, int slot) -> long double {
    if (reading.notation == CoordinateNotation::kDecimal) return reading.value;
    return ParseDecimal(texts[slot]).value_or(reading.value);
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
