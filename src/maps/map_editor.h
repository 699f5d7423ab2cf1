#pragma once
// The map editor's core: the click message of its page, writing the clicked
// position into the row of the map point, and the editor's one-step undo.
// The window (src/app) shows the page and calls these.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_format_settings.h"
#include "grid/document.h"
#include "grid/edit_history.h"
#include "maps/map_point.h"

namespace velmora::maps {

/// A map click in degrees.
struct ClickedPosition {
  double lat = 0;
  double lon = 0;
};

/// Reads a message of the editor page: a JSON object whose "type" is "click"
/// with numbers "lat" and "lon". Anything else (other types, missing or
/// non-numeric fields, non-finite values, a latitude outside ±90 or a
/// longitude outside ±180, text that is not JSON) gives nullopt.
std::optional<ClickedPosition> ParseClickMessage(std::string_view message);

/// `MapCrickPoint`: a coordinate written with "%.15f".
std::string ClickText(double degrees);

/// What one write replaced, for the editor's undo.
struct EditorWrite {
  int row = -1;  ///< `SaveEditRow`
  int latCol = -1;
  int lonCol = -1;
  std::string oldLat;  ///< `SaveLat`
  std::string oldLon;  ///< `SaveLon`
  std::string newLat;
  std::string newLon;
};

/// `ActionWirteCrickPosition`: formats the click in the user's default
/// notation (`FormatLatLonDefault`) and writes it into the point's latitude
/// and longitude cells (the longitude goes to the point's own longitude
/// column), recording both cells in the edit history. nullopt, with nothing
/// written, when the notation fails or the point's cells are not in the grid.
std::optional<EditorWrite> WriteClickedPosition(grid::TableDocument& doc, grid::EditHistory& history,
                                                const MapPoint& point, ClickedPosition click,
                                                const DisplayFormatSettings& settings);

/// `ActionLatLonUnDo`: puts the replaced texts back and removes the write's
/// two history records, but only while those records are still the newest
/// and both cells still hold the written texts; false (nothing changed)
/// otherwise.
bool UndoEditorWrite(grid::TableDocument& doc, grid::EditHistory& history, const EditorWrite& write);

}  // namespace velmora::maps
