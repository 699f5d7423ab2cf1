#pragma once
// Natural Area Codes (NAC), as described by Xinhua Shi's published NAC
// system: a point is written as two groups of base-30 characters, the
// longitude group first, then the latitude group, each character dividing
// the cell of the one before into 30.
//
// Alphabet, in value order: "0123456789BCDFGHJKLMNPQRSTVWXZ" (digits, then
// the consonants without Y). A group of N characters stands for a fraction f
// in [0, 1]: longitude = 360·f - 180, latitude = 180·f - 90. A text is
// "<longitude group> <latitude group>", e.g. "VMHS4HB3 NXJH2G3F" for
// 35.7100183 N, 139.8107335 E at 8 characters per group.
//
// Encoding truncates: each group names the cell whose lower edge is at or
// below the value (each step multiplies the remaining fraction by 30 and
// rounds the product to double, which fixes the last characters of long
// groups); the upper edges (longitude 180, latitude 90) are written
// as a group of "Z". Decoding gives the centre of the cell the group names.
// Bad input gives ok = false; nothing here throws.

#include <string>
#include <string_view>

#include "coords/latlon.h"

namespace velmora {

/// Shortest and longest group `NacAxisOf` writes.
inline constexpr int kNacLengthMin = 1;
inline constexpr int kNacLengthMax = 12;

/// `NacAxisOf`: one group of `length` characters.
/// - length: 1..12 (the settings allow 3..12).
/// - span: 360 for a longitude, 180 for a latitude (any positive span works).
/// - value: degrees, -span/2..span/2.
/// Empty text for input outside these ranges (or not finite).
std::string NacAxisOf(int length, long double span, long double value);

/// Result of `NacOf`.
struct NacCode {
  bool ok = false;        ///< false for input outside the domain; both groups empty
  std::string longitude;  ///< longitude group
  std::string latitude;   ///< latitude group

  /// "<longitude group> <latitude group>"; empty when not ok.
  std::string text() const;
};

/// `NacOf`: both groups of a point.
/// - length: characters per group, 1..12.
/// - point: latitude in decimal degrees north, -90..90; longitude in decimal
///   degrees east, -180..180.
NacCode NacOf(int length, LatLon point);

/// `NacAxisValue`: the fraction 0..1 at the centre of the cell a group names.
/// Lower case reads as upper case, full-width forms as their ASCII forms;
/// characters outside the alphabet (vowels, "Y", signs, anything else) are
/// skipped without taking a place. For the characters d1..dk the value is
/// Σ di/30^i + 0.5/30^k, the centre of the cell; a group with no character
/// of the alphabet gives 0.5.
long double NacAxisValue(std::string_view group);

/// A point read from NAC groups.
struct NacReading {
  bool ok = false;  ///< false when a group is too short; then the point is (0, 0)
  LatLon point;     ///< the centre of the cell, decimal degrees
};

/// `NacToLatLon`: decodes the latitude and the longitude group (note the
/// order: latitude first). ok = false unless each group holds at least two
/// characters of the alphabet.
NacReading NacToLatLon(std::string_view latitudeGroup, std::string_view longitudeGroup);

/// A NAC text as a cell holds it: split at blanks (ASCII and ideographic),
/// the first part is the longitude group, the second the latitude group;
/// further parts are ignored. ok = false when there are fewer than two parts
/// or `NacToLatLon` fails.
NacReading NacTextToLatLon(std::string_view text);

}  // namespace velmora
