#pragma once
// Regional mesh codes as column commands:
//   "緯度経度→地域メッシュコード"  one column: the code of a chosen level;
//   "緯度経度→標準地域メッシュ コードと座標(南北西東+中心)"  the standard
//       code and its cell's centre and edges;
//   "地域メッシュコード→緯度経度(南北西東+中心)"  centre and edges of the
//       codes of a column.

#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "common/display_format_settings.h"
#include "coords/mesh_code.h"
#include "grid/command_frame.h"

namespace velmora::commands {

/// Titles of the six cell columns, in the order they are written.
inline constexpr std::string_view kMeshCellTitles[] = {"メッシュセンター緯度", "メッシュセンター経度",
                                                       "メッシュ南緯度",       "メッシュ北緯度",
                                                       "メッシュ西経度",       "メッシュ東経度"};
inline constexpr std::string_view kMeshCodeTitle = "地域メッシュコード";

/// Option keys: the code type 1..9 (`MeshType`), the standard layout 0..2
/// (`MeshCodeLayout`), the code column. The entries turn the numbers into
/// the types once; the commands take the types.
inline constexpr std::string_view kMeshTypeOption = "type";
inline constexpr std::string_view kMeshLayoutOption = "layout";
inline constexpr std::string_view kMeshColumnOption = "column";
/// What the code column holds, as its dialog and its warning name it.
inline constexpr std::string_view kMeshCodeSubject = "地域メッシュコード";

/// The column title of a code type: "標準地域ﾒｯｼｭ" for the three standard
/// layouts, "500mﾒｯｼｭ" … "1mﾒｯｼｭ" for the finer levels.
std::string_view MeshTypeTitle(MeshType type);

/// "緯度経度→地域メッシュコード": `MeshCodeOf(type, …)` of every valid row.
grid::ColumnCommandResult ActionMeshCode(CommandEnv& env, MeshType type);

/// "緯度経度→標準地域メッシュ コードと座標(南北西東+中心)": the code in
/// `layout` (copied into the settings) and the six cell texts.
grid::ColumnCommandResult ActionMeshPointLatLon(CommandEnv& env, MeshCodeLayout layout);

/// "地域メッシュコード→緯度経度(南北西東+中心)": the six cell texts of the
/// codes in grid column `column`.
grid::ColumnCommandResult ActionMeshTo5PLatLon(CommandEnv& env, int column);

}  // namespace velmora::commands
