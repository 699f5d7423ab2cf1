#include "coords/latlon_text.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <exception>
#include <optional>

#include "common/extended_math.h"
#include "common/number_format.h"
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
  return std::clamp(IndexOf(settings.sexagesimalStyle), 0, DisplayFormatRanges::kSexagesimalStyleMax);
}

// Seconds in [0, 60) with the picture "00.0…0": two integer digits and
// exactly `decimals` decimals; the same digits as `FormatFixed`.
struct SecondsText {
  char text[kFixedCharsMax + 2];
  std::size_t length = 0;

  std::string_view view() const { return {text, length}; }
  bool isSixty() const {
    return length >= 2 && text[0] == '6' && text[1] == '0' && (length == 2 || text[2] == '.');
  }
};

// Writes `value` (< 10^width) as exactly `width` digits.
char* PutDigits(std::uint64_t value, int width, char* out) {
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return out + width;
}

// The formatter writes a value with 18 significant digits and then rounds
// them half away from zero to the decimals. For 1 <= seconds < 60 the digits
// are the seconds scaled to an 18-digit integer, so the rounding is done here
// in integers; other values take the formatter's own path.
SecondsText MakeSecondsText(long double seconds, int decimals) {
  SecondsText result;
  char* p = result.text;
  if (seconds >= 1 && seconds < 60) {
    const int fractionDigits = seconds >= 10 ? 16 : 17;
    const long double scaled = seconds * (seconds >= 10 ? 1e16L : 1e17L);
    if (scaled < 1e18L) {
      std::uint64_t digits = NearestInteger(scaled);
      if (digits < kIntegerPowersOfTen[18]) {
        int shownDecimals = fractionDigits;
        if (decimals < fractionDigits) {
          const std::uint64_t unit = kIntegerPowersOfTen[fractionDigits - decimals];
          const std::uint64_t rest = digits % unit;
          digits /= unit;
          if (rest >= unit / 2) ++digits;
          shownDecimals = decimals;
        }
        const std::uint64_t scale = kIntegerPowersOfTen[shownDecimals];
        p = PutDigits(digits / scale, 2, p);
        if (decimals > 0) {
          *p++ = '.';
          p = PutDigits(digits % scale, shownDecimals, p);
          for (int i = shownDecimals; i < decimals; ++i) *p++ = '0';
        }
        result.length = static_cast<std::size_t>(p - result.text);
        return result;
      }
    }
  }
  char fixed[kFixedCharsMax];
  std::size_t length = WriteFixed(seconds, decimals, fixed);
  std::string fallback;
  std::string_view text(fixed, length);
  if (length == 0) {  // not reached for seconds below 60
    fallback = FormatFixed(seconds, decimals);
    text = std::string_view(fallback).substr(0, kFixedCharsMax);
  }
  std::size_t integerDigits = 0;  // the text is digits, then "." and decimals
  while (integerDigits < text.size() && text[integerDigits] != '.') ++integerDigits;
  for (std::size_t i = integerDigits; i < 2; ++i) *p++ = '0';
  std::memcpy(p, text.data(), text.size());
  p += text.size();
  result.length = static_cast<std::size_t>(p - result.text);
  return result;
}

// The picture "#." + N "#" on fixed notation in place: trailing zeros and a
// trailing point dropped, no zero before the point below 1 in magnitude; 0
// stays "0". `hasPoint`: the text has a decimal point. Returns the
// remaining text.
std::string_view DropOptionalDigits(char* text, std::size_t length, bool hasPoint) {
  if (hasPoint) {
    while (text[length - 1] == '0') --length;
    if (text[length - 1] == '.') --length;
  }
  if (length > 1) {
    if (text[0] == '0' && text[1] == '.') return {text + 1, length - 1};
    if (length > 2 && text[0] == '-' && text[1] == '0' && text[2] == '.') {
      text[1] = '-';
      return {text + 1, length - 1};
    }
  }
  return {text, length};
}

// The general form of digits with at most 15 significant digits, as
// `FormatGeneral` writes them: plain notation from 0.001 up to 15 integer
// digits, exponent form otherwise (left to `FormatGeneral`).
void StoreGeneral(const DecimalDigits& d, std::string& slot) {
  if (d.kind != DecimalDigits::Kind::kFinite || d.count == 0 || d.count > 15 || d.exponent > 15 ||
      d.exponent < -3) {
    slot = FormatGeneral(d);
    return;
  }
  char buffer[40];
  char* p = buffer;
  if (d.negative) *p++ = '-';
  if (d.exponent <= 0) {
    *p++ = '0';
    *p++ = '.';
    for (int i = d.exponent; i < 0; ++i) *p++ = '0';
    std::memcpy(p, d.digits.data(), d.count);
    p += d.count;
  } else {
    const int integerDigits = std::min(d.count, d.exponent);
    std::memcpy(p, d.digits.data(), integerDigits);
    p += integerDigits;
    for (int i = d.count; i < d.exponent; ++i) *p++ = '0';
    if (d.count > d.exponent) {
      *p++ = '.';
      std::memcpy(p, d.digits.data() + d.exponent, d.count - d.exponent);
      p += d.count - d.exponent;
    }
  }
  slot.assign(buffer, static_cast<std::size_t>(p - buffer));
}

// A short constant piece of a slot text, kept in a block that is copied whole
// (see `SlotText`).
struct Piece {
  char bytes[32] = {};
  std::size_t size = 0;
};

constexpr Piece MakePiece(std::string_view text) {
  Piece piece;
  for (std::size_t i = 0; i < text.size(); ++i) piece.bytes[i] = text[i];
  piece.size = text.size();
  return piece;
}

struct AxisStyle {
  int base;  // 0 latitude, 1 longitude
  int degreeWidth;
  Piece prefixPositive, prefixNegative;  // style 0
  Piece suffixPositive, suffixNegative;  // style 1
  Piece kanjiPositive, kanjiNegative;    // style 2
};

constexpr AxisStyle kLatitudeStyle{0,
                                   2,
                                   MakePiece("N "),
                                   MakePiece("S "),
                                   MakePiece(" N"),
                                   MakePiece(" S"),
                                   MakePiece("北緯"),
                                   MakePiece("南緯")};
constexpr AxisStyle kLongitudeStyle{1,
                                    3,
                                    MakePiece("E "),
                                    MakePiece("W "),
                                    MakePiece("E"),
                                    MakePiece(" W"),
                                    MakePiece("東経"),
                                    MakePiece("西経")};

constexpr Piece kHalfWidthDegreePiece = MakePiece(kHalfWidthDegree);
constexpr Piece kSurveyDegreePointPiece = MakePiece(kSurveyDegreePoint);
constexpr Piece kSurveyMinutePiece = MakePiece(kSurveyMinute);
constexpr Piece kSurveySecondPiece = MakePiece(kSurveySecond);
constexpr Piece kDegreeKanjiPiece = MakePiece("度");
constexpr Piece kMinuteKanjiPiece = MakePiece("分");
constexpr Piece kSecondKanjiPiece = MakePiece("秒");

// A slot text put together in a fixed buffer and stored with one assign; the
// longest slot is far below the capacity (seconds have at most 18 decimals).
// Pieces are copied in whole 32-byte blocks, which the compiler does with a
// few moves instead of a library call: every source is readable that far
// and the buffer has room for the overrun.
class SlotText {
 public:
  void put(char c) { buffer_[length_++] = c; }
  void put(const Piece& piece) { putBlocks(piece.bytes, piece.size); }
  void put(const SecondsText& seconds, std::size_t from, std::size_t count) {
    putBlocks(seconds.text + from, count);
  }
  // Non-negative integer below 1000 with at least `width` characters, padded
  // on the left with `pad`: blanks for "%0:2d", zeros for "%1:.2d".
  void putPadded(int value, int width, char pad) {
    const int digits = value >= 100 ? 3 : value >= 10 ? 2 : 1;
    for (int i = digits; i < width; ++i) buffer_[length_++] = pad;
    if (digits == 3) buffer_[length_++] = static_cast<char>('0' + value / 100);
    if (digits >= 2) buffer_[length_++] = static_cast<char>('0' + value / 10 % 10);
    buffer_[length_++] = static_cast<char>('0' + value % 10);
  }
  void storeIn(std::string& slot) const { slot.assign(buffer_, length_); }

 private:
  static constexpr std::size_t kBlock = 32;
  // `source` must be readable up to `count` rounded up to whole blocks.
  void putBlocks(const char* source, std::size_t count) {
    for (std::size_t done = 0; done < count; done += kBlock) {
      std::memcpy(buffer_ + length_ + done, source + done, kBlock);
    }
    length_ += count;
  }

  char buffer_[128];
  std::size_t length_ = 0;
};
static_assert(sizeof(SecondsText::text) >= 2 * 32 + 2, "seconds are read in whole blocks");

// The decimal degrees of slot 0/1 as digits: up to 15 significant digits, the
// general form's precision. A decimal text that has no more digits than that
// is taken digit for digit, which gives the same digits as converting it.
DecimalDigits GeneralDigits(const AxisReading& reading) {
  constexpr int kGeneralDigits = 15;
  if (reading.decimalDigits && reading.decimalDigits->count <= kGeneralDigits) return *reading.decimalDigits;
  return ToDecimalDigits(reading.value, kGeneralDigits);
}

// The number the general form of `digits` (`StoreGeneral`) reads back as,
// without writing it: both round the same decimal number once to long
// double, and the text of zero is "0", which reads back as +0.
long double GeneralValue(const DecimalDigits& digits) { return digits.isZero() ? 0.0L : ValueOf(digits); }

// The numbers every sexagesimal style of one axis prints.
struct AxisNumbers {
  int degrees = 0;
  int minutes = 0;
  SecondsText seconds;
  bool negative = false;
};

AxisNumbers SexagesimalNumbers(const AxisReading& reading, int secondDigits) {
  AxisNumbers numbers;
  const DegreesMinutesSeconds dms = reading.dms();
  numbers.degrees = std::abs(dms.degrees);
  numbers.minutes = dms.minutes;
  numbers.seconds = MakeSecondsText(dms.seconds, secondDigits);
  if (numbers.seconds.isSixty()) {  // rounding reached a full minute: carry
    numbers.seconds = MakeSecondsText(0, secondDigits);
    if (++numbers.minutes == 60) {
      numbers.minutes = 0;
      ++numbers.degrees;
    }
  }
  numbers.negative = reading.value < 0;
  return numbers;
}

// Sexagesimal style `styleIndex` (0 … 4) of one axis into `text`.
//
// The numbers as the formats print them: "%0:2d" (blank-padded degrees),
// "%0:.2d" (zero-padded degrees) and "%1:.2d" (minutes). Degrees stay below
// 1000: the reader keeps them within 180. They are written into each text
// rather than copied, which keeps the copies to text written well before.
void WriteSexagesimal(int styleIndex, const AxisNumbers& n, const AxisStyle& style, SlotText& text) {
  const std::size_t secondsLength = n.seconds.length;
  const auto putBlankDegrees = [&] { text.putPadded(n.degrees, style.degreeWidth, ' '); };
  const auto putZeroDegrees = [&] { text.putPadded(n.degrees, style.degreeWidth, '0'); };
  const auto putMinutes = [&] { text.putPadded(n.minutes, 2, '0'); };
  switch (styleIndex) {
    case 0:  // "N " + "%0:2dﾟ%1:.2d'" + seconds + double quote
      text.put(n.negative ? style.prefixNegative : style.prefixPositive);
      putBlankDegrees();
      text.put(kHalfWidthDegreePiece);
      putMinutes();
      text.put('\'');
      text.put(n.seconds, 0, secondsLength);
      text.put('"');
      break;
    case 1:  // the same numbers with the hemisphere after them
      putBlankDegrees();
      text.put(kHalfWidthDegreePiece);
      putMinutes();
      text.put('\'');
      text.put(n.seconds, 0, secondsLength);
      text.put('"');
      text.put(n.negative ? style.suffixNegative : style.suffixPositive);
      break;
    case 2:  // "北緯" + "%0:2d度%1:.2d分" + seconds + "秒"
      text.put(n.negative ? style.kanjiNegative : style.kanjiPositive);
      putBlankDegrees();
      text.put(kDegreeKanjiPiece);
      putMinutes();
      text.put(kMinuteKanjiPiece);
      text.put(n.seconds, 0, secondsLength);
      text.put(kSecondKanjiPiece);
      break;
    case 3:  // "%0:.2d%1:.2d" + seconds, signed
      if (n.negative) text.put('-');
      putZeroDegrees();
      putMinutes();
      text.put(n.seconds, 0, secondsLength);
      break;
    default:  // 4: "%0:.2d°.%1:.2d′" + seconds with "″" for the point, signed
      if (n.negative) text.put('-');
      putZeroDegrees();
      text.put(kSurveyDegreePointPiece);
      putMinutes();
      text.put(kSurveyMinutePiece);
      text.put(n.seconds, 0, 2);
      text.put(kSurveySecondPiece);
      if (secondsLength > 3) text.put(n.seconds, 3, secondsLength - 3);
      break;
  }
}

void WriteAxis(const AxisReading& reading, const DecimalDigits& general, const AxisStyle& style,
               int secondDigits, LatLonTextSet& set) {
  const int base = style.base;
  StoreGeneral(general, set[base]);
  const AxisNumbers numbers = SexagesimalNumbers(reading, secondDigits);
  for (int styleIndex = 0; styleIndex <= DisplayFormatRanges::kSexagesimalStyleMax; ++styleIndex) {
    SlotText text;
    WriteSexagesimal(styleIndex, numbers, style, text);
    text.storeIn(set[2 * styleIndex + 2 + base]);
  }
}

constexpr std::size_t kFieldWidth = 20;  // "%20.Nf"

// The decimal form of the default style (slot 12 or 13) into `out`; `general`
// are the digits of slot 0 (1), and the decimal forms format the number that
// slot reads back as.
void WriteDecimalDefault(const DecimalDigits& general, const DisplayFormatSettings& settings,
                         std::string& out) {
  const int decimals = DecimalDigitsOf(settings);
  if (!settings.zeroFill && general.kind == DecimalDigits::Kind::kFinite && general.count > 0 &&
      general.exponent >= 1 && general.exponent <= 15 && general.count - general.exponent <= decimals) {
    // No digit to round and at least one integer digit: the optional-digit
    // picture gives the general form of slot 0 (1).
    StoreGeneral(general, out);
    return;
  }
  char buffer[kFieldWidth + kFixedCharsMax];
  char* const fixed = buffer + kFieldWidth;
  const std::size_t length = WriteFixed(general, decimals, fixed);
  if (length == 0) {  // beyond the plain fixed form: the general path
    std::string text = FormatFixed(general, decimals);
    if (settings.zeroFill) {
      if (text.size() < kFieldWidth) text.insert(0, kFieldWidth - text.size(), ' ');
    } else {
      const bool hasPoint = text.find('.') != std::string::npos;
      text = std::string(DropOptionalDigits(text.data(), text.size(), hasPoint));
    }
    out = std::move(text);
    return;
  }
  if (settings.zeroFill) {
    const std::size_t pad = length < kFieldWidth ? kFieldWidth - length : 0;
    std::memset(fixed - pad, ' ', pad);
    out.assign(fixed - pad, length + pad);
  } else {
    out.assign(DropOptionalDigits(fixed, length, decimals > 0));
  }
}

// Slot 12 or 13 of a set whose other slots are written.
void WriteDefaultStyle(int base, const DecimalDigits& general, const DisplayFormatSettings& settings,
                       LatLonTextSet& set) {
  if (settings.latLonStyle == LatLonStyle::Sexagesimal) {
    set[12 + base] = set[2 * SexagesimalStyleOf(settings) + 2 + base];
    return;
  }
  WriteDecimalDefault(general, settings, set[12 + base]);
}

// The default-style text of one axis when the default is sexagesimal.
void WriteSexagesimalDefault(const AxisReading& reading, const AxisStyle& style,
                             const DisplayFormatSettings& settings, std::string& out) {
  SlotText text;
  WriteSexagesimal(SexagesimalStyleOf(settings), SexagesimalNumbers(reading, SecondDigitsOf(settings)), style,
                   text);
  text.storeIn(out);
}

// Slot 12 or 13 alone into `out`, without the other slots.
void WriteDefaultText(const AxisReading& reading, const AxisStyle& style,
                      const DisplayFormatSettings& settings, std::string& out) {
  if (settings.latLonStyle == LatLonStyle::Sexagesimal) {
    WriteSexagesimalDefault(reading, style, settings, out);
    return;
  }
  WriteDecimalDefault(GeneralDigits(reading), settings, out);
}

// The value `PairToDecimalText` formats: a decimal text keeps its own value;
// other notations go through their decimal-degree text (slot 0/1), as every
// other command sees them.
long double DecimalValueOf(const AxisReading& reading) {
  if (reading.notation == CoordinateNotation::kDecimal) return reading.value;
  // The value of those digits: reading the text back rounds the same exact
  // decimal number once, so it gives the same long double.
  return ValueOf(GeneralDigits(reading));
}

// A fixed-notation text that `write(to)` writes (returning its length, 0
// when it cannot), right-aligned in 20 characters, into `out`; false (and
// `out` untouched) when nothing was written.
template <typename Write>
bool PadIntoField(const Write& write, std::string& out) {
  char buffer[kFieldWidth + kFixedCharsMax];
  char* const fixed = buffer + kFieldWidth;
  const std::size_t length = write(fixed);
  if (length == 0) return false;
  const std::size_t pad = length < kFieldWidth ? kFieldWidth - length : 0;
  std::memset(fixed - pad, ' ', pad);
  out.assign(fixed - pad, length + pad);
  return true;
}

// "%20.Nf": fixed notation right-aligned in 20 characters, into `out`.
void FixedInField(long double value, int decimals, std::string& out) {
  if (!PadIntoField([&](char* to) { return WriteFixed(value, decimals, to); }, out))
    out = FormatFixedWidth(value, static_cast<int>(kFieldWidth), decimals);
}

// `FixedInField` of the value `PairToDecimalText` formats. The formatter
// writes a long double through its 18 significant digits, and digits that
// have no more than 18 come back unchanged from their nearest long double
// (18 digits survive the round trip through a 64-bit significand), so a
// reading with such digits is formatted from them without the conversion.
void DecimalInField(const AxisReading& reading, int decimals, std::string& out) {
  if (reading.notation == CoordinateNotation::kDecimal && reading.decimalDigits &&
      PadIntoField([&](char* to) { return WriteFixed(*reading.decimalDigits, decimals, to); }, out))
    return;
  FixedInField(DecimalValueOf(reading), decimals, out);
}

void ClearAll(LatLonTextSet& texts) {
  for (std::string& slot : texts.slots) slot.clear();
}

// Reads both texts and fills `texts` (all empty on failure); returns ok.
bool ConvertPair(std::string_view latitudeText, std::string_view longitudeText,
                 const DisplayFormatSettings& settings, LatLonTextSet& texts) {
  bool ok = false;
  try {
    if (!latitudeText.empty() && !longitudeText.empty()) {
      const AxisReading latitudeReading = ReadLatitude(latitudeText);
      const AxisReading longitudeReading = ReadLongitude(longitudeText);
      if (latitudeReading.usable && longitudeReading.usable) {
        const int secondDigits = SecondDigitsOf(settings);
        const DecimalDigits latitude = GeneralDigits(latitudeReading);
        const DecimalDigits longitude = GeneralDigits(longitudeReading);
        WriteAxis(latitudeReading, latitude, kLatitudeStyle, secondDigits, texts);
        WriteAxis(longitudeReading, longitude, kLongitudeStyle, secondDigits, texts);
        WriteDefaultStyle(0, latitude, settings, texts);
        WriteDefaultStyle(1, longitude, settings, texts);
        ok = true;
      }
    }
  } catch (const std::exception&) {
    ok = false;
  }
  if (!ok) ClearAll(texts);
  return ok;
}

}  // namespace

LatLonConversion ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings) {
  LatLonConversion conversion;
  conversion.ok = ConvertPair(latitudeText, longitudeText, settings, conversion.texts);
  return conversion;
}

bool ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                       const DisplayFormatSettings& settings, LatLonTextSet& reused) {
  return ConvertPair(latitudeText, longitudeText, settings, reused);
}

LatLonTextPair LatLonTo60Text(std::string_view latitudeText, std::string_view longitudeText,
                              const DisplayFormatSettings& settings) {
  LatLonTextPair pair;
  pair.ok = LatLonTo60Text(latitudeText, longitudeText, settings, pair.latitude, pair.longitude);
  return pair;
}

namespace {

// Reads the pair as the validity test reads it and writes each axis with
// `write(reading, isLatitude, out)` into the caller's strings; both are left
// empty when the pair is not usable.
template <typename WriteAxis>
bool WritePairTexts(std::string_view latitudeText, std::string_view longitudeText, std::string& latitude,
                    std::string& longitude, WriteAxis write) {
  try {
    if (!latitudeText.empty() && !longitudeText.empty()) {
      const AxisReading latitudeReading = ReadLatitude(latitudeText);
      const AxisReading longitudeReading = ReadLongitude(longitudeText);
      if (latitudeReading.usable && longitudeReading.usable) {
        write(latitudeReading, true, latitude);
        write(longitudeReading, false, longitude);
        return true;
      }
    }
  } catch (const std::exception&) {
  }
  latitude.clear();
  longitude.clear();
  return false;
}

}  // namespace

LatLonTextPair CheckLatLon(std::string_view latitudeText, std::string_view longitudeText,
                           const DisplayFormatSettings&) {
  // Slots 0 and 1 alone: the other notations are not written.
  LatLonTextPair pair;
  pair.ok = WritePairTexts(
      latitudeText, longitudeText, pair.latitude, pair.longitude,
      [](const AxisReading& reading, bool, std::string& out) { StoreGeneral(GeneralDigits(reading), out); });
  return pair;
}

std::optional<LatLon> ReadCheckedLatLon(std::string_view latitudeText, std::string_view longitudeText,
                                        const DisplayFormatSettings&) {
  try {
    if (!latitudeText.empty() && !longitudeText.empty()) {
      const AxisReading latitudeReading = ReadLatitude(latitudeText);
      const AxisReading longitudeReading = ReadLongitude(longitudeText);
      if (latitudeReading.usable && longitudeReading.usable)
        return LatLon{GeneralValue(GeneralDigits(latitudeReading)),
                      GeneralValue(GeneralDigits(longitudeReading))};
    }
  } catch (const std::exception&) {
  }
  return std::nullopt;
}

std::optional<LatLon> ReadCheckedLatLon(std::string_view latitudeText, std::string_view longitudeText,
                                        const DisplayFormatSettings&, LatLonTextPair& texts) {
  LatLon point;
  texts.ok = WritePairTexts(latitudeText, longitudeText, texts.latitude, texts.longitude,
                            [&point](const AxisReading& reading, bool isLatitude, std::string& out) {
                              const DecimalDigits digits = GeneralDigits(reading);
                              StoreGeneral(digits, out);
                              (isLatitude ? point.latitude : point.longitude) = GeneralValue(digits);
                            });
  if (!texts.ok) return std::nullopt;
  return point;
}

bool LatLonTo60Text(std::string_view latitudeText, std::string_view longitudeText,
                    const DisplayFormatSettings& settings, std::string& latitude, std::string& longitude) {
  // Only the style asked for is written.
  const int secondDigits = SecondDigitsOf(settings);
  const int styleIndex = SexagesimalStyleOf(settings);
  return WritePairTexts(latitudeText, longitudeText, latitude, longitude,
                        [&](const AxisReading& reading, bool isLatitude, std::string& out) {
                          SlotText slot;
                          WriteSexagesimal(styleIndex, SexagesimalNumbers(reading, secondDigits),
                                           isLatitude ? kLatitudeStyle : kLongitudeStyle, slot);
                          slot.storeIn(out);
                        });
}

LatLonTextPair PairToDecimalText(std::string_view latitudeText, std::string_view longitudeText,
                                 const DisplayFormatSettings& settings) {
  LatLonTextPair pair;
  pair.ok = PairToDecimalText(latitudeText, longitudeText, settings, pair.latitude, pair.longitude);
  return pair;
}

bool PairToDecimalText(std::string_view latitudeText, std::string_view longitudeText,
                       const DisplayFormatSettings& settings, std::string& latitude, std::string& longitude) {
  // Only the two decimal texts, without writing the other notations.
  const int decimals = DecimalDigitsOf(settings);
  return WritePairTexts(
      latitudeText, longitudeText, latitude, longitude,
      [&](const AxisReading& reading, bool, std::string& out) { DecimalInField(reading, decimals, out); });
}

bool LatLonToDefaultText(std::string_view latitudeText, std::string_view longitudeText,
                         const DisplayFormatSettings& settings, std::string& latitude,
                         std::string& longitude) {
  return WritePairTexts(latitudeText, longitudeText, latitude, longitude,
                        [&](const AxisReading& reading, bool isLatitude, std::string& out) {
                          WriteDefaultText(reading, isLatitude ? kLatitudeStyle : kLongitudeStyle, settings,
                                           out);
                        });
}

namespace {

// Characters after the first "." of a text, or its whole length when it has
// none: how the settings preview counts the decimals of its captions.
int DecimalsAfterPoint(std::string_view text) {
  const std::size_t point = text.find('.');
  return static_cast<int>(text.size() - (point == std::string_view::npos ? 0 : point + 1));
}

// Format("%*.*f") with width decimals + 4 and precision `decimals` into `out`.
void FixedInPreviewField(long double value, int decimals, std::string& out) {
  const std::size_t width = static_cast<std::size_t>(decimals) + 4;
  char buffer[kFixedCharsMax + 32];
  char* const fixed = buffer + 32;
  const std::size_t length = decimals <= 18 ? WriteFixed(value, decimals, fixed) : 0;
  if (length == 0 || width > 32) {
    out = FormatText("%*.*f", {decimals + 4, decimals, value});
    return;
  }
  const std::size_t pad = length < width ? width - length : 0;
  std::memset(fixed - pad, ' ', pad);
  out.assign(fixed - pad, length + pad);
}

// One axis of the preview's default-style sample, from the slot 0 (1) text
// already in `out`, whose value is `value`.
void WritePreviewDefault(const AxisReading& reading, const AxisStyle& style, long double value,
                         const DisplayFormatSettings& settings, std::string& out) {
  if (settings.latLonStyle == LatLonStyle::Sexagesimal) {
    WriteSexagesimalDefault(reading, style, settings, out);
    return;
  }
  const int n = DecimalDigitsOf(settings);
  if (settings.zeroFill) {
    FixedInPreviewField(value, n, out);
    return;
  }
  // The decimals of the plain caption: the slot's own, as "%*.*f" writes
  // them (a precision above 18 is formatted to find out).
  const int slotDecimals = DecimalsAfterPoint(out);
  int captionDecimals = slotDecimals;
  if (slotDecimals <= 0 || slotDecimals > 18) {
    FixedInPreviewField(value, slotDecimals, out);
    captionDecimals = DecimalsAfterPoint(out);
  }
  FixedInPreviewField(value, std::min(captionDecimals, n), out);
}

}  // namespace

bool FormatLatLonDefault(std::string_view latitudeText, std::string_view longitudeText,
                         const DisplayFormatSettings& settings, std::string& latitude,
                         std::string& longitude) {
  try {
    if (!latitudeText.empty() && !longitudeText.empty()) {
      const AxisReading latitudeReading = ReadLatitude(latitudeText);
      const AxisReading longitudeReading = ReadLongitude(longitudeText);
      if (latitudeReading.usable && longitudeReading.usable) {
        // The preview reads slots 0 and 1 back as numbers; both must read.
        StoreGeneral(GeneralDigits(latitudeReading), latitude);
        StoreGeneral(GeneralDigits(longitudeReading), longitude);
        const std::optional<long double> lat = ParseDecimal(latitude);
        const std::optional<long double> lon = ParseDecimal(longitude);
        if (lat && lon) {
          WritePreviewDefault(latitudeReading, kLatitudeStyle, *lat, settings, latitude);
          WritePreviewDefault(longitudeReading, kLongitudeStyle, *lon, settings, longitude);
          if (!latitude.empty() && !longitude.empty()) return true;
        }
      }
    }
  } catch (const std::exception&) {
  }
  latitude.clear();
  longitude.clear();
  return false;
}

LatLonTextPair FormatLatLonDefault(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings) {
  LatLonTextPair pair;
  pair.ok = FormatLatLonDefault(latitudeText, longitudeText, settings, pair.latitude, pair.longitude);
  return pair;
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
