#include "maps/route_map.h"

#include <algorithm>

#include "coords/latlon_text.h"
#include "grid/column_letters.h"

namespace velmora::maps {

namespace {

// Whether every character of the place-name list is a column letter of row 0.
bool AddressColumnsUsable(const grid::TableDocument& doc) {
  const std::string& letters = doc.designations().posAddCols;
  if (letters.empty()) return false;
  const grid::Grid& g = doc.grid();
  for (const std::string& letter : grid::SplitCharacters(letters)) {
    bool found = false;
    for (int col = 1; col < g.colCount() && !found; ++col) found = g.cell(col, 0) == letter;
    if (!found) return false;
  }
  return true;
}

// An address becomes one stop of the path: the characters that would end the
// path segment, the path or start an escape are percent-encoded; everything
// else goes as it stands (the browser encodes the rest).
std::string AddressStop(std::string_view address) {
  std::string out;
  for (char c : address) {
    switch (c) {
      case '/':
        out += "%2F";
        break;
      case '?':
        out += "%3F";
        break;
      case '#':
        out += "%23";
        break;
      case '%':
        out += "%25";
        break;
      default:
        out += c;
    }
  }
  return out;
}

}  // namespace

RouteMap BuildRouteMap(const grid::TableDocument& doc, const GridSelection& selection,
                       const DisplayFormatSettings& settings, const RowAddress& addressOf,
                       const WebMapHosts& hosts) {
  RouteMap route;
  const grid::Designations& d = doc.designations();
  const grid::Grid& g = doc.grid();
  const bool byCoordinates = d.hasLatLon() && d.latCol < g.colCount() && d.lonCol < g.colCount();
  if (!byCoordinates && !AddressColumnsUsable(doc)) {
    route.error = kRouteColumnsMissing;
    return route;
  }
  int first = doc.firstDataRow();
  int last = g.rowCount() - 1;
  if (selection.spansRows()) {
    first = std::max(1, selection.top);
    last = std::min(last, selection.bottom);
  }
  route.rowCount = std::max(0, last - first + 1);
  route.tooLong = route.rowCount > kRouteStopLimit;
  route.url = hosts.google + "/maps/dir";
  for (int row = first; row <= last; ++row) {
    if (byCoordinates) {
      const LatLonTextPair pair = CheckLatLon(g.cell(d.latCol, row), g.cell(d.lonCol, row), settings);
      if (!pair.ok) continue;
      route.url += "/" + pair.latitude + "," + pair.longitude;
    } else {
      route.url += "/" + AddressStop(addressOf(row));
    }
    ++route.stopCount;
  }
  return route;
}

}  // namespace velmora::maps
