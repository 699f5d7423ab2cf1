/*
 * Converts long double values into decimal text in fixed, general, scientific, grouped, picture
 * and printf-like styles, and reads decimal text back into numbers. Every floating writer first
 * turns the binary value into a DecimalDigits through ToDecimal. ToDecimal rounds once to at most
 * 18 significant digits and stores them with a decimal exponent, so the value is 0.d1d2… ×
 * 10^exponent. RoundToDigits or RoundToDecimals then rounds that digit string again before an
 * Append helper renders it. FormatText walks a format string and pulls arguments in order through
 * an ArgumentCursor, while FormatPicture splits a picture into sections, parses them into
 * placeholders and renders the one that applies. ReadDecimalDigits and ValueOf convert text to
 * digits and digits to a value, and ParseDecimal and ParseInteger parse text directly.
 */
#include "common/number_format.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>
#include <vector>

#include "common/extended_math.h"

namespace velmora {
namespace {

// Significant digits a floating value is written with before any rounding to
// a number of decimals.
constexpr int kFullPrecision = 18;
// Upper bound for decimals after the point; AppendFixed and WriteFixed clamp the requested count
// into 0 to this value.
constexpr int kMaxDecimals = 18;

// Takes 10^k from the exact table when k indexes it, and otherwise from std::pow, whose result may
// be rounded.
long double PowerOfTen(int k) {
  if (k >= 0 && k < static_cast<int>(kExactPowersOfTen.size())) return kExactPowersOfTen[k];
  return std::pow(10.0L, static_cast<long double>(k));
}

// a × 10^k with a single rounding where the power is exact.
long double ScaleByPowerOfTen(long double a, int k) {
  // Exponents beyond ±4000 are reduced in steps of 2000, multiplying or dividing by 10^2000 each
  // time, so no single power taken is larger than 10^4000.
  if (k > 4000) return ScaleByPowerOfTen(a * PowerOfTen(2000), k - 2000);
  if (k < -4000) return ScaleByPowerOfTen(a / PowerOfTen(2000), k + 2000);
  return k >= 0 ? a * PowerOfTen(k) : a / PowerOfTen(-k);
}

// "00" "01" … "99".
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

#if LDBL_MANT_DIG == 64 && defined(__x86_64__)
// The 80-bit format: 64-bit mantissa with explicit leading bit, then 15-bit
// exponent and sign. Reading the fields avoids library calls and the slow
// rounding-mode switches of the x87 unit.
struct ExtendedBits {
  // Low eight bytes of the value: the 64-bit significand, including its explicit integer bit.
  std::uint64_t mantissa;
  // Bytes 8 and 9: the sign in the top bit and the 15-bit biased exponent below it.
  std::uint16_t signAndExponent;
};

// memcpy reads the bytes without type-punning through a pointer; the byte offsets assume the
// little-endian x86-64 layout this preprocessor branch is compiled for.
ExtendedBits BitsOf(long double x) {
  ExtendedBits bits{};
  std::memcpy(&bits.mantissa, &x, sizeof bits.mantissa);
  std::memcpy(&bits.signAndExponent, reinterpret_cast<const char*>(&x) + 8, sizeof bits.signAndExponent);
  return bits;
}

// floor(log10(a)) or one less, for finite a > 0.
int DecimalExponentGuess(long double a) {
  // Masking drops the sign, which leaves the biased exponent. Example: 1000 = 1.95 × 2^9, so the
  // unbiased exponent is 9, and 9 × 315653 >> 20 gives 2. That is one below floor(log10 1000) = 3,
  // and ToDecimal corrects it.
  const int biased = BitsOf(a).signAndExponent & 0x7FFF;
  // A zero exponent field marks a subnormal, whose true exponent is not the field minus the bias,
  // so frexp supplies it instead.
  if (biased == 0) {  // subnormal
    int e = 0;
    std::frexp(a, &e);
    // frexp returns a fraction in [0.5, 1), so e - 1 is the power of two of the leading bit. The
    // product with 315653, shifted right by 20, approximates multiplication by log10 2, and the
    // arithmetic shift also floors negative products.
    return static_cast<int>((static_cast<long long>(e - 1) * 315653) >> 20);
  }
  // floor(e × log10 2) in integer arithmetic; the caller corrects by one.
  return static_cast<int>((static_cast<long long>(biased - 16383) * 315653) >> 20);
}

#else
// Portable variant: frexp gives the binary exponent, and the same fixed-point product by log10 2
// turns it into a decimal exponent guess.
int DecimalExponentGuess(long double a) {
  int e = 0;
  std::frexp(a, &e);
  return static_cast<int>((static_cast<long long>(e - 1) * 315653) >> 20);
}
#endif

using Decimal = DecimalDigits;

// The exponent counts positions from the front, so dropping zeros at the end leaves the value
// unchanged.
void StripTrailingZeros(Decimal& d) {
  while (d.count > 0 && d.digits[d.count - 1] == '0') --d.count;
}

// The value with `precision` (1-18) significant digits, rounded once from the
// binary value.
Decimal ToDecimal(long double value, int precision) {
  Decimal d;
  if (std::isnan(value)) {
    d.kind = Decimal::Kind::kNan;
    return d;
  }
  // signbit keeps the sign of -0 and -inf; NaN returns before this point, so its sign is never
  // recorded.
  d.negative = std::signbit(value);
  if (std::isinf(value)) {
    d.kind = Decimal::Kind::kInfinite;
    return d;
  }
  const long double a = std::fabs(value);
  // Zero is returned as the default object, with only the sign filled in.
  if (a == 0) return d;

  int e10 = DecimalExponentGuess(a);
  // When the guess is one short, a is at least 10^(e10+1). One comparison settles this where the
  // power is exact; elsewhere the retry loop below corrects it.
  if (e10 >= -1 && e10 + 1 < static_cast<int>(kExactPowersOfTen.size()) && a >= PowerOfTen(e10 + 1)) {
    ++e10;  // the guess may be one too small; settle it without a second scaling
  }
  // n must lie in [10^(precision-1), 10^precision) to have exactly precision digits; precision 4
  // gives [1000, 10000).
  const std::uint64_t low = kIntegerPowersOfTen[precision - 1];
  const std::uint64_t high = kIntegerPowersOfTen[precision];
  std::uint64_t n = 0;
  // Each attempt scales a so its leading digit sits at 10^(precision-1) and then rounds it. An
  // out-of-range result shifts e10 by one and retries, at most four times. Example: a = 123.456,
  // precision 4, e10 = 2 gives scaled = 1234.56 and n = 1235, which is done.
  for (int attempt = 0; attempt < 4; ++attempt) {
    const long double scaled = ScaleByPowerOfTen(a, precision - 1 - e10);
    // Checked before rounding, so a scaled value that is too large is never passed to
    // NearestInteger.
    if (scaled >= static_cast<long double>(high)) {
      ++e10;
      continue;
    }
    n = NearestInteger(scaled);
    if (n >= high) {
      ++e10;
    } else if (n < low) {
      --e10;
    } else {
      break;
    }
  }
  // If the attempts run out with n still at or above high, dropping its last digit and raising e10
  // brings it back to precision digits.
  if (n >= high) {  // 9.99…95 rounded up to the next power of ten
    n /= 10;
    ++e10;
  }
  // Writes two digits per step from the right using the pair table. With precision 5 and n =
  // 12345, it writes "45", then "23", and leaves 1 for the single leading digit below.
  for (int i = precision - 1; i > 0; i -= 2) {
    const std::size_t pair = static_cast<std::size_t>(n % 100) * 2;
    d.digits[i - 1] = kDigitPairs[pair];
    d.digits[i] = kDigitPairs[pair + 1];
    n /= 100;
  }
  if (precision % 2 == 1) d.digits[0] = static_cast<char>('0' + n);
  d.count = precision;
  // The exponent counts digits before the point: n = 1235 with e10 = 2 stands for 0.1235 × 10^3 =
  // 123.5.
  d.exponent = e10 + 1;
  StripTrailingZeros(d);
  return d;
}

// Keeps the first `kept` digits, rounding half away from zero on the next one.
void RoundToDigits(Decimal& d, int kept) {
  // Non-finite values, zero, and requests that keep every digit are left alone.
  if (d.kind != Decimal::Kind::kFinite || d.count == 0 || kept >= d.count) return;
  // A negative count means the first digit lies past the rounding position, so the whole value
  // rounds to zero. Example: 0.06 (digits "6", exponent -1) at 0 decimals gives kept = -1.
  if (kept < 0) {
    d.count = 0;
    return;
  }
  // Only the first dropped digit decides. Because the sign is stored apart, this rounds half away
  // from zero.
  const bool up = d.digits[kept] >= '5';
  d.count = kept;
  if (up) {
    // Trailing nines are dropped and the first non-nine digit is incremented. If every kept digit
    // is a nine, the result is a single 1 one place higher: 9.99 (digits "999", exponent 1) at one
    // decimal keeps 2 digits and ends as "1" with exponent 2, which is 10.
    int i = kept - 1;
    while (i >= 0 && d.digits[i] == '9') --i;
    if (i < 0) {
      d.digits[0] = '1';
      d.count = 1;
      ++d.exponent;
    } else {
      ++d.digits[i];
      d.count = i + 1;
    }
  }
  StripTrailingZeros(d);
}

// Decimals turn into significant digits by adding the integer digit count: 12.345 (exponent 2) at
// one decimal keeps 3 digits, giving 12.3.
void RoundToDecimals(Decimal& d, int decimals) { RoundToDigits(d, d.exponent + decimals); }

// Writes NaN or infinity and reports whether it did, so callers can return early; NaN is written
// without a sign.
bool AppendSpecial(std::string& out, const Decimal& d) {
  if (d.kind == Decimal::Kind::kNan) {
    out += "NAN";
    return true;
  }
  if (d.kind == Decimal::Kind::kInfinite) {
    out += d.negative ? "-INF" : "INF";
    return true;
  }
  return false;
}

// Integer digits of an already rounded decimal, optionally grouped by three.
void AppendIntegerDigits(std::string& out, const Decimal& d, bool thousands) {
  // Values below one have no integer digits and show a single 0.
  if (d.exponent <= 0) {
    out += '0';
    return;
  }
  for (int i = 0; i < d.exponent; ++i) {
    out += d.digitAt(i);
    const int remaining = d.exponent - 1 - i;
    // A separator follows a digit when the digits still to come are a positive multiple of three,
    // so exponent 7 gives 1,234,567.
    if (thousands && remaining > 0 && remaining % 3 == 0) out += ',';
  }
}

// The fixed text of an already rounded finite decimal below 10^40 into
// `buffer` (room for kFixedCharsMax); returns the end.
char* WriteRoundedFixed(const Decimal& d, int decimals, char* buffer) {
  char* p = buffer;
  // The minus sign is dropped when rounding left zero, so a tiny negative value prints as 0.00 at
  // two decimals.
  if (d.negative && !d.isZero()) *p++ = '-';
  if (d.exponent <= 0) {
    *p++ = '0';
  } else {  // digits, then zeros up to the point
    // Positions past count up to the point are zeros: digits "12" with exponent 4 print 1200.
    const int shown = std::min(d.count, d.exponent);
    std::memcpy(p, d.digits.data(), shown);
    p += shown;
    for (int i = shown; i < d.exponent; ++i) *p++ = '0';
  }
  if (decimals > 0) {  // zeros before the first digit, digits, zeros after
    *p++ = '.';
    // Zeros between the point and the first significant digit, capped by decimals. first is the
    // index of the first digit after the point. Example: 0.005 at three decimals has exponent -2,
    // so it prints two zeros and then 5.
    const int leadingZeros = std::min(decimals, std::max(0, -d.exponent));
    for (int j = 0; j < leadingZeros; ++j) *p++ = '0';
    const int first = std::max(0, d.exponent);
    // Digits after the point are bounded by those left in the string and by the remaining room;
    // the rest of the positions are filled with zeros.
    const int shown = std::max(0, std::min(d.count - first, decimals - leadingZeros));
    if (shown > 0) std::memcpy(p, d.digits.data() + first, shown);
    p += shown;
    for (int j = leadingZeros + shown; j < decimals; ++j) *p++ = '0';
  }
  return p;
}

// Largest rounded exponent, meaning values below 10^40, that goes through WriteRoundedFixed's
// fixed buffer. Larger values take the per-character path, or make WriteFixed return 0.
constexpr int kFixedBufferExponentMax = 40;

void AppendFixed(std::string& out, Decimal d, int decimals, bool thousands) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (AppendSpecial(out, d)) return;
  // Rounding comes first so that a carry, as in 9.996 to 10.00, reaches the integer part and its
  // grouping.
  RoundToDecimals(d, decimals);
  // Grouped output, or an integer part beyond 40 digits, is written character by character below.
  if (!thousands && d.exponent <= kFixedBufferExponentMax) {  // the common case, in one append
    char buffer[kFixedCharsMax];
    out.append(buffer, WriteRoundedFixed(d, decimals, buffer) - buffer);
    return;
  }
  if (d.negative && !d.isZero()) out += '-';
  AppendIntegerDigits(out, d, thousands);
  if (decimals > 0) {
    out += '.';
    // Each decimal position is read by its index from the front, exponent + j; for 12.5 at two
    // decimals these are positions 2 and 3.
    for (int j = 0; j < decimals; ++j) out += d.digitAt(d.exponent + j);
  }
}

// The value is rounded twice: to 18 significant digits by ToDecimal, then to the requested
// decimals.
void AppendFixed(std::string& out, long double value, int decimals, bool thousands) {
  AppendFixed(out, ToDecimal(value, kFullPrecision), decimals, thousands);
}

void AppendGeneral(std::string& out, Decimal d, int significantDigits) {
  // Clamped to 1–18 because ToDecimal never produces more than 18 digits.
  significantDigits = std::clamp(significantDigits, 1, kFullPrecision);
  RoundToDigits(d, significantDigits);
  if (AppendSpecial(out, d)) return;
  // Zero prints as plain 0 with no sign, even for -0.
  if (d.isZero()) {
    out += '0';
    return;
  }
  if (d.negative) out += '-';
  // Exponent form is used when the integer part needs more digits than are kept, or when the value
  // is below 0.0001. At 15 digits, 1e20 (exponent 21) prints 1E20, while 0.00012 (exponent -3)
  // stays 0.00012.
  if (d.exponent > significantDigits || d.exponent < -3) {
    out += d.digits[0];
    if (d.count > 1) {
      out += '.';
      out.append(d.digits.data() + 1, d.count - 1);
    }
    out += 'E';
    // The exponent has no plus sign and no padding: 0.000012 prints 1.2E-5.
    out += std::to_string(d.exponent - 1);
    return;
  }
  // Below one, zeros fill the gap after the point, then all digits follow: digits "12" with
  // exponent -2 give 0.0012.
  if (d.exponent <= 0) {
    out += "0.";
    out.append(-d.exponent, '0');
    out.append(d.digits.data(), d.count);
    return;
  }
  // The fraction is written only if digits remain, so trailing zeros never appear after the point.
  out.append(d.digits.data(), std::min(d.count, d.exponent));
  if (d.count < d.exponent) out.append(d.exponent - d.count, '0');
  if (d.count > d.exponent) {
    out += '.';
    out.append(d.digits.data() + d.exponent, d.count - d.exponent);
  }
}

// ToDecimal already rounds to the requested digits, so the second rounding inside the Decimal
// overload keeps every digit.
void AppendGeneral(std::string& out, long double value, int significantDigits) {
  significantDigits = std::clamp(significantDigits, 1, kFullPrecision);
  AppendGeneral(out, ToDecimal(value, significantDigits), significantDigits);
}

void AppendScientific(std::string& out, long double value, int significantDigits) {
  significantDigits = std::clamp(significantDigits, 1, kFullPrecision);
  const Decimal d = ToDecimal(value, significantDigits);
  if (AppendSpecial(out, d)) return;
  if (d.negative && !d.isZero()) out += '-';
  // One digit, then a point, then the positions up to significantDigits are read through digitAt.
  out += d.digitAt(0);
  if (significantDigits > 1) {
    out += '.';
    for (int i = 1; i < significantDigits; ++i) out += d.digitAt(i);
  }
  // Zero gets exponent 0; otherwise the leading digit stands for 10^(exponent-1). 1234.5 at three
  // digits has digits "123" and exponent 4, and is written 1.23E+003.
  const int exponent = d.isZero() ? 0 : d.exponent - 1;
  out += exponent < 0 ? "E-" : "E+";
  const std::string digits = std::to_string(exponent < 0 ? -exponent : exponent);
  // The exponent always carries a sign and has at least three digits.
  if (digits.size() < 3) out.append(3 - digits.size(), '0');
  out += digits;
}

void AppendInteger(std::string& out, long long value, int minDigits) {
  std::array<char, 24> buffer{};
  const bool negative = value < 0;
  // Negating in unsigned arithmetic also covers LLONG_MIN, whose magnitude does not fit in long
  // long.
  unsigned long long magnitude =
      negative ? 0ULL - static_cast<unsigned long long>(value) : static_cast<unsigned long long>(value);
  // 24 chars hold the 20 digits of the largest unsigned 64-bit value, so to_chars never runs out
  // of room.
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), magnitude);
  (void)ec;
  const int length = static_cast<int>(end - buffer.data());
  if (negative) out += '-';
  // Zero padding goes after the sign: -5 with minDigits 3 gives -005.
  if (minDigits > length) out.append(minDigits - length, '0');
  out.append(buffer.data(), length);
}

// Callers pass negative integers as their two's complement bits, so -1 prints as sixteen F digits.
void AppendHex(std::string& out, unsigned long long value, int minDigits) {
  std::array<char, 24> buffer{};
  auto [end, ec] = std::to_chars(buffer.data(), buffer.data() + buffer.size(), value, 16);
  (void)ec;
  const int length = static_cast<int>(end - buffer.data());
  if (minDigits > length) out.append(minDigits - length, '0');
  for (const char* p = buffer.data(); p != end; ++p) {
    // to_chars writes lowercase letters; they are raised to uppercase here.
    out += (*p >= 'a' && *p <= 'f') ? static_cast<char>(*p - 'a' + 'A') : *p;
  }
}

// Pads with spaces on the right or the left up to width; a body already at or beyond width comes
// back unchanged, never cut.
std::string Aligned(std::string body, int width, bool leftAlign) {
  const int length = static_cast<int>(body.size());
  if (width <= length) return body;
  if (leftAlign) {
    body.append(width - length, ' ');
    return body;
  }
  return std::string(width - length, ' ') + body;
}

// ---- FormatText -----------------------------------------------------------

class ArgumentCursor {
 public:
  // Holds the caller's initializer_list, whose backing array lives until the end of the call's
  // full expression; next_ is the index of the next argument to take.
  explicit ArgumentCursor(std::initializer_list<FormatArg> args) : args_(args) {}

  // Explicit index from "n:" in a format. Later arguments continue from there, so arguments may be
  // reused or skipped.
  void jumpTo(long long index) {
    if (index < 0 || index >= static_cast<long long>(args_.size())) {
      throw FormatError("format argument index out of range");
    }
    next_ = static_cast<std::size_t>(index);
  }
  // Throws FormatError when the arguments run out.
  const FormatArg& take() {
    if (next_ >= args_.size()) throw FormatError("too few format arguments");
    return args_.begin()[next_++];
  }
  // Used for "*" widths and precisions; an argument of any other kind is an error.
  long long takeInteger() {
    const FormatArg& arg = take();
    if (arg.kind() != FormatArg::Kind::kInteger) throw FormatError("format argument is not an integer");
    return arg.integer();
  }

 private:
  std::initializer_list<FormatArg> args_;
  std::size_t next_ = 0;
};

// Reads digits or "*" at `pos`; nullopt when neither is there.
std::optional<long long> ReadNumberOrStar(std::string_view format, std::size_t& pos, ArgumentCursor& cursor) {
  // A star takes the next argument as the number, before the value argument itself is taken.
  if (pos < format.size() && format[pos] == '*') {
    ++pos;
    return cursor.takeInteger();
  }
  if (pos >= format.size() || format[pos] < '0' || format[pos] > '9') return std::nullopt;
  long long n = 0;
  while (pos < format.size() && format[pos] >= '0' && format[pos] <= '9') {
    n = n * 10 + (format[pos] - '0');
    // Reading stops with an error above 1,000,000, which keeps n from overflowing on long digit
    // runs.
    if (n > 1'000'000) throw FormatError("format width or index too large");
    ++pos;
  }
  return n;
}

// Integer arguments are accepted for floating types by conversion; text is an error.
long double FloatingOf(const FormatArg& arg) {
  if (arg.kind() == FormatArg::Kind::kFloating) return arg.floating();
  if (arg.kind() == FormatArg::Kind::kInteger) return static_cast<long double>(arg.integer());
  throw FormatError("format argument is not a number");
}

// ---- Pictures -------------------------------------------------------------

struct PictureItem {
  enum class Kind { kIntegerDigit, kDecimalPoint, kDecimalDigit, kLiteral };
  Kind kind;
  bool zero = false;      // "0" rather than "#"
  std::string_view text;  // for literals
};

struct PictureSection {
  std::vector<PictureItem> items;
  // Count of "0" and "#" placeholders before the point.
  int integerPlaceholders = 0;
  int minIntegerDigits = 0;  // placeholders from the first "0" before the point
  int decimalPlaceholders = 0;
  int minDecimals = 0;  // decimal placeholders up to the last "0"
  // Set by a comma anywhere in the section; commas add no item of their own.
  bool thousands = false;
  // Any "0" placeholder, before or after the point.
  bool hasZero = false;
  bool hasPoint = false;
};

// Example "#,##0.0#": four integer placeholders with the first "0" at index 3, so minIntegerDigits
// is 1. It has two decimal placeholders whose last "0" is the first, so minDecimals is 1, and
// thousands is set.
PictureSection ParseSection(std::string_view section) {
  PictureSection s;
  int firstZeroBeforePoint = -1;
  for (std::size_t i = 0; i < section.size(); ++i) {
    const char c = section[i];
    // Quoted text becomes one literal without its quotes; an unclosed quote runs to the end of the
    // section.
    if (c == '\'' || c == '"') {
      const std::size_t close = section.find(c, i + 1);
      const std::size_t end = close == std::string_view::npos ? section.size() : close;
      s.items.push_back({PictureItem::Kind::kLiteral, false, section.substr(i + 1, end - i - 1)});
      i = end;
    } else if (c == '0' || c == '#') {
      const bool zero = c == '0';
      s.hasZero = s.hasZero || zero;
      if (s.hasPoint) {
        s.items.push_back({PictureItem::Kind::kDecimalDigit, zero, {}});
        ++s.decimalPlaceholders;
        if (zero) s.minDecimals = s.decimalPlaceholders;
      } else {
        if (zero && firstZeroBeforePoint < 0) firstZeroBeforePoint = s.integerPlaceholders;
        s.items.push_back({PictureItem::Kind::kIntegerDigit, zero, {}});
        ++s.integerPlaceholders;
      }
    } else if (c == '.') {
      // Only the first point counts; any later point is ignored.
      if (!s.hasPoint) {
        s.hasPoint = true;
        s.items.push_back({PictureItem::Kind::kDecimalPoint, false, {}});
      }
    } else if (c == ',') {
      s.thousands = true;
    } else {
      // Any other character is kept as a one-character literal.
      s.items.push_back({PictureItem::Kind::kLiteral, false, section.substr(i, 1)});
    }
  }
  // Placeholders from the first "0" to the point all force a digit, so they give the minimum
  // integer digit count.
  if (firstZeroBeforePoint >= 0) s.minIntegerDigits = s.integerPlaceholders - firstZeroBeforePoint;
  return s;
}

// Splits on ";" outside quotes. The result always holds at least one section, possibly empty, so
// index 0 is always valid.
std::vector<std::string_view> SplitSections(std::string_view picture) {
  std::vector<std::string_view> sections;
  std::size_t start = 0;
  char quote = 0;
  for (std::size_t i = 0; i < picture.size(); ++i) {
    const char c = picture[i];
    if (quote) {
      if (c == quote) quote = 0;
    } else if (c == '\'' || c == '"') {
      quote = c;
    } else if (c == ';') {
      sections.push_back(picture.substr(start, i - start));
      start = i + 1;
    }
  }
  sections.push_back(picture.substr(start));
  return sections;
}

// Renders an already rounded decimal through the section's items; withSign puts a minus in front
// of everything, literals included.
std::string RenderSection(const PictureSection& s, const Decimal& d, bool withSign) {
  // Integer digits without leading zeros, then padded to the minimum.
  std::string integerDigits;
  // Integer digits of the value; there are none when it is below one.
  for (int i = 0; i < d.exponent; ++i) integerDigits += d.digitAt(i);
  int minInteger = s.minIntegerDigits;
  std::string decimals;
  // Decimal digits up to the placeholder count, then trailing zeros trimmed, but never below
  // minDecimals.
  for (int j = 0; j < s.decimalPlaceholders; ++j) decimals += d.digitAt(d.exponent + j);
  int shownDecimals = static_cast<int>(decimals.size());
  while (shownDecimals > s.minDecimals && decimals[shownDecimals - 1] == '0') --shownDecimals;
  decimals.resize(shownDecimals);
  const bool hasPlaceholders = s.integerPlaceholders + s.decimalPlaceholders > 0;
  // When nothing would show and the section has placeholders but no "0", a single 0 is forced so
  // that zero is not rendered as empty text.
  if (integerDigits.empty() && decimals.empty() && hasPlaceholders && !s.hasZero) minInteger = 1;
  if (static_cast<int>(integerDigits.size()) < minInteger) {
    integerDigits.insert(0, minInteger - integerDigits.size(), '0');
  }

  std::string out;
  if (withSign) out += '-';
  const int length = static_cast<int>(integerDigits.size());
  // Digits are aligned to the right end of the placeholders. first is negative when there are
  // fewer digits, so leading placeholders write nothing, and positive when there are more, so the
  // extra digits all come out at the first placeholder. "#0" with 12345 gives first = 3: 123 and 4
  // at placeholder 0, then 5.
  const int first = length - s.integerPlaceholders;  // digit index of placeholder 0
  auto appendIntegerDigit = [&](int i) {
    out += integerDigits[i];
    const int remaining = length - 1 - i;
    // Grouping counts from the end of the full digit string, not from where the placeholders
    // stand.
    if (s.thousands && remaining > 0 && remaining % 3 == 0) out += ',';
  };
  int placeholder = 0;
  int decimalIndex = 0;
  bool zeroWritten = false;
  for (const PictureItem& item : s.items) {
    switch (item.kind) {
      case PictureItem::Kind::kIntegerDigit: {
        if (placeholder == 0) {
          for (int i = 0; i < first; ++i) appendIntegerDigit(i);
        }
        const int index = first + placeholder;
        if (index >= 0) appendIntegerDigit(index);
        ++placeholder;
        break;
      }
      case PictureItem::Kind::kDecimalPoint:
        // With no integer placeholders, the integer digits are written once, just before the
        // point.
        if (s.integerPlaceholders == 0 && length > 0 && !zeroWritten) {
          for (int i = 0; i < length; ++i) appendIntegerDigit(i);
          zeroWritten = true;
        }
        // The point shows only when some decimal digit follows it.
        if (!decimals.empty()) out += '.';
        break;
      case PictureItem::Kind::kDecimalDigit:
        if (decimalIndex < static_cast<int>(decimals.size())) out += decimals[decimalIndex];
        ++decimalIndex;
        break;
      case PictureItem::Kind::kLiteral:
        out += item.text;
        break;
    }
  }
  if (s.integerPlaceholders == 0 && !s.hasPoint && length > 0) {
    // A picture without any placeholder still shows the number in front.
    std::string digits;
    for (int i = 0; i < length; ++i) digits += integerDigits[i];
    // The digits go right after the minus, ahead of any literal text.
    out.insert(withSign ? 1 : 0, digits);
  }
  return out;
}

}  // namespace

std::string FormatFixed(long double value, int decimals) {
  std::string out;
  AppendFixed(out, value, decimals, false);
  return out;
}

// Clamps the digit count to 1–18 before ToDecimal.
DecimalDigits ToDecimalDigits(long double value, int significantDigits) {
  return ToDecimal(value, std::clamp(significantDigits, 1, kFullPrecision));
}

namespace {

bool IsDecimalDigit(char c) { return c >= '0' && c <= '9'; }

// The end of the run of digits from `p`.
const char* SkipDigits(const char* p, const char* end) {
  while (p < end && IsDecimalDigit(*p)) ++p;
  return p;
}

// The end of the run of zeros from `p`.
const char* SkipZeros(const char* p, const char* end) {
  while (p < end && *p == '0') ++p;
  return p;
}

// Appends the significant digits [from, to) to `d` as far as it keeps
// digits; false when one beyond those is not a zero.
bool KeepDigits(const char* from, const char* to, DecimalDigits& d) {
  // Copies at most the room left up to 18 digits, and fails unless every digit that did not fit is
  // zero. "1" followed by twenty zeros keeps 18 digits and is accepted; a 9 among the dropped
  // digits fails.
  const auto run = static_cast<int>(to - from);
  const int kept = std::min(run, kFullPrecision - d.count);
  for (int i = 0; i < kept; ++i) d.digits[d.count + i] = from[i];
  d.count += kept;
  return SkipZeros(from + kept, to) == to;
}

}  // namespace

// Parses [sign] digits [. digits] [e|E [sign] digits] with nothing before or after. It needs at
// least one mantissa digit and limits the exponent to 4000. Text whose significant digits beyond
// the 18th are not all zero fails rather than being rounded. On failure d may be left partly
// filled.
bool ReadDecimalDigits(std::string_view text, DecimalDigits& d) {
  d = DecimalDigits{};
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p < end && (*p == '+' || *p == '-')) d.negative = *p++ == '-';
  // Integer digits: leading zeros, then the significant ones. `pointShift`:
  // integer digits after the leading zeros (negative: zeros after the point
  // before the first significant digit).
  const char* const mantissaStart = p;
  // Leading zeros are skipped, so they take no digit slot and do not count toward pointShift.
  const char* const significant = SkipZeros(p, end);
  p = SkipDigits(significant, end);
  if (!KeepDigits(significant, p, d)) return false;  // more significant digits than kept
  int pointShift = static_cast<int>(p - significant);
  int mantissaDigits = static_cast<int>(p - mantissaStart);
  if (p < end && *p == '.') {
    const char* const fractionStart = ++p;
    // With no significant digit yet, zeros after the point move the point left. "0.00123" gives
    // pointShift -2 and digits "123", so exponent -2 means 0.123 × 10^-2.
    if (d.count == 0) {
      p = SkipZeros(p, end);
      pointShift -= static_cast<int>(p - fractionStart);
    }
    const char* const run = p;
    p = SkipDigits(run, end);
    if (!KeepDigits(run, p, d)) return false;
    // mantissaDigits counts every digit, zeros included, so "0" and ".0" pass while "." and "-"
    // fail.
    mantissaDigits += static_cast<int>(p - fractionStart);
  }
  std::size_t pos = static_cast<std::size_t>(p - text.data());
  const std::size_t size = text.size();
  if (mantissaDigits == 0) return false;
  long long exponent = 0;
  if (pos < size && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool exponentNegative = false;
    if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
      exponentNegative = text[pos] == '-';
      ++pos;
    }
    const std::size_t exponentStart = pos;
    for (; pos < size && text[pos] >= '0' && text[pos] <= '9'; ++pos) {
      exponent = exponent * 10 + (text[pos] - '0');
      // Stops at 4000 to keep the accumulator bounded.
      if (exponent > 4000) return false;
    }
    if (pos == exponentStart) return false;
    if (exponentNegative) exponent = -exponent;
  }
  if (pos != size) return false;
  StripTrailingZeros(d);
  // Zero gets exponent 0 whatever exponent was written; otherwise the exponent part shifts the
  // point.
  d.exponent = d.count == 0 ? 0 : pointShift + static_cast<int>(exponent);
  return true;
}

std::optional<DecimalDigits> ReadDecimalDigits(std::string_view text) {
  // in_place default-constructs the digits for the reference overload to fill; the optional is
  // emptied when parsing fails.
  std::optional<DecimalDigits> digits(std::in_place);
  if (!ReadDecimalDigits(text, *digits)) digits.reset();
  return digits;
}

// Rebuilds the value as an integer mantissa of up to 18 digits times 10^(exponent - count).
long double ValueOf(const DecimalDigits& digits) {
  if (digits.kind == DecimalDigits::Kind::kNan) return std::numeric_limits<long double>::quiet_NaN();
  if (digits.kind == DecimalDigits::Kind::kInfinite) {
    return digits.negative ? -std::numeric_limits<long double>::infinity()
                           : std::numeric_limits<long double>::infinity();
  }
  // Zero keeps its sign.
  if (digits.count == 0) return digits.negative ? -0.0L : 0.0L;
  std::uint64_t mantissa = 0;
  int i = 0;
  // The eight-digit trick needs the first digit in the lowest byte, which holds only on
  // little-endian machines; other machines use the plain loop alone.
  if constexpr (std::endian::native == std::endian::little) {
    // Eight digits at a time, in a few multiplications rather than a chain
    // of eight.
    for (; i + 8 <= digits.count; i += 8) {
      std::uint64_t eight;
      std::memcpy(&eight, digits.digits.data() + i, 8);
      eight -= 0x3030303030303030ULL;     // the digit values, first digit lowest
      // Each even byte now holds ten times its digit plus the next digit, which is a two-digit
      // pair.
      eight = eight * 10 + (eight >> 8);  // pairs: 10a + b in every other byte
      // Both products leave their sums in the upper 32 bits: first pair × 10^6 + second × 10^4 +
      // third × 100 + fourth. "12345678" gives 12 × 10^6 + 34 × 10^4 + 56 × 100 + 78.
      eight = ((eight & 0x000000FF000000FFULL) * (100 + (1000000ULL << 32)) +
               ((eight >> 16) & 0x000000FF000000FFULL) * (1 + (10000ULL << 32))) >>
              32;
      // There are at most 18 digits, so the mantissa stays below 10^18 and fits in 64 bits.
      mantissa = mantissa * 100000000 + eight;
    }
  }
  for (; i < digits.count; ++i) mantissa = mantissa * 10 + static_cast<unsigned>(digits.digits[i] - '0');
  // Digits "125" with exponent 2 give scale -1, so the value is 125 / 10 = 12.5.
  const int scale = digits.exponent - digits.count;
  long double value = 0;
  if (scale >= -27 && scale <= 27) {  // one rounding: correctly rounded
    const long double m = static_cast<long double>(mantissa);
    value = scale >= 0 ? m * kExactPowersOfTen[scale] : m / kExactPowersOfTen[-scale];
  } else {
    // Outside the table range, the text "digits e scale" goes to from_chars.
    std::string text(digits.digits.data(), digits.count);
    text += 'e';
    text += std::to_string(scale);
    std::from_chars(text.data(), text.data() + text.size(), value);
  }
  return digits.negative ? -value : value;
}

std::string FormatFixed(const DecimalDigits& digits, int decimals) {
  std::string out;
  AppendFixed(out, digits, decimals, false);
  return out;
}

// Writes the fixed text without a terminator and returns its length. 0 means nothing was written:
// NaN, infinity, or a rounded value of 10^40 or more. The buffer must hold kFixedCharsMax
// characters.
std::size_t WriteFixed(DecimalDigits digits, int decimals, char* out) {
  decimals = std::clamp(decimals, 0, kMaxDecimals);
  if (digits.kind != Decimal::Kind::kFinite) return 0;
  RoundToDecimals(digits, decimals);
  if (digits.exponent > kFixedBufferExponentMax) return 0;
  return static_cast<std::size_t>(WriteRoundedFixed(digits, decimals, out) - out);
}

// Rounds twice, like FormatFixed: first to 18 significant digits, then to the decimals.
std::size_t WriteFixed(long double value, int decimals, char* out) {
  return WriteFixed(ToDecimal(value, kFullPrecision), decimals, out);
}

std::string FormatGeneral(const DecimalDigits& digits, int significantDigits) {
  std::string out;
  AppendGeneral(out, digits, significantDigits);
  return out;
}

// Right-aligned in width with spaces; longer text is kept whole.
std::string FormatFixedWidth(long double value, int width, int decimals) {
  return Aligned(FormatFixed(value, decimals), width, false);
}

std::string FormatGeneral(long double value, int significantDigits) {
  std::string out;
  AppendGeneral(out, value, significantDigits);
  return out;
}

void FormatGeneralInto(std::string& out, long double value, int significantDigits) {
  // Replaces the content of out rather than appending to it.
  out.clear();
  AppendGeneral(out, value, significantDigits);
}

// Zero-pads the digits to minDigits, then right-aligns the result in width.
std::string FormatInteger(long long value, int width, int minDigits) {
  std::string out;
  AppendInteger(out, value, minDigits);
  return Aligned(std::move(out), width, false);
}

// Handles "%[index:][-][width][.precision]type", where width and precision may be "*" taken from
// the arguments, and "%%" writes a percent sign. Malformed specs, wrong argument kinds and running
// out of arguments throw FormatError.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args) {
  ArgumentCursor cursor(args);
  std::string out;
  std::size_t pos = 0;
  while (pos < format.size()) {
    const std::size_t percent = format.find('%', pos);
    if (percent == std::string_view::npos) {
      out.append(format.substr(pos));
      break;
    }
    out.append(format.substr(pos, percent - pos));
    pos = percent + 1;
    if (pos < format.size() && format[pos] == '%') {
      out += '%';
      ++pos;
      continue;
    }
    // [index ":"] ["-"] [width] ["." precision] type
    std::optional<long long> first = ReadNumberOrStar(format, pos, cursor);
    // A number followed by ":" is an argument index, not a width. "%1:-8.3f" jumps to the second
    // argument, then reads left alignment, width 8 and precision 3.
    if (first && pos < format.size() && format[pos] == ':') {
      cursor.jumpTo(*first);
      ++pos;
      first.reset();
    }
    bool leftAlign = false;
    // A minus is recognised only before the width, never after a number.
    if (!first && pos < format.size() && format[pos] == '-') {
      leftAlign = true;
      ++pos;
    }
    std::optional<long long> width = first ? first : ReadNumberOrStar(format, pos, cursor);
    std::optional<long long> precision;
    if (pos < format.size() && format[pos] == '.') {
      ++pos;
      precision = ReadNumberOrStar(format, pos, cursor);
      // A point with no digits means precision 0.
      if (!precision) precision = 0;
    }
    if (pos >= format.size()) throw FormatError("format specifier without type");
    // Setting bit 0x20 lowers ASCII capitals, so "%D" acts like "%d".
    const char type = static_cast<char>(format[pos] | 0x20);  // lower case
    ++pos;
    // The value argument is taken after any star arguments consumed above.
    const FormatArg& arg = cursor.take();
    std::string body;
    switch (type) {
      case 'd':
      case 'u':
        if (arg.kind() != FormatArg::Kind::kInteger) throw FormatError("format argument is not an integer");
        // For 'u', a negative value prints as its two's complement and ignores precision.
        if (type == 'u' && arg.integer() < 0) {
          body = std::to_string(static_cast<unsigned long long>(arg.integer()));
        } else {
          AppendInteger(body, arg.integer(), static_cast<int>(precision.value_or(0)));
        }
        break;
      case 'x':
        if (arg.kind() != FormatArg::Kind::kInteger) throw FormatError("format argument is not an integer");
        AppendHex(body, static_cast<unsigned long long>(arg.integer()),
                  static_cast<int>(precision.value_or(0)));
        break;
      case 'f':
      case 'n':
        // Fixed defaults to two decimals; 'n' adds thousands separators.
        AppendFixed(body, FloatingOf(arg), static_cast<int>(precision.value_or(2)), type == 'n');
        break;
      case 'e':
        // 'e' and 'g' default to 15 significant digits.
        AppendScientific(body, FloatingOf(arg), static_cast<int>(precision.value_or(15)));
        break;
      case 'g':
        AppendGeneral(body, FloatingOf(arg), static_cast<int>(precision.value_or(15)));
        break;
      case 's': {
        if (arg.kind() != FormatArg::Kind::kText) throw FormatError("format argument is not a text");
        std::string_view text = arg.text();
        // Precision cuts the text to that many bytes.
        if (precision && static_cast<std::size_t>(*precision) < text.size())
          text = text.substr(0, *precision);
        body.assign(text);
        break;
      }
      default:
        throw FormatError("unknown format type");
    }
    // A missing width means no padding.
    out += Aligned(std::move(body), static_cast<int>(width.value_or(0)), leftAlign);
  }
  return out;
}

std::string FormatPicture(long double value, std::string_view picture) {
  const std::vector<std::string_view> sectionTexts = SplitSections(picture);
  // The positive section is always parsed, because its decimal count decides whether the value
  // counts as zero.
  const PictureSection positive = ParseSection(sectionTexts[0]);

  Decimal d = ToDecimal(value, kFullPrecision);
  if (d.kind != Decimal::Kind::kFinite) {
    std::string out;
    AppendSpecial(out, d);
    return out;
  }
  Decimal rounded = d;
  RoundToDecimals(rounded, positive.decimalPlaceholders);
  // The zero section applies when the value rounds to zero at the positive section's decimals and
  // that section is nonempty; it renders a zero decimal.
  if (rounded.isZero() && sectionTexts.size() >= 3 && !sectionTexts[2].empty()) {
    const PictureSection zero = ParseSection(sectionTexts[2]);
    Decimal z;
    return RenderSection(zero, z, false);
  }
  // The negative section renders without a minus, rounded to its own decimals: "0.00;(0.00)" with
  // -1.234 gives (1.23). A negative value that rounds to zero skips it and uses the positive
  // section without a sign.
  if (d.negative && !rounded.isZero() && sectionTexts.size() >= 2 && !sectionTexts[1].empty()) {
    const PictureSection negative = ParseSection(sectionTexts[1]);
    Decimal n = d;
    RoundToDecimals(n, negative.decimalPlaceholders);
    return RenderSection(negative, n, false);
  }
  return RenderSection(positive, rounded, d.negative && !rounded.isZero());
}

// Parses [sign] digits [. digits] [e|E [sign] digits] exactly, with no blanks. It returns nullopt
// on malformed text, on an error from the library reader, or when the result is infinite.
std::optional<long double> ParseDecimal(std::string_view text) {
  std::size_t pos = 0;
  const std::size_t size = text.size();
  bool negative = false;
  if (pos < size && (text[pos] == '+' || text[pos] == '-')) {
    negative = text[pos] == '-';
    ++pos;
  }
  const std::size_t numberStart = pos;
  std::uint64_t mantissa = 0;
  int significant = 0;    // digits gathered into the mantissa (at most 19)
  int exponentShift = 0;  // power of ten the mantissa is to be scaled by
  // Cleared when a digit beyond the first 19 significant ones is nonzero; this rules out the fast
  // path.
  bool exact = true;
  int digits = 0;
  for (; pos < size; ++pos) {
    const unsigned digit = static_cast<unsigned char>(text[pos]) - '0';
    if (digit > 9) break;
    ++digits;
    // Up to 19 significant digits fit in 64 bits, since 10^19 - 1 < 2^64. Leading zeros keep the
    // mantissa at 0 and are not counted.
    if (significant < 19) {
      mantissa = mantissa * 10 + digit;
      if (mantissa != 0) ++significant;
    } else {
      exact = exact && digit == 0;
      // Integer digits past the 19th are dropped, but each still scales the value by ten.
      ++exponentShift;
    }
  }
  if (pos < size && text[pos] == '.') {
    for (++pos; pos < size; ++pos) {
      const unsigned digit = static_cast<unsigned char>(text[pos]) - '0';
      if (digit > 9) break;
      ++digits;
      if (significant < 19) {
        mantissa = mantissa * 10 + digit;
        if (mantissa != 0) ++significant;
        // Each kept fraction digit, leading zeros included, lowers the scale by one: "0.001" gives
        // mantissa 1 and shift -3.
        --exponentShift;
      } else {
        exact = exact && digit == 0;
      }
    }
  }
  if (digits == 0) return std::nullopt;
  const std::size_t mantissaEnd = pos;
  long long exponent = 0;
  if (pos < text.size() && (text[pos] == 'e' || text[pos] == 'E')) {
    ++pos;
    bool exponentNegative = false;
    if (pos < text.size() && (text[pos] == '+' || text[pos] == '-')) {
      exponentNegative = text[pos] == '-';
      ++pos;
    }
    const std::size_t exponentStart = pos;
    while (pos < text.size() && text[pos] >= '0' && text[pos] <= '9') {
      // Digits past the cap are consumed but no longer accumulate, so the exponent stays below a
      // million and a huge one is left to the library reader.
      if (exponent < 100000) exponent = exponent * 10 + (text[pos] - '0');
      ++pos;
    }
    if (pos == exponentStart) return std::nullopt;
    if (exponentNegative) exponent = -exponent;
  }
  if (pos != text.size()) return std::nullopt;

  long double value = 0;
  const long long totalExponent = exponent + exponentShift;
  if (mantissa == 0) {
    value = 0;
  } else if (exact && totalExponent >= -27 && totalExponent <= 27) {
    const long double m = static_cast<long double>(mantissa);
    value = totalExponent >= 0 ? m * kExactPowersOfTen[totalExponent] : m / kExactPowersOfTen[-totalExponent];
  } else {
    // Long or extreme numbers: the library's correctly rounded reader.
    std::string plain = text[numberStart] == '.' ? "0" : "";
    // The library reader gets the full mantissa text with the written exponent; a leading "0" is
    // added when the text starts at the point.
    plain.append(text.substr(numberStart, mantissaEnd - numberStart));
    plain += 'e';
    plain += std::to_string(exponent);
    long double parsed = 0;
    const auto [end, ec] = std::from_chars(plain.data(), plain.data() + plain.size(), parsed);
    if (ec != std::errc() || end != plain.data() + plain.size()) return std::nullopt;
    value = parsed;
  }
  // Overflow to infinity counts as failure.
  if (std::isinf(value)) return std::nullopt;
  return negative ? -value : value;
}

// Accepts an optional "+", which from_chars itself rejects; overflow and trailing characters fail.
std::optional<long long> ParseInteger(std::string_view text) {
  if (text.empty()) return std::nullopt;
  std::size_t start = text[0] == '+' ? 1 : 0;
  if (start == text.size()) return std::nullopt;
  long long value = 0;
  const auto [end, ec] = std::from_chars(text.data() + start, text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  // "+-5" would otherwise pass, because from_chars accepts the minus after the skipped plus.
  if (start == 1 && text.size() > 1 && text[1] == '-') return std::nullopt;
  return value;
}

// Returns a view into text with leading and trailing blanks removed, without copying. Blanks are
// ASCII space, tab, CR and LF, and the three-byte sequence checked below.
std::string_view TrimBlanks(std::string_view text) {
  auto isBlankAt = [&](std::size_t pos, bool fromEnd) -> std::size_t {
    // Returns the byte length of a blank starting (or ending) at pos, else 0.
    if (!fromEnd) {
      const char c = text[pos];
      if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 1;
      if (text.substr(pos, 3) == "\xE3\x80\x80") return 3;
      return 0;
    }
    // From the end, pos is one past the last byte, so the blank is matched as the bytes that end
    // there.
    const char c = text[pos - 1];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') return 1;
    if (pos >= 3 && text.substr(pos - 3, 3) == "\xE3\x80\x80") return 3;
    return 0;
  };
  std::size_t begin = 0;
  while (begin < text.size()) {
    const std::size_t n = isBlankAt(begin, false);
    if (n == 0) break;
    begin += n;
  }
  std::size_t end = text.size();
  while (end > begin) {
    const std::size_t n = isBlankAt(end, true);
    if (n == 0) break;
    end -= n;
  }
  return text.substr(begin, end - begin);
}

}  // namespace velmora
