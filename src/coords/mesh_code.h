#pragma once
// Standard regional mesh codes (標準地域メッシュ, JIS X 0410) and their
// half, quarter and eighth subdivisions, plus three decimal subdivisions of
// the third mesh (about 100 m, 10 m and 1 m).
//
// Levels (latitude × longitude):
//   first mesh   40′ × 1°         digits pp uu   (pp = trunc(lat·1.5), uu = trunc(lon) - 100)
//   second mesh  5′ × 7.5′        + q v          (8 × 8 division, digits 0-7)
//   third mesh   30″ × 45″        + r s          (10 × 10 division)
//   half         15″ × 22.5″      + 1..4         (1 SW, 2 SE, 3 NW, 4 NE)
//   quarter      7.5″ × 11.25″    + 1..4
//   eighth       3.75″ × 5.625″   + 1..4
//   100 m        3″ × 4.5″        + lat digit + lon digit (10 × 10 of the third mesh)
//   10 m         0.3″ × 0.45″     + lat digit + lon digit
//   1 m          0.03″ × 0.045″   + lat digit + lon digit
//
// Every level truncates: a point belongs to the cell whose south-west corner
// is at or below it, never rounded. The digits are computed from the number
// of whole 1 m cells (0.03″ × 0.045″) south and west of the point, so a
// coarser code is always the leading part of a finer one. A point less than
// 1e-7 of a 1 m cell (about 0.1 µm) short of a cell edge counts as on the
// edge: corners written as decimal degrees with 15 significant digits fall
// into their own cell, not into the neighbour below.
//
// Covered area: latitude 20..46, longitude 122..154 degrees, edges included.
// Outside it (and for non-finite input) codes are empty. Nothing here throws.

#include <optional>
#include <string>
#include <string_view>

#include "common/display_format_settings.h"
#include "coords/latlon.h"

namespace velmora {

/// The covered area, decimal degrees, edges included.
inline constexpr long double kMeshSouth = 20;
inline constexpr long double kMeshNorth = 46;
inline constexpr long double kMeshWest = 122;
inline constexpr long double kMeshEast = 154;

/// Mesh code types of `MeshCodeOf`.
enum class MeshType {
  kStandard = 1,         ///< third mesh, 8 digits: "53394654"
  kStandardGrouped = 2,  ///< third mesh as "5339-46-54"
  kStandardPaired = 3,   ///< third mesh as "5339-4654"
  kHalf = 4,             ///< 9 digits (500 m)
  kQuarter = 5,          ///< 10 digits (250 m)
  kEighth = 6,           ///< 11 digits (125 m)
  kExtended100m = 7,     ///< 10 digits
  kExtended10m = 8,      ///< 12 digits
  kExtended1m = 9,       ///< 14 digits
};

/// The mesh code type of a number 1..9 as the settings and the command line
/// number them; nullopt for any other number.
std::optional<MeshType> MeshTypeOfNumber(int number);
/// The number 1..9 of a type.
constexpr int NumberOf(MeshType type) { return static_cast<int>(type); }

/// `MeshCodeOf`: the code of the cell that contains the point.
/// - type: see `MeshType`; a value outside the enumeration gives an empty text.
/// - point: latitude in decimal degrees north, 20..46; longitude in decimal
///   degrees east, 122..154.
/// Empty text outside the covered area.
std::string MeshCodeOf(MeshType type, LatLon point);

/// `StandardMeshCodeOf`: the third-mesh code in layout Plain ("53394654"),
/// Grouped ("5339-46-54") or Paired ("5339-4654"); the same as `MeshCodeOf`
/// of kStandard, kStandardGrouped and kStandardPaired. Empty for a value
/// outside the enumeration or outside the covered area.
std::string StandardMeshCodeOf(MeshCodeLayout layout, LatLon point);

/// Edges and centre of one third-mesh cell, decimal degrees.
struct MeshCell {
  long double south = 0;
  long double west = 0;
  long double north = 0;  ///< south + 1/120 (30″)
  long double east = 0;   ///< west + 0.0125 (45″)
  LatLon centre;          ///< (south + 1/240, west + 0.00625)

  LatLon southWest() const { return {south, west}; }
  LatLon northEast() const { return {north, east}; }
};

/// The third-mesh cell a code names. The text holds ASCII or full-width
/// digits with "-" (also "－", "−") and blanks between them ("5339-46-54",
/// "5339 4654", "53394654280528" all name 53394654); digits after the eighth
/// (a finer code) are ignored. nullopt for any other character (so a date
/// or time is no code), for other than 8, 9, 10, 11, 12 or 14 digits, when a
/// second-mesh digit (the 5th or 6th) is 8 or 9, which no cell has, or when
/// the cell lies outside the covered area (a code the encoder never writes,
/// such as most telephone numbers).
std::optional<MeshCell> MeshCellOf(std::string_view codeText);

/// Result of `MeshCodeToPoints`: the cell as texts in the user's default
/// coordinate style (slots 12 and 13 of `ConvertLatLonText`).
struct MeshPointTexts {
  std::string centreLatitude;
  std::string centreLongitude;
  std::string southLatitude;
  std::string westLongitude;
  std::string northLatitude;
  std::string eastLongitude;
};

/// `MeshCodeToPoints`: `MeshCellOf` written as texts. Each corner pair and
/// the centre are written in general decimal form and converted with
/// `ConvertLatLonText` under `settings`; a pair that does not convert leaves
/// its two texts empty. nullopt when `MeshCellOf` gives none.
std::optional<MeshPointTexts> MeshCodeToPoints(std::string_view codeText,
                                               const DisplayFormatSettings& settings);

}  // namespace velmora
