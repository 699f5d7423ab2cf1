#pragma once
// UTM and MGRS texts as column commands:
//   "緯度経度→MGRS(UTM )"  one column in a chosen style, or all five;
//   "MGRS(UTM)→緯度経度"   latitude and longitude of the texts of a column.

#include <string>
#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "common/display_format_settings.h"
#include "coords/utm_mgrs.h"
#include "grid/command_frame.h"

namespace velmora::commands {

inline constexpr std::string_view kUtmLatTitle = "UTM→緯度";
inline constexpr std::string_view kUtmLonTitle = "UTM→経度";

/// Option keys: the style 0..5 (`UtmStyle`; 5: all five), the column of the
/// texts. The entry turns the number into the style once.
inline constexpr std::string_view kUtmStyleOption = "style";
inline constexpr std::string_view kUtmColumnOption = "column";
/// What the text column holds, as its dialog and its warning name it.
inline constexpr std::string_view kUtmSubject = "MGRS(UTM)";

/// The column title of a text style: "UTM(1m精度)", "MGRS(1m精度)" ….
std::string_view UtmStyleTitle(MgrsStyle style);

/// The text style of a UTM/MGRS setting other than All.
MgrsStyle MgrsStyleOf(UtmStyle style);

/// How a cell of the decoding command is read.
enum class UtmTextKind {
  Empty,         ///< an empty cell: the row stays empty
  Mgrs,          ///< the third character is not a blank, or the fifth is not
  Utm,           ///< "zone band easting northing" (any blanks or commas between)
  Unclassified,  ///< the third character is a blank and there are at most four
};
UtmTextKind ClassifyUtmText(std::string_view cell);

/// "緯度経度→MGRS(UTM )": `MgrsTextOf(style, …)` of every valid row; the
/// style is copied into the settings. All runs the five text styles in turn,
/// each a command of its own (its own Undo step); the result then adds up
/// the five runs.
grid::ColumnCommandResult ActionUtmPointCalculation(CommandEnv& env, UtmStyle style);

/// "MGRS(UTM)→緯度経度": the texts of grid column `column`. An unreadable
/// text leaves its row empty; a cell that cannot be classified ends the
/// command at its row.
grid::ColumnCommandResult ActionUTMToLatLon(CommandEnv& env, int column);

}  // namespace velmora::commands
