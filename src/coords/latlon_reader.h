#pragma once
// Reading latitude and longitude texts as people type them.
//
// Accepted notations (UTF-8 text; blanks and U+3000 around it are ignored):
// - decimal degrees: "35.5", "+35.5", "-35.5", "1E-5";
// - packed numbers DDMMSS.s (latitude, "." at character 7) and DDDMMSS.s
//   (longitude, "." at character 8): "354122.5", "1394122.5", optionally
//   signed ("-354122.5");
// - sexagesimal text with any marks between the numbers: "N35ﾟ41'22.5\"",
//   "35°41′22.5″N", "北緯35度41分22.5秒", "35 41 22.5", the surveying form
//   "35°.41′22″5", full-width digits and signs.
// Southern latitudes: a "南" or an "s"/"S" anywhere in a sexagesimal text, or
// a leading minus. Western longitudes: "西" or "w"/"W", or a leading minus.
// All angles are degrees in long double.

#include <optional>
#include <string_view>

#include "common/number_format.h"

namespace velmora {

/// Degrees, minutes and seconds of an angle.
struct DegreesMinutesSeconds {
  int degrees = 0;          ///< signed (carries the sign of the angle where noted)
  int minutes = 0;          ///< 0-59, never negative
  long double seconds = 0;  ///< [0, 60), never negative
};

/// `SplitDegrees`: degrees = value truncated toward zero (keeps the sign),
/// minutes and seconds of the remaining fraction of |value|.
DegreesMinutesSeconds SplitDegrees(long double value);

/// `JoinDegrees`: degrees + minutes/60 + seconds/3600.
long double JoinDegrees(const DegreesMinutesSeconds& dms);

/// Result of `ReadSexagesimal`.
struct SexagesimalReading {
  enum class Status {
    kOk,        ///< numbers read
    kRejected,  ///< a fourth number, |degrees| >= 180, minutes >= 60 or seconds >= 60
    kMalformed  ///< the seconds are not a decimal number ("22-5")
  };
  Status status = Status::kOk;
  /// Degrees negated when the text starts with a minus; all zero unless kOk.
  DegreesMinutesSeconds dms;
  bool leadingMinus = false;  ///< the folded text starts with "-"
};

/// `ReadSexagesimal`: up to three numbers separated by anything that is not a
/// digit. Degrees and minutes are runs of digits, seconds a run of
/// "+-0123456789.". The first "°." is read as "°" and the first "″" then as
/// the decimal point, so the surveying form reads back. Full-width forms are
/// folded first. An empty text gives 0°0′0″. Marks and letters are ignored.
SexagesimalReading ReadSexagesimal(std::string_view text);

/// How a coordinate text was read.
enum class CoordinateNotation { kDecimal, kPacked, kSexagesimal };

/// One axis read from text.
struct AxisReading {
  /// The value is within ±90 (latitude) or ±180 (longitude) and the text was
  /// read without rejection. When false nothing else may be relied on.
  bool usable = false;
  long double value = 0;  ///< degrees, negative south/west
  CoordinateNotation notation = CoordinateNotation::kDecimal;
  /// Degrees (without sign), minutes and seconds as read from a packed or
  /// sexagesimal text; a decimal text leaves them zero (see `dms()`).
  DegreesMinutesSeconds readDms;
  /// For a decimal text of at most 18 significant digits: exactly its digits.
  std::optional<DecimalDigits> decimalDigits;

  /// Degrees (without sign), minutes and seconds: as read, or for a decimal
  /// text split from `value` on each call (only the sexagesimal writers need
  /// them, so reading does not split). The sign of the angle is that of
  /// `value`.
  DegreesMinutesSeconds dms() const;
};

/// Reads a latitude text (usable within ±90°).
AxisReading ReadLatitude(std::string_view text);
/// Reads a longitude text (usable within ±180°).
AxisReading ReadLongitude(std::string_view text);

/// The digit probe: true when one of the first 4 characters (all characters
/// when the text has at most 5) is a digit or a full-width digit. Blanks
/// (space, tab, U+3000) are not counted as characters.
bool ProbeHasDigit(std::string_view text);

}  // namespace velmora
