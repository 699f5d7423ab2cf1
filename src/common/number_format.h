#pragma once
// Numbers as text: the one place where the program turns numbers into cell
// text and back.
//
// Conventions shared by every function here:
// - The decimal point is always "." and no locale is ever consulted.
// - Floating values are `long double` (the widest type available).
// - Rounding to a number of decimals is done on the decimal value, half away
//   from zero: the value is first written with 18 significant digits, then
//   rounded on those digits. So 0.125 at 2 decimals is "0.13" and 2.675 at
//   2 decimals is "2.68", whatever the binary value's last bits say.
// - Integers are written with at most one "-" and no "+".
//
// Three families of output:
// 1. Format strings with positional specifiers (`FormatText`), e.g.
//    "%0:2d", "%1:.2d", "%*.*f", "%.15f", "%20.8f", "#%.2x%.2x%.2x".
// 2. Numeric pictures (`FormatPicture`), e.g. "00.0000", "#.########",
//    "#,##0.000".
// 3. The general form with up to 15 significant digits (`FormatGeneral`).

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>

namespace velmora {

/// A format string that does not fit its arguments (unknown conversion,
/// missing argument, a number where text is expected or the reverse).
class FormatError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// One argument of `FormatText`: an integer, a floating value or a text.
/// Texts are referenced, not copied: keep them alive for the call.
class FormatArg {
 public:
  enum class Kind { kInteger, kFloating, kText };

  FormatArg(int v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(long v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(long long v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(unsigned v) : kind_(Kind::kInteger), integer_(v) {}
  FormatArg(double v) : kind_(Kind::kFloating), floating_(v) {}
  FormatArg(long double v) : kind_(Kind::kFloating), floating_(v) {}
  FormatArg(std::string_view v) : kind_(Kind::kText), text_(v) {}
  FormatArg(const char* v) : kind_(Kind::kText), text_(v) {}
  FormatArg(const std::string& v) : kind_(Kind::kText), text_(v) {}

  Kind kind() const { return kind_; }
  long long integer() const { return integer_; }
  long double floating() const { return floating_; }
  std::string_view text() const { return text_; }

 private:
  Kind kind_;
  long long integer_ = 0;
  long double floating_ = 0;
  std::string_view text_;
};

/// Formats `format` with positional specifiers:
///   "%" [index ":"] ["-"] [width] ["." precision] type
/// index, width and precision are decimal numbers or "*" (taken from the next
/// integer argument). "%0:" picks argument 0; a specifier without index takes
/// the argument after the previous one. "-" left-aligns; otherwise the result
/// is right-aligned in `width` with blanks. "%%" is a percent sign.
/// Types:
///   d  integer; precision = minimum digits, zero-padded after any "-"
///   u  integer as unsigned
///   x  integer in upper-case hexadecimal; precision = minimum digits
///   f  fixed notation, precision decimals (default 2)
///   n  like f with "," between groups of three integer digits
///   e  scientific: d.ddd…E+ddd with precision significant digits (default 15)
///   g  general form (see `FormatGeneral`), precision significant digits
///   s  text; precision = maximum characters (bytes)
/// Throws FormatError when the string does not fit the arguments.
std::string FormatText(std::string_view format, std::initializer_list<FormatArg> args);

/// Fixed notation with exactly `decimals` decimals (0-18; clamped), rounded
/// half away from zero on the decimal value. Like "%.Nf".
/// NaN and infinities give "NAN", "INF", "-INF".
std::string FormatFixed(long double value, int decimals);

/// `FormatFixed` right-aligned with blanks in a field of `width` characters
/// (never cut). Like "%W.Nf".
std::string FormatFixedWidth(long double value, int width, int decimals);

/// General form with up to `significantDigits` significant digits (1-18,
/// default 15): trailing zeros and a trailing point are dropped; exponent form
/// "1.5E20", "1E-5" (upper-case E, no "+", no padding) when the value is
/// below 0.0001 in magnitude or has more integer digits than
/// `significantDigits`; zero is "0" (also negative zero).
std::string FormatGeneral(long double value, int significantDigits = 15);

/// `FormatGeneral` into `out`, replacing its text and reusing its storage
/// (for row loops).
void FormatGeneralInto(std::string& out, long double value, int significantDigits = 15);

/// Integer right-aligned with blanks in `width` and with at least
/// `minDigits` digits, zero-padded after any "-" ("%W.Md").
std::string FormatInteger(long long value, int width = 0, int minDigits = 0);

/// A number as decimal digits: ±0.d1 d2 … d(count) × 10^exponent, at most 18
/// significant digits, no trailing zeros; count 0 is zero. Lets a caller
/// round and print one number several ways without converting it again.
struct DecimalDigits {
  enum class Kind { kFinite, kNan, kInfinite };
  Kind kind = Kind::kFinite;
  bool negative = false;
  int count = 0;
  int exponent = 0;
  std::array<char, 24> digits{};  ///< '0'-'9'

  bool isZero() const { return kind == Kind::kFinite && count == 0; }
  char digitAt(int i) const { return i >= 0 && i < count ? digits[i] : '0'; }
};

/// The value with `significantDigits` (1-18) significant digits, rounded once
/// from the binary value.
DecimalDigits ToDecimalDigits(long double value, int significantDigits = 18);

/// The exact digits of a text `ParseDecimal` accepts; nullopt when it is not
/// one or has more than 18 significant digits.
std::optional<DecimalDigits> ReadDecimalDigits(std::string_view text);
/// The same into `digits`, for callers that keep the digits where they are
/// used (no copy of them): false when the text is not such a number, and then
/// `digits` holds nothing to rely on.
bool ReadDecimalDigits(std::string_view text, DecimalDigits& digits);

/// The long double nearest to the digits (NaN and infinities as they are).
long double ValueOf(const DecimalDigits& digits);

/// `FormatFixed` and `FormatGeneral` of a number already in decimal digits.
/// Same results as for the long double the digits stand for, except that
/// `FormatGeneral` of more than `significantDigits` digits rounds them in
/// decimal (half away from zero) rather than from the binary value.
std::string FormatFixed(const DecimalDigits& digits, int decimals);
std::string FormatGeneral(const DecimalDigits& digits, int significantDigits = 15);

/// Room `WriteFixed` needs: a sign, 40 integer digits, the point and 18
/// decimals.
inline constexpr std::size_t kFixedCharsMax = 64;

/// `FormatFixed` written into `out` (room for kFixedCharsMax characters)
/// without building a string; returns the number of characters. Returns 0
/// and writes nothing for NaN, infinities and values that round to 10^40 or
/// more: use `FormatFixed` for those.
std::size_t WriteFixed(DecimalDigits digits, int decimals, char* out);
std::size_t WriteFixed(long double value, int decimals, char* out);

/// Numeric picture. Placeholders: "0" a digit always shown, "#" a digit shown
/// only when significant, "." the decimal point (later ones are ignored), ","
/// anywhere turns on thousands separators in the integer part. Text in single
/// or double quotes is copied without its quotes; any other character
/// (including "E") is copied as it stands. Up to three
/// sections separated by ";" (positive; negative; zero); the negative section
/// prints without a minus sign.
/// The value is rounded half away from zero to the number of decimal
/// placeholders. Integer digits are never cut: digits beyond the placeholders
/// are written at the first one. A value that rounds to zero under a picture
/// without any "0" placeholder prints as "0" (so "#.##" of 0 is "0").
std::string FormatPicture(long double value, std::string_view picture);

/// Reads a decimal number: optional "+" or "-", ASCII digits with an optional
/// "." and fraction (at least one digit in all), optional exponent "e"/"E"
/// with optional sign and digits. Nothing else, no blanks. nullopt otherwise
/// (also for a result out of the long double range).
std::optional<long double> ParseDecimal(std::string_view text);

/// Reads a decimal integer: optional sign and ASCII digits only. nullopt when
/// not an integer or outside the range of long long.
std::optional<long long> ParseInteger(std::string_view text);

/// `text` without leading and trailing blanks: ASCII space, tab, CR, LF and
/// the ideographic space U+3000 (UTF-8).
std::string_view TrimBlanks(std::string_view text);

}  // namespace velmora
