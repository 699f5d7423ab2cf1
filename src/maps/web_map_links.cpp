/*
 * Builds the addresses for the map popup menu and the help menu's documentation pages.
 * BuildWebMapLinks pastes the latitude and longitude texts unchanged into each site's address
 * pattern, with that site's zoom from the settings. Only the itsumoNavi link needs the position as
 * numbers, converted by JgdToTokyoLatLon and written in milliseconds of arc. DocumentationLinks
 * returns a fixed table.
 */
#include "maps/web_map_links.h"

#include <cmath>

#include "common/number_format.h"
#include "coords/geocentric.h"

namespace velmora::maps {

namespace {

// Joins the parts in order, so each address pattern reads as one list of pieces.
std::string Cat(std::initializer_list<std::string_view> parts) {
  std::string out;
  for (std::string_view p : parts) out += p;
  return out;
}

// Milliseconds of arc, truncated toward zero, as an integer text.
std::string MillisecondsOfArc(long double degrees) {
  // Degrees times 3 600 000 milliseconds per degree, cut toward zero: 35.5 gives "127800000", and
  // -0.0000004 (-1.44 ms) gives "-1" rather than "-2".
  return std::to_string(static_cast<long long>(std::trunc(degrees * 3600000.0L)));
}

}  // namespace

std::array<WebMapLink, kWebMapCount> BuildWebMapLinks(std::string_view lat, std::string_view lon,
                                                      const MapZoomSettings& zooms,
                                                      const WebMapHosts& hosts) {
  // Zooms are plain integers from the settings, written without padding.
  const auto z = [](int zoom) { return std::to_string(zoom); };
  std::string latMs, lonMs;
  {
    // Both texts must parse. Otherwise latMs and lonMs stay empty, and the itsumoNavi address
    // carries empty coordinates while the other links are still built from the texts as they
    // stand.
    const std::optional<long double> la = ParseDecimal(lat);
    const std::optional<long double> lo = ParseDecimal(lon);
    if (la && lo) {
      const LatLon tokyo = JgdToTokyoLatLon({*la, *lo});
      latMs = MillisecondsOfArc(tokyo.latitude);
      lonMs = MillisecondsOfArc(tokyo.longitude);
    }
  }
  // The order here is the popup menu's order, and the array size is kWebMapCount, so adding a map
  // needs both changed.
  return {{
      {"GsiGoMap1", "国土地理院地図",
       Cat({hosts.gsiWebMap, "/#", z(zooms.gsi), "/", lat, "/", lon,
            "/&base=std&ls=std%7Cchiikimesh&disp=10&lcd=chiikimesh&vs=c1j0l0u0t0z0r1f2"})},
      {"GoogleMap1", "GoogleMap",
       Cat({hosts.google, "/maps?q=", lat, ",", lon, "&ll=", lat, ",", lon, "&z=", z(zooms.google)})},
      {"YaHoo1", "YahooJapanMap",
       Cat({hosts.yahoo, "/place?lat=", lat, "&lon=", lon, "&zoom=", z(zooms.yahoo), "&maptype=basic"})},
      {"MapFan1", "MapFan",
       Cat({hosts.mapFan, "/map?c=", lat, ",", lon, ",", z(zooms.mapFan), "&s=std,pc,ja"})},
      {"Mapion1", "Mapion", Cat({hosts.mapion, "/m2/", lat, ",", lon, ",", z(zooms.mapion)})},
      {"OpenStreetMap1", "OpenStreetMap",
       Cat({hosts.openStreetMap, "/search?whereami=1&query=", lat, "%2C", lon, "#map=", z(zooms.openStreet),
            "/", lat, "/", lon})},
      {"BingMapBrowser", "BingMap(Web)",
       Cat({hosts.bing, "/maps/?v=2&cp=", lat, "~", lon, "&lvl=", z(zooms.bing), "&dir=0&sty=c&sp=point.",
            lat, "_", lon, "_", lat, ", ", lon, "&q=", lat, ",", lon})},
      {"Navi1", "いつもNavi",
       Cat({hosts.itsumoNavi, "/map/top_z/", latMs, "_", lonMs, "_", z(zooms.itsumoNavi), "//#top"})},
      {"Mapillary", "Mapillary",
       Cat({hosts.mapillary, "/app/?lat=", lat, "&lng=", lon, "&z=", z(zooms.itsumoNavi)})},
  }};
}

// The table is built on each call; its strings are literals, so the string_views stay valid after
// it returns.
std::array<DocumentationLink, 9> DocumentationLinks() {
  return {{
      {"ActionGeoCoder", "東京大学  地名⇒緯度・経度サービス",
       "https://geocode.csis.u-tokyo.ac.jp/geocode-cgi/geocode.cgi?action=start"},
      {"ActionInternetChiriinSheet", "「地理院マップシート」ダウンロードページ",
       "https://www.gsi.go.jp/renkei/130326mapsh_gijutu/index.html"},
      {"ActionInternetGetElevationCyberjapan", "地理院標高データ",
       "https://maps.gsi.go.jp/development/elevation_s.html"},
      {"ActionInternetnougiken", "農業・食品産業技術総合研究機構逆ジオコーデングサービス",
       "https://aginfo.cgk.affrc.go.jp/rgeocode/index.html.ja"},
      {"ActionInternetYahoo", "Yahoo!リバースジオコーダAPI",
       "https://developer.yahoo.co.jp/webapi/map/openlocalplatform/v1/reversegeocoder.html"},
      {"ActionInternetDatumConvertYahoo", "Yahoo 測地系変換API",
       "https://developer.yahoo.co.jp/webapi/map/openlocalplatform/v1/datum.html"},
      {"ActionInternetDistanceYahoo", "Yahoo 2点間距離API",
       "https://developer.yahoo.co.jp/webapi/map/openlocalplatform/v1/distance.html"},
      {"ActionInternetGeographicLibDoc", "GeographicLib", "https://geographiclib.sourceforge.io/"},
      {"ActionDenshiNohinYoryo", "国土交通省測量成果電子納品要領",
       "https://www.cals-ed.go.jp/mg/wp-content/uploads/sokuryou50.pdf"},
  }};
}

}  // namespace velmora::maps
