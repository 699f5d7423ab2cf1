#pragma once
// Distances from the Yahoo! JAPAN distance service and mapcodes from the
// mapcode REST service:
//   "２点間の距離(Yahoo)"   between two column pairs of each row ("AB-CD");
//   "移動距離(Yahoo)"       from each row to the next, the last to the first;
//   "基点からの距離(Yahoo)" from the first data row to every later row;
//   "緯度経度→Mapcode(国際版)" and "Mapcode(国際版)→緯度経度".
// Every request goes through the history; all five poll "中断" after every
// row.

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "commands/command_env.h"
#include "grid/command_frame.h"

namespace velmora::commands {

inline constexpr std::string_view kMovingDistanceTitle = "次点への距離m(Yahoo)";
inline constexpr std::string_view kBaseDistanceTitle = "基点からの距離 m";
inline constexpr std::string_view kMapcodeTitle = "Mapcode(国際版)";
inline constexpr std::string_view kMapcodeLatTitle = "MapCode→緯度";
inline constexpr std::string_view kMapcodeLonTitle = "MapCode→経度";

/// The column-pair dialog's texts for the two-pair distance.
inline constexpr std::string_view kDistancePairCaption = "２点間の距離";
inline constexpr std::string_view kColumnPairPrompt = "緯度経度列を２組指定してください(例：AB-CD)";
inline constexpr std::string_view kDistanceUnitChoices = "km,m";
inline constexpr std::string_view kUnitLabel = "単位";

/// Option keys: the two pairs ("AB-CD") and the unit (0 km, 1 m); the mapcode
/// column of the decoder.
inline constexpr std::string_view kPairsOption = "columns";
inline constexpr std::string_view kUnitOption = "unit";
inline constexpr std::string_view kMapcodeColumnOption = "column";
/// What the mapcode column holds, as its dialog and its warning name it.
inline constexpr std::string_view kMapcodeSubject = "MapCode";

enum class DistanceUnit { Kilometres = 0, Metres = 1 };

/// The four letters of "AB-CD" (or "ABCD"), upper-cased; nullopt unless
/// there are exactly two letters, a dash (optional) and two letters of the
/// column alphabet.
std::optional<std::array<std::string, 4>> ParseColumnPair(std::string_view text);

/// "距離km(AB-CD)Yahoo" / "距離m(AB-CD)Yahoo".
std::string DistancePairTitle(const std::array<std::string, 4>& letters, DistanceUnit unit);

/// Kilometres as answered, in `unit`, formatted "###0.######"; "" when the
/// text is not a number.
std::string FormatDistance(std::string_view kilometres, DistanceUnit unit);

/// `YahooDistance`: the distance between two points in `unit`, "" when an
/// input is empty or the answer holds no number, "--Error--" when the service
/// failed or answered with its error marker. `stopReason` is set when the
/// request was cancelled (the cell stays empty).
std::string YahooDistance(services::CachedLookup& lookup, grid::CommandContext& ctx, std::string_view lat1,
                          std::string_view lon1, std::string_view lat2, std::string_view lon2,
                          DistanceUnit unit);

/// "２点間の距離(Yahoo)". ran is false (after a message) for pairs that do not
/// name four columns of the grid.
grid::ColumnCommandResult ActionDistanceYahoo(CommandEnv& env, std::string_view pairs, DistanceUnit unit);
grid::ColumnCommandResult ActionMovingDistanceYahoo(CommandEnv& env);
grid::ColumnCommandResult ActionDistanceFromBasePoint(CommandEnv& env);

grid::ColumnCommandResult ActionMapcodeRESTAPI(CommandEnv& env);
/// `column`: the grid column holding the mapcodes. The first row that cannot
/// be decoded ends the command (the user is told which).
grid::ColumnCommandResult ActionMapcodeToLatLon(CommandEnv& env, int column);

}  // namespace velmora::commands
