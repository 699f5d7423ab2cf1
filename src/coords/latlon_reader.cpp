#include "coords/latlon_reader.h"

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <string>

#include "common/extended_math.h"
#include "common/number_format.h"
#include "coords/half_width.h"

namespace velmora {
namespace {

constexpr std::string_view kDegreeMarkThenPoint = "\xC2\xB0.";  // "°."
constexpr std::string_view kDegreeMark = "\xC2\xB0";            // "°"
constexpr std::string_view kSecondMark = "\xE2\x80\xB3";        // "″"
constexpr std::string_view kSouthKanji = "\xE5\x8D\x97";        // "南"
constexpr std::string_view kWestKanji = "\xE8\xA5\xBF";         // "西"

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// True when `ToHalfWidth` could change the text: it holds a lead of the
// UTF-8 forms U+FF00-U+FF7F (bytes EF BC, EF BD) or the ideographic space
// (E3 80 80). Other texts fold to themselves, so no copy is needed.
bool HasFullWidthForm(std::string_view text) {
  for (std::size_t i = 0; i + 2 < text.size(); ++i) {
    const unsigned char lead = static_cast<unsigned char>(text[i]);
    if (lead < 0xE3) continue;
    const unsigned char second = static_cast<unsigned char>(text[i + 1]);
    if (lead == 0xEF && (second == 0xBC || second == 0xBD)) return true;
    if (lead == 0xE3 && second == 0x80 && static_cast<unsigned char>(text[i + 2]) == 0x80) return true;
  }
  return false;
}

// A run of ASCII digits as a non-negative integer; runs too long for any valid
// angle come out as a value that every range test rejects.
int DigitRunValue(std::string_view run) {
  constexpr int kTooLarge = 1'000'000;
  int value = 0;
  for (char c : run) {
    value = value * 10 + (c - '0');
    if (value >= kTooLarge) return kTooLarge;
  }
  return value;
}

bool IsSecondsCharacter(char c) { return IsAsciiDigit(c) || c == '+' || c == '-' || c == '.'; }

bool ContainsLetterIgnoringCase(std::string_view text, char lower) {
  const char upper = static_cast<char>(lower - 'a' + 'A');
  return text.find(lower) != std::string_view::npos || text.find(upper) != std::string_view::npos;
}

struct AxisRules {
  long double limit;          // usable magnitude
  std::size_t decimalBefore;  // decimal when the point stands before this character
  std::size_t packedPoint;    // packed when the point is this character
  std::size_t packedDegreeDigits;
  char hemisphereLetter;  // lower case
  std::string_view hemisphereKanji;
};

constexpr AxisRules kLatitudeRules{90, 5, 7, 2, 's', kSouthKanji};
constexpr AxisRules kLongitudeRules{180, 6, 8, 3, 'w', kWestKanji};

AxisReading ReadAxis(std::string_view original, const AxisRules& rules) {
  AxisReading result;
  const std::string_view text = TrimBlanks(original);
  if (text.empty() || !ProbeHasDigit(text)) return result;

  // 1-based character position of the first ".", 0 when there is none (a
  // plain loop: these texts are short).
  std::size_t pointPosition = 0;
  for (std::size_t i = 0, characters = 0; i < text.size(); ++i) {
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++characters;
    if (text[i] == '.') {
      pointPosition = characters;
      break;
    }
  }

  if (pointPosition < rules.decimalBefore) {
    // Read through the digits, which later formatting reuses; long numbers
    // through the general reader. The digits are read where they are kept.
    std::optional<DecimalDigits>& digits = result.decimalDigits;
    if (!ReadDecimalDigits(text, digits.emplace())) digits.reset();
    const std::optional<long double> value =
        digits ? std::optional<long double>(ValueOf(*digits)) : ParseDecimal(text);
    if (value) {
      result.notation = CoordinateNotation::kDecimal;
      result.value = *value;
      result.usable = std::fabs(*value) <= rules.limit;
      return result;
    }
  }

  const std::size_t signLength = (text[0] == '+' || text[0] == '-') ? 1 : 0;
  if (pointPosition == rules.packedPoint + signLength) {
    if (ParseDecimal(text)) {
      const std::string_view digits = text.substr(signLength);  // ASCII: checked by ParseDecimal
      const std::size_t d = rules.packedDegreeDigits;
      std::string spaced;
      spaced.reserve(digits.size() + 2);
      spaced.append(digits.substr(0, d)).append(" ").append(digits.substr(d, 2)).append(" ");
      spaced.append(digits.substr(d + 2));
      const SexagesimalReading read = ReadSexagesimal(spaced);
      result.notation = CoordinateNotation::kPacked;
      if (read.status != SexagesimalReading::Status::kOk) return result;
      result.readDms = read.dms;
      result.value = JoinDegrees(read.dms);
      if (text[0] == '-') result.value = -result.value;
      result.usable = std::fabs(result.value) <= rules.limit;
      return result;
    }
  }

  const SexagesimalReading read = ReadSexagesimal(text);
  result.notation = CoordinateNotation::kSexagesimal;
  if (read.status != SexagesimalReading::Status::kOk) return result;
  result.readDms = read.dms;
  result.readDms.degrees = std::abs(read.dms.degrees);
  result.value = JoinDegrees(result.readDms);
  const bool marked = ContainsLetterIgnoringCase(original, rules.hemisphereLetter) ||
                      original.find(rules.hemisphereKanji) != std::string_view::npos;
  if (marked || read.leadingMinus) result.value = -result.value;
  result.usable = std::fabs(result.value) <= rules.limit;
  return result;
}

}  // namespace

namespace {

// A whole number below 2^31 in magnitude as an int, through double (exact
// there): cheaper than the direct conversion from long double.
int WholeToInt(long double whole) { return static_cast<int>(static_cast<double>(whole)); }

}  // namespace

DegreesMinutesSeconds SplitDegrees(long double value) {
  DegreesMinutesSeconds dms;
  if (!std::isfinite(value) || std::fabs(value) >= 2e9L) return dms;
  const long double magnitude = std::fabs(value);
  const long double degrees = WholePart(magnitude);
  const long double fraction = magnitude - degrees;  // exact
  const long double minutes = WholePart(fraction * 60);
  dms.degrees = value < 0 ? -WholeToInt(degrees) : WholeToInt(degrees);
  dms.minutes = WholeToInt(minutes);
  dms.seconds = (fraction - minutes / 60.0L) * 3600;
  if (dms.seconds < 0) dms.seconds = 0;
  return dms;
}

DegreesMinutesSeconds AxisReading::dms() const {
  if (notation != CoordinateNotation::kDecimal) return readDms;
  DegreesMinutesSeconds split = SplitDegrees(value);
  split.degrees = std::abs(split.degrees);
  return split;
}

long double JoinDegrees(const DegreesMinutesSeconds& dms) {
  return dms.degrees + dms.minutes / 60.0L + dms.seconds / 3600.0L;
}

bool ProbeHasDigit(std::string_view text) {
  // Blanks are not counted, so that the program's own padded texts
  // ("E   9ﾟ15'00.0000\"", "東経  9度15分…") pass the probe. One pass that
  // stops as soon as the answer is known.
  bool fifthIsDigit = false;
  int counted = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    char32_t c = static_cast<unsigned char>(text[pos]);
    if (c < 0x80) {
      ++pos;
    } else {
      const Utf8Char decoded = DecodeUtf8At(text, pos);
      c = decoded.codePoint;
      pos += decoded.length;
    }
    if (c == U' ' || c == U'\t' || c == U'\u3000') continue;
    const bool digit = IsDigitOrFullWidthDigit(c);
    if (counted < 4 && digit) return true;
    if (counted == 4) fifthIsDigit = digit;
    if (counted == 5) return false;  // more than 5 characters: only 4 probed
    ++counted;
  }
  return fifthIsDigit;
}

SexagesimalReading ReadSexagesimal(std::string_view text) {
  SexagesimalReading result;
  if (text.empty()) return result;

  std::string foldedStorage;
  std::string_view folded = text;
  const std::size_t degreePoint = text.find(kDegreeMarkThenPoint);
  if (degreePoint != std::string_view::npos) {
    // "°." reads as "°", and then the first "″" as the decimal point.
    std::string surveying;
    surveying.reserve(text.size());
    surveying.append(text.substr(0, degreePoint)).append(kDegreeMark);
    surveying.append(text.substr(degreePoint + kDegreeMarkThenPoint.size()));
    const std::size_t secondMark = surveying.find(kSecondMark);
    if (secondMark != std::string::npos) {
      std::string withPoint = surveying.substr(0, secondMark);
      withPoint += '.';
      withPoint.append(surveying, secondMark + kSecondMark.size());
      surveying = std::move(withPoint);
    }
    foldedStorage = ToHalfWidth(surveying);
    folded = foldedStorage;
  } else if (HasFullWidthForm(text)) {
    foldedStorage = ToHalfWidth(text);
    folded = foldedStorage;
  }
  result.leadingMinus = !folded.empty() && folded[0] == '-';

  std::size_t i = 0;
  const std::size_t n = folded.size();
  const auto skipNonDigits = [&] {
    while (i < n && !IsAsciiDigit(folded[i])) ++i;
  };
  const auto takeRun = [&](auto belongs) {
    const std::size_t start = i;
    while (i < n && belongs(folded[i])) ++i;
    return folded.substr(start, i - start);
  };
  skipNonDigits();
  const std::string_view degreesRun = takeRun(IsAsciiDigit);
  skipNonDigits();
  const std::string_view minutesRun = takeRun(IsAsciiDigit);
  skipNonDigits();
  const std::string_view secondsRun = takeRun(IsSecondsCharacter);
  skipNonDigits();
  if (i < n) {
    result.status = SexagesimalReading::Status::kRejected;
    return result;
  }

  long double seconds = 0;
  if (!secondsRun.empty()) {
    const auto parsed = ParseDecimal(secondsRun);
    if (!parsed) {
      result.status = SexagesimalReading::Status::kMalformed;
      return result;
    }
    seconds = *parsed;
  }
  const int degrees = DigitRunValue(degreesRun);
  const int minutes = DigitRunValue(minutesRun);
  if (degrees >= 180 || minutes >= 60 || seconds >= 60 || seconds < 0) {
    result.status = SexagesimalReading::Status::kRejected;
    return result;
  }
  result.dms.degrees = result.leadingMinus ? -degrees : degrees;
  result.dms.minutes = minutes;
  result.dms.seconds = seconds;
  return result;
}

AxisReading ReadLatitude(std::string_view text) { return ReadAxis(text, kLatitudeRules); }
AxisReading ReadLongitude(std::string_view text) { return ReadAxis(text, kLongitudeRules); }

}  // namespace velmora
