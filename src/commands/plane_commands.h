#pragma once
// Plane rectangular coordinates of the nineteen Japanese systems as column
// commands:
//   "緯度経度→平面直角座標 XY"  appends X, Y, the direction angle of true
//                               north and the scale factor;
//   "平面直角座標XY→緯度経度"  appends latitude, longitude, direction angle
//                               and scale factor of the X/Y of two columns.
// The system is one for all rows, or the number in a column of each row; a
// row whose system cell is not a whole number 1..19 stays empty.

#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "common/display_format_settings.h"
#include "grid/command_frame.h"

namespace velmora::commands {

inline constexpr std::string_view kPlaneXTitle = "平面直角座標(南北)X";
inline constexpr std::string_view kPlaneYTitle = "平面直角座標(東西)Y";
inline constexpr std::string_view kNorthAngleTitle = "真北方向角";
inline constexpr std::string_view kScaleTitle = "縮尺係数";
inline constexpr std::string_view kPlaneLatTitle = "X→緯度";
inline constexpr std::string_view kPlaneLonTitle = "Y→経度";

/// Option keys: the system (1..19), the column naming the system of each row
/// (overrides the system when set), the decimals of X and Y, the X and Y
/// columns of the inverse, and its latitude/longitude style (0 decimal,
/// 1 sexagesimal).
inline constexpr std::string_view kSystemOption = "system";
inline constexpr std::string_view kSystemColumnOption = "system-column";
inline constexpr std::string_view kLatLonStyleOption = "style";

/// The system or the per-row system column a command works with.
struct PlaneSystemChoice {
  int system = 1;        ///< 1..19, used when systemColumn is 0
  int systemColumn = 0;  ///< grid column holding each row's system, 0 for none
};

/// "緯度経度→平面直角座標 XY": X and Y with `xyzDigits` decimals (copied into
/// the settings), direction angle and scale factor in general form.
grid::ColumnCommandResult ActionAddXY(CommandEnv& env, const PlaneSystemChoice& system, int xyzDigits);

/// "平面直角座標XY→緯度経度": the X (northing) and Y (easting) columns are
/// grid columns; latitude and longitude are written in `style` (Sexagesimal:
/// with `LatLonTo60Text`).
grid::ColumnCommandResult ActionAddXYToLatLon(CommandEnv& env, int xColumn, int yColumn,
                                              const PlaneSystemChoice& system, LatLonStyle style);

}  // namespace velmora::commands
