#pragma once
// Links into the public web maps and the documentation pages of the help
// menu. The program only builds the addresses; the user's browser opens them.

#include <array>
#include <string>
#include <string_view>

#include "common/settings.h"

namespace velmora::maps {

/// The web sites the map links point at. The GSI map is the service host of
/// the same name in Services.ini; the others are the sites' public addresses.
struct WebMapHosts {
  std::string gsiWebMap = "https://maps.gsi.go.jp";
  std::string google = "https://www.google.co.jp";
  std::string yahoo = "https://map.yahoo.co.jp";
  std::string mapFan = "https://mapfan.com";
  std::string bing = "https://www.bing.com";
  std::string mapion = "https://www.mapion.co.jp";
  std::string openStreetMap = "https://www.openstreetmap.org";
  std::string itsumoNavi = "https://www.its-mo.com";
  std::string mapillary = "https://www.mapillary.com";
};

/// One item of the map popup menu.
struct WebMapLink {
  std::string_view menuName;  ///< "GsiGoMap1" …
  std::string_view caption;   ///< "国土地理院地図" …
  std::string url;
};

inline constexpr int kWebMapCount = 9;

/// The nine map links for a point, in the popup menu's order: 国土地理院地図,
/// GoogleMap, YahooJapanMap, MapFan, Mapion, OpenStreetMap, BingMap(Web),
/// いつもNavi, Mapillary. `lat` and `lon` are decimal-degree texts as
/// `CheckLatLon` writes them and go into the addresses as they stand; each map
/// takes its zoom from `zooms` (Mapillary the いつもNavi zoom). いつもNAVI gets
/// the point on the Tokyo Datum (three-parameter shift) in whole milliseconds
/// of arc, truncated toward zero.
std::array<WebMapLink, kWebMapCount> BuildWebMapLinks(std::string_view lat, std::string_view lon,
                                                      const MapZoomSettings& zooms,
                                                      const WebMapHosts& hosts = {});

/// A documentation page of the help menu's "Internet" submenu.
struct DocumentationLink {
  std::string_view action;   ///< "ActionGeoCoder" …
  std::string_view caption;  ///< menu caption without its accelerator
  std::string_view url;
};

/// Every documentation page, in menu order (the stopped NARO service
/// included; its menu entry is never enabled).
std::array<DocumentationLink, 9> DocumentationLinks();

}  // namespace velmora::maps
