#pragma once
// Datum conversion between the Tokyo Datum (日本測地系, "J") and JGD2000
// (世界測地系, "W"), and geocentric X, Y, Z on GRS80.
//
// Four ways, each a pair of commands (W⇒J, J⇒W) appending a latitude and a
// longitude column for the designated pair of every data row:
//   - "地理院Para": the GSI parameter grid of the database (TKY2JGDPara),
//     offline; "%.15f"; a point whose grid corners are missing stays empty;
//   - "Bowring": the three-parameter shift through geocentric coordinates;
//     "%.15f";
//   - "Yahoo" and "TKY2JGD_API": the two web services through the history
//     (a stored answer sends nothing); the GSI service is paced to three
//     requests in ten seconds, after a warning the user can abort.
// "緯度経度→地心直交座標XYZ(楕円体GRS80)" first runs the elevation and the
// geoid-height commands, then adds X, Y, Z from latitude, longitude and
// elevation + geoid height (a point without a value of either counts it as
// 0 m; a step that did not run ends the command, and a row whose height is
// missing because its step failed is a row error naming the step);
// "地心直交座標xyz→緯度経度+楕円体高" goes back from
// three chosen columns.

#include <span>
#include <string>
#include <string_view>

#include "commands/command_registry.h"

namespace velmora::commands {

/// Option keys: "to" on the command line picks the direction ("jgd" or
/// "tokyo"); the geocentric digits; the three geocentric columns.
inline constexpr std::string_view kZColumnOption = "z";

/// Messages.
inline constexpr std::string_view kTky2JgdWarning =
    "この処理は、サーバーへの負荷が大きいため、国土地理院において同一IPアドレスからのリクエストが3回/"
    "10秒に制限されています。\r\n大量処理は、別のサービスメニューを使用することをお勧めします";
inline constexpr std::string_view kUnknownHeightsMessage =
    "標高、ジオイド高の不明な地点は、それぞれ 0m で計算しました";
/// Shown when the elevation or the geoid-height step of the geocentric
/// command did not run ("標高", "ジオイド高"): no X, Y, Z are computed.
std::string XyzStepFailedMessage(std::string_view step);
inline constexpr std::string_view kNoParameterGridMessage =
    "測地系変換パラメータ(TKY2JGDPara)がデータベースにありません。\n"
    "国土地理院のパラメータファイル TKY2JGD.par を velmora-cli import-par で読み込んでください";

/// The geocentric columns as the dialog hands them over (grid columns, 1-based).
struct XyzColumns {
  int x = 0;
  int y = 0;
  int z = 0;
};
CommandOptions ToCommandOptions(const XyzColumns& columns);
XyzColumns XyzColumnsOf(const CommandOptions& options, const grid::Grid& grid);

}  // namespace velmora::commands
