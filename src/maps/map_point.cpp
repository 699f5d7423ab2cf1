/*
 * Picks the grid cells that give the map point. ChooseMapPoint tries the selected pair of cells
 * and falls back to DesignatedMapPoint; both read and check the two cell texts through
 * CellsMapPoint and ReadCheckedLatLon.
 */
#include "maps/map_point.h"

#include "coords/latlon_text.h"

namespace velmora::maps {

MapPoint CellsMapPoint(const grid::Grid& g, int latCol, int lonCol, int row,
                       const DisplayFormatSettings& settings) {
  // The cells are named before any check, so a point that fails still tells the caller where it
  // was looked for; lat and lon stay empty, so valid() is false.
  MapPoint point;
  point.latCol = latCol;
  point.lonCol = lonCol;
  point.row = row;
  if (latCol < 1 || lonCol < 1 || row < 1 || !g.contains(latCol, row) || !g.contains(lonCol, row))
    return point;
  LatLonTextPair checked;
  if (ReadCheckedLatLon(g.cell(latCol, row), g.cell(lonCol, row), settings, checked)) {
    point.lat = std::move(checked.latitude);
    point.lon = std::move(checked.longitude);
  }
  return point;
}

MapPointChoice ChooseMapPoint(const grid::TableDocument& doc, const GridSelection& selection,
                              const DisplayFormatSettings& settings) {
  MapPointChoice choice;
  if (selection.spansRows()) return choice;
  const grid::Grid& g = doc.grid();
  const int row = selection.top;
  if (selection.right == selection.left + 1) {
    choice.point = CellsMapPoint(g, selection.left, selection.right, row, settings);
    if (choice.point.valid()) return choice;
  } else if (selection.singleCell()) {
    // left + 1 may lie past the last column; the contains check in CellsMapPoint then gives no
    // point, and the designated columns of the row are tried instead.
    choice.point = CellsMapPoint(g, selection.left, selection.left + 1, row, settings);
    if (choice.point.valid()) {
      choice.widenSelection = true;
      return choice;
    }
  }
  choice.point = DesignatedMapPoint(doc, row, settings);
  return choice;
}

MapPoint DesignatedMapPoint(const grid::TableDocument& doc, int row, const DisplayFormatSettings& settings) {
  const grid::Designations& d = doc.designations();
  if (!d.hasLatLon()) return {};
  return CellsMapPoint(doc.grid(), d.latCol, d.lonCol, row, settings);
}

}  // namespace velmora::maps
