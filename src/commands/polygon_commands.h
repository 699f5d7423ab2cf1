#pragma once
// Commands on plane coordinates and on two coordinate pairs of a row:
//   "X,Y→多角形の面積、重心、周長"  every block of consecutive rows with
//       numeric X and Y is a polygon: its side lengths on its rows, its
//       area, centroid and perimeter on the row below it;
//   "緯度経度差"  first pair minus second pair of each row.

#include <string>
#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "coords/polygon_measure.h"
#include "grid/command_frame.h"

namespace velmora::commands {

inline constexpr std::string_view kPolygonAreaTitle = "多角形面積";
inline constexpr std::string_view kCentroidXTitle = "重心座標X";
inline constexpr std::string_view kCentroidYTitle = "重心座標Y";
inline constexpr std::string_view kSideLengthTitle = "辺長";

/// The column-pair dialog's texts for the difference.
inline constexpr std::string_view kDifferenceCaption = "緯度経度差";
inline constexpr std::string_view kDifferenceUnitChoices = "10進,60進";

/// Option keys: X and Y columns and the decimals of the summary; the two
/// pairs ("AB-CD") and the unit (0 decimal, 1 sexagesimal) of the
/// difference.
inline constexpr std::string_view kPolygonXOption = "x";
inline constexpr std::string_view kPolygonYOption = "y";
inline constexpr std::string_view kPolygonDecimalsOption = "decimals";
inline constexpr std::string_view kDifferencePairsOption = "columns";
inline constexpr std::string_view kDifferenceUnitOption = "unit";

inline constexpr int kPolygonDecimalsDefault = 8;
inline constexpr int kPolygonDecimalsMax = 20;

/// A summary value with thousands separators and `decimals` decimals
/// ("#,##0." followed by that many zeros): 1234.5 at 2 gives "1,234.50"; at
/// 0 decimals no decimal point is written.
std::string PolygonSummaryText(long double value, int decimals);

/// "X,Y→多角形の面積、重心、周長" over grid columns `xColumn` and `yColumn`.
/// When a polygon ends on the last row, one row is appended for its summary
/// (the same Undo step removes it).
grid::ColumnCommandResult ActionGetPolygonArea(CommandEnv& env, int xColumn, int yColumn, int decimals);

/// "緯度経度差" for the pairs `pairs` ("AB-CD": latitude 1, longitude 1,
/// latitude 2, longitude 2), written in `unit`. Letters outside the column
/// alphabet end the command with nothing changed (ran false) after a warning.
grid::ColumnCommandResult ActionDifference10(CommandEnv& env, std::string_view pairs, DifferenceUnit unit);

}  // namespace velmora::commands
