#pragma once
// The map editor's core: the click message of its page, writing the clicked
// position into the row of the map point, and the editor's one-step undo.
// The window (src/app) shows the page and calls these.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_format_settings.h"
#include "coords/latlon_text.h"
#include "grid/command_context.h"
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

/// The texts a write of `click` puts into the cells: the click in the user's
/// default notation (`FormatLatLonDefault` of the `ClickText`s); not ok when
/// the notation cannot write it.
LatLonTextPair ClickWriteTexts(ClickedPosition click, const DisplayFormatSettings& settings);

/// What one write replaced, for the editor's undo.
struct EditorWrite {
  int row = -1;  ///< `SaveEditRow`
  int latCol = -1;
  int lonCol = -1;
  std::string oldLat;  ///< `SaveLat`
  std::string oldLon;  ///< `SaveLon`
  std::string newLat;
  std::string newLon;
  /// The point the written cells now give (read back as every command
  /// reads them), where the editor's marker goes.
  MapPoint written;
};

/// `ActionWirteCrickPosition`: writes `ClickWriteTexts` into the point's
/// latitude and longitude cells (the longitude goes to the point's own
/// longitude column) and records both cells in the edit history as one
/// change; the two columns are then fitted to their texts (measured through
/// `context`). nullopt, with nothing written, when the notation fails or the
/// point's cells are not in the grid.
std::optional<EditorWrite> WriteClickedPosition(grid::TableDocument& doc, grid::EditHistory& history,
                                                const MapPoint& point, ClickedPosition click,
                                                const DisplayFormatSettings& settings,
                                                grid::CommandContext& context);

/// Whether `write` can still be undone by the editor: its history records
/// are still the newest change (the grid's own Undo has not taken them, no
/// other change came after them) and both cells still hold the written
/// texts (nothing typed over them since).
bool CanUndoEditorWrite(const grid::TableDocument& doc, const grid::EditHistory& history,
                        const EditorWrite& write);

/// `ActionLatLonUnDo`: while CanUndoEditorWrite, puts the replaced texts back
/// and removes the write's two history records; false (nothing changed)
/// otherwise.
bool UndoEditorWrite(grid::TableDocument& doc, grid::EditHistory& history, const EditorWrite& write);

}  // namespace velmora::maps
