#pragma once
// `ActionRouteMapGoogle`: the rows of the table as a driving route on Google
// Maps, through the designated coordinates or the composed addresses.

#include <functional>
#include <string>

#include "common/display_format_settings.h"
#include "grid/document.h"
#include "maps/map_point.h"
#include "maps/web_map_links.h"

namespace velmora::maps {

/// More stops than Google Maps routes by car; the route is still made.
inline constexpr int kRouteStopLimit = 25;
inline constexpr const char* kRouteTooLongWarning =
    "GoogleMapの経路の作成は、自動車指定で25件迄です。\r\n分割等を検討してください。";
inline constexpr const char* kRouteColumnsMissing = "緯度経度または住所の列の指定が不適当です";

struct RouteMap {
  std::string url;       ///< empty when the route cannot be made (`error` says why)
  std::string error;     ///< kRouteColumnsMissing, or empty
  bool tooLong = false;  ///< more than kRouteStopLimit rows: warn, then open anyway
  int rowCount = 0;      ///< rows walked
  int stopCount = 0;     ///< stops in the address (rows with a valid pair, or every address row)
};

/// The address of a row as the geocoding commands send it (`ReqPosAddStr`).
using RowAddress = std::function<std::string(int row)>;

/// Builds the route: with both coordinate columns designated (column A
/// counts as a coordinate column too), the rows' checked pairs (rows without
/// a valid pair are left out); otherwise, when every letter of the place-name
/// columns names a column, the rows' composed addresses. Rows: the
/// selection's rows when it spans more than one, else every data row. In an
/// address stop "/", "?", "#" and "%" are percent-encoded ("%2F", "%3F",
/// "%23", "%25"), as they would end the stop or the path or start an escape;
/// every other character goes as it stands (the browser encodes the rest).
RouteMap BuildRouteMap(const grid::TableDocument& doc, const GridSelection& selection,
                       const DisplayFormatSettings& settings, const RowAddress& addressOf,
                       const WebMapHosts& hosts = {});

}  // namespace velmora::maps
