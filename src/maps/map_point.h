#pragma once
// The map point: the row whose position the web maps, the route and the map
// editor show, chosen from the grid selection or the designated columns.

#include <string>

#include "common/display_format_settings.h"
#include "grid/document.h"

namespace velmora::maps {

/// A rectangle of selected grid cells (inclusive), as the view reports it.
struct GridSelection {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
  bool spansRows() const { return bottom > top; }
  bool singleCell() const { return left == right && top == bottom; }
};

/// `MapLat`, `MapLon` and `MapLatLonCellsArray`: where the point came from
/// and its decimal-degree texts (`CheckLatLon`'s slots 0 and 1).
struct MapPoint {
  std::string lat;  ///< decimal degrees; empty when there is no point
  std::string lon;
  int latCol = -1;  ///< grid column of the latitude cell
  int lonCol = -1;  ///< grid column of the longitude cell (latCol + 1 for a selection)
  int row = -1;     ///< grid row the point was taken from
  bool valid() const { return !lat.empty() && !lon.empty(); }
};

/// What `ChooseMapPoint` found, and whether the view should widen a
/// one-cell selection to the latitude cell and the cell right of it.
struct MapPointChoice {
  MapPoint point;
  bool widenSelection = false;
};

/// `ActionMapLatLonSet`:
///   - a selection over more than one row gives no point;
///   - exactly two adjacent columns: the left cell is the latitude, the right
///     one the longitude;
///   - a single cell: that cell and the cell right of it (the selection is
///     then to be widened to both);
///   - otherwise, or when that pair is not valid: the designated latitude and
///     longitude cells of the selection's top row, when both are designated.
/// Column 0 (the record numbers) and row 0 (the letters) never hold a point.
MapPointChoice ChooseMapPoint(const grid::TableDocument& doc, const GridSelection& selection,
                              const DisplayFormatSettings& settings);

/// The cells (latCol, row) and (lonCol, row) as a map point; no point (the
/// cells still named) when either is outside the grid or the pair is not
/// valid.
MapPoint CellsMapPoint(const grid::Grid& grid, int latCol, int lonCol, int row,
                       const DisplayFormatSettings& settings);

/// The designated latitude and longitude cells of `row` as a map point (the
/// map editor's grid link); no point when either column is not designated or
/// the pair is not valid.
MapPoint DesignatedMapPoint(const grid::TableDocument& doc, int row, const DisplayFormatSettings& settings);

}  // namespace velmora::maps
