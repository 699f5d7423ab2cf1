#pragma once
// Geodesic distances and the polygon's perimeter and area on the WGS84
// ellipsoid (GeographicLib, in-process), written as the GeographicLib tools
// `GeodSolve -i -p 3` and `Planimeter -E` write them:
//   - "２点間の距離(GeographicLib)": for two column pairs of every row
//     (letters "AB-CD"), both azimuths and the distance in km or m; a row
//     with an invalid pair keeps its cells empty;
//   - "基点からの距離(Geographiclib)": from the first data row to every
//     later row (metres);
//   - "移動距離(Geographiclib)": from each row to the next, the last row back
//     to the first (metres);
//   - "緯度・経度→周長、面積(Geographiclib)": all rows as one polygon in grid
//     order (rows with both cells empty skipped), perimeter and area in the
//     grid's last row.
// The last three need every row's pair valid: otherwise they name the
// problem and leave the grid as it was.

#include <string_view>

#include "commands/command_options.h"

namespace velmora::commands {

/// Option keys of the two-point command: the letters "AB-CD" and the unit
/// (0 km, 1 m).
inline constexpr std::string_view kPairColumnsOption = "columns";
inline constexpr std::string_view kDistanceUnitOption = "unit";

inline constexpr std::string_view kBadLatLonMessage = "緯度経度が不適当";

}  // namespace velmora::commands
