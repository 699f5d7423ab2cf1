#pragma once
// Natural Area Codes as column commands:
//   "緯度緯度→NAC Address"   one column "<longitude group> <latitude group>";
//   "NAC Address→緯度経度"   latitude and longitude of the codes of a column.

#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "grid/command_frame.h"

namespace velmora::commands {

inline constexpr std::string_view kNacTitle = "NAC Address";
inline constexpr std::string_view kNacLatTitle = "NAC→緯度";
inline constexpr std::string_view kNacLonTitle = "NAC→経度";

/// Option keys: characters per group (3..12), the column of the codes.
inline constexpr std::string_view kNacLengthOption = "length";
inline constexpr std::string_view kNacColumnOption = "column";
/// What the code column holds, as its dialog and its warning name it.
inline constexpr std::string_view kNacSubject = "NAC Address";

/// "緯度緯度→NAC Address": `NacOf(length, …)` of every valid row; the length
/// is copied into the settings.
grid::ColumnCommandResult ActionLatLngToNAC(CommandEnv& env, int length);

/// "NAC Address→緯度経度": the codes of grid column `column`, written in the
/// user's default style. An empty cell leaves its row empty; the first cell
/// that does not hold two groups of at least two characters ends the command
/// at its row (the rows above keep their results).
grid::ColumnCommandResult ActionNACToLatLng(CommandEnv& env, int column);

}  // namespace velmora::commands
