#pragma once
// The registry's entries by family, each family defined beside its commands
// (a file of its own), and joined in menu order by AllCommands().

#include <span>

#include "commands/command_registry.h"

namespace velmora::commands {

/// "緯度経度変換(⇒10進)" and "緯度経度変換(⇒60進)".
std::span<const CommandEntry> LatLonFormatCommands();

/// "緯度経度→平面直角座標 XY" and "平面直角座標XY→緯度経度".
std::span<const CommandEntry> PlaneCommands();
/// The three regional mesh code commands.
std::span<const CommandEntry> MeshCommands();
/// "緯度経度→MGRS(UTM )" and "MGRS(UTM)→緯度経度".
std::span<const CommandEntry> UtmCommands();
/// "緯度緯度→NAC Address" and "NAC Address→緯度経度".
std::span<const CommandEntry> NacCommands();
/// "X,Y→多角形の面積、重心、周長" and "緯度経度差".
std::span<const CommandEntry> PolygonCommands();

/// "緯度経度→地名" (GSI or Yahoo! JAPAN).
std::span<const CommandEntry> ReverseGeocodeCommands();
/// "地名⇒緯度経度" (CSIS or Yahoo! JAPAN).
std::span<const CommandEntry> GeocodeCommands();
/// "標高(国土地理院)" and "標高(Yahoo)".
std::span<const CommandEntry> ElevationCommands();
/// The three Yahoo! JAPAN distances and the two mapcode conversions.
std::span<const CommandEntry> DistanceMapcodeCommands();
/// The four datum conversions, both directions (menu "測地系変換").
std::span<const CommandEntry> DatumCommands();
/// "緯度経度→地心直交座標XYZ(楕円体GRS80)" and "地心直交座標xyz→緯度経度+楕円体高".
std::span<const CommandEntry> GeocentricCommands();
/// "ジオイト゜高".
std::span<const CommandEntry> GeoidCommands();
/// The GeographicLib distances and the planimeter.
std::span<const CommandEntry> GeodesicCommands();

}  // namespace velmora::commands
