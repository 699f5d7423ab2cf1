#pragma once
// Latitude/longitude text in every notation the program writes, and the
// validity test every coordinate command runs per row.
//
// Input texts are UTF-8 cell texts read by coords/latlon_reader.h. Output
// texts use "." as decimal point, whatever the user's locale. Every function
// here takes the user's display-format settings by reference and reads them
// at the moment of the call.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "common/display_format_settings.h"
#include "coords/latlon.h"

namespace velmora {

/// The fourteen texts of one converted coordinate pair. Even slots are the
/// latitude, odd slots the longitude. Example for 35.7100183 / 139.8107335
/// with 4 second decimals:
///   0/1   decimal degrees, general form, up to 15 significant digits
///         "35.7100183" / "139.8107335"
///   2/3   style 0  "N 35ﾟ42'36.0659\""  / "E 139ﾟ48'38.6406\""
///   4/5   style 1  "35ﾟ42'36.0659\" N"  / "139ﾟ48'38.6406\"E"
///   6/7   style 2  "北緯35度42分36.0659秒" / "東経139度48分38.6406秒"
///   8/9   style 3  "354236.0659" / "1394838.6406" (signed: "-354236.0659")
///   10/11 style 4  "35°.42′36″0659" / "139°.48′38″6406" (signed likewise)
///   12/13 the default style of the settings
/// Seconds are rounded to the settings' decimals before the split, so a text
/// never shows 60 seconds: 59.99996″ at 4 decimals carries into the minutes.
struct LatLonTextSet {
  static constexpr int kSlotCount = 14;
  std::array<std::string, kSlotCount> slots;

  const std::string& operator[](int slot) const { return slots[slot]; }
  std::string& operator[](int slot) { return slots[slot]; }
};

/// Result of `ConvertLatLonText`.
struct LatLonConversion {
  /// false when either text is empty or unusable: no digit near its start, a
  /// value beyond ±90 (±180), a sexagesimal text the reader rejects (a fourth
  /// number, degrees >= 180, minutes or seconds >= 60) or seconds that are no
  /// number. Then every slot is empty.
  bool ok = false;
  LatLonTextSet texts;
};

/// `ConvertLatLonText`: reads both texts and writes all fourteen slots.
/// Never throws.
LatLonConversion ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings);

/// The same into a set the caller keeps across rows, so that the slots reuse
/// their storage; returns ok (all slots empty when false). For row loops.
bool ConvertLatLonText(std::string_view latitudeText, std::string_view longitudeText,
                       const DisplayFormatSettings& settings, LatLonTextSet& reused);

/// Two texts that belong together, and whether they could be produced.
/// When ok is false both texts are empty.
struct LatLonTextPair {
  bool ok = false;
  std::string latitude;
  std::string longitude;
};

/// `CheckLatLon`: the validity test of a row; on success slots 0 and 1
/// (decimal degrees, general form).
LatLonTextPair CheckLatLon(std::string_view latitudeText, std::string_view longitudeText,
                           const DisplayFormatSettings& settings);

/// `ReadCheckedLatLon`: the point of a pair that passes `CheckLatLon`, the
/// one every command computes with; nullopt for a pair that does not pass.
/// The point is exactly the value the decimal-degree texts of `CheckLatLon`
/// read back as (`ParseDecimal`; zero as +0), so a result agrees with the
/// texts the user sees, whatever notation the cells hold. The texts are not
/// written.
std::optional<LatLon> ReadCheckedLatLon(std::string_view latitudeText, std::string_view longitudeText,
                                        const DisplayFormatSettings& settings);

/// The same, with the texts of `CheckLatLon` into a pair the caller keeps
/// across rows (its storage is reused; ok and both texts as `CheckLatLon`
/// gives them), for the commands that also send or show the texts.
std::optional<LatLon> ReadCheckedLatLon(std::string_view latitudeText, std::string_view longitudeText,
                                        const DisplayFormatSettings& settings, LatLonTextPair& texts);

/// `LatLonTo60Text`: on success the sexagesimal texts of the settings' style
/// (slots 2k+2 and 2k+3, k = `sexagesimalStyle`).
LatLonTextPair LatLonTo60Text(std::string_view latitudeText, std::string_view longitudeText,
                              const DisplayFormatSettings& settings);

/// The same into strings the caller keeps across rows (their storage is
/// reused; both are emptied when the pair fails); returns ok. Only the two
/// texts asked for are written. For row loops.
bool LatLonTo60Text(std::string_view latitudeText, std::string_view longitudeText,
                    const DisplayFormatSettings& settings, std::string& latitude, std::string& longitude);

/// `PairToDecimalText`: decimal degrees formatted with `DecimalLatLonFormat`
/// ("%20.8f" for 8 decimals: right-aligned in 20 characters). Every pair passes
/// the validity test, so packed numbers are converted and values beyond ±90
/// (±180) give ok = false. A text that is already a decimal number keeps its
/// full value; other notations are formatted from their decimal-degree text.
LatLonTextPair PairToDecimalText(std::string_view latitudeText, std::string_view longitudeText,
                                 const DisplayFormatSettings& settings);

/// The same into strings the caller keeps across rows; returns ok (both
/// emptied when false). For row loops.
bool PairToDecimalText(std::string_view latitudeText, std::string_view longitudeText,
                       const DisplayFormatSettings& settings, std::string& latitude, std::string& longitude);

/// The default-style slots 12 and 13 of `ConvertLatLonText` alone, into
/// strings the caller keeps across rows (their storage is reused; both are
/// emptied when the pair fails); returns ok. The other slots are not
/// written. For row loops.
bool LatLonToDefaultText(std::string_view latitudeText, std::string_view longitudeText,
                         const DisplayFormatSettings& settings, std::string& latitude,
                         std::string& longitude);

/// `FormatLatLonDefault`: the default-style samples the settings preview
/// shows for the pair (see `BuildFormatPreview`); ok when both are non-empty.
/// Decimal samples are right-aligned in a field of decimals + 4 characters,
/// so they may start with blanks. Only these two texts are computed.
LatLonTextPair FormatLatLonDefault(std::string_view latitudeText, std::string_view longitudeText,
                                   const DisplayFormatSettings& settings);

/// The same into strings the caller keeps across rows; returns ok (both
/// emptied when false). For row loops.
bool FormatLatLonDefault(std::string_view latitudeText, std::string_view longitudeText,
                         const DisplayFormatSettings& settings, std::string& latitude,
                         std::string& longitude);

/// `DecimalLatLonFormat`: "%20." + decimalDigits + "f" (for 8: "%20.8f").
std::string DecimalLatLonFormat(const DisplayFormatSettings& settings);

/// `XyzFormat`: "%." + xyzDigits + "f" (for 4: "%.4f").
std::string XyzFormat(const DisplayFormatSettings& settings);

/// `MetresPerArcSecondNS`: metres per second of arc along the meridian on
/// GRS80 at `latitudeDegrees` (computed with the squared eccentricity rounded
/// to 0.0066944).
long double MetresPerArcSecondNS(long double latitudeDegrees);

/// `MetresPerArcSecondEW`: metres per second of arc along the parallel on
/// GRS80 at `latitudeDegrees`.
long double MetresPerArcSecondEW(long double latitudeDegrees);

}  // namespace velmora
