/*
 * Links the map editor's page to the grid. ParseClickMessage turns the page's message into a
 * ClickedPosition. WriteClickedPosition formats it in the user's notation, writes both cells,
 * records them as one history change and returns an EditorWrite holding old and new texts.
 * CanUndoEditorWrite and UndoEditorWrite use that record to put the old texts back. HistoryCells
 * builds the same two-cell list for recording, checking and dropping, so those three calls stay in
 * step.
 */
#include "maps/map_editor.h"

#include <cmath>
#include <cstdio>
#include <nlohmann/json.hpp>

#include "grid/command_frame.h"

namespace velmora::maps {

std::optional<ClickedPosition> ParseClickMessage(std::string_view message) {
  // Parses without exceptions; text that is not JSON gives a discarded value, which is not an
  // object.
  const nlohmann::json json = nlohmann::json::parse(message.begin(), message.end(), nullptr, false);
  if (!json.is_object()) return std::nullopt;
  const auto type = json.find("type");
  const auto lat = json.find("lat");
  const auto lon = json.find("lon");
  if (type == json.end() || lat == json.end() || lon == json.end()) return std::nullopt;
  // The type is checked before get<std::string>, which would throw on a non-string.
  if (!type->is_string() || type->get<std::string>() != "click") return std::nullopt;
  if (!lat->is_number() || !lon->is_number()) return std::nullopt;
  const ClickedPosition click{lat->get<double>(), lon->get<double>()};
  if (!std::isfinite(click.lat) || !std::isfinite(click.lon)) return std::nullopt;
  // The bounds are inclusive: 90 passes, 90.0001 fails.
  if (std::fabs(click.lat) > 90 || std::fabs(click.lon) > 180) return std::nullopt;
  return click;
}

std::string ClickText(double degrees) {
  char text[64];
  // Fixed notation with 15 decimals: 35.5 gives "35.500000000000000".
  std::snprintf(text, sizeof text, "%.15f", degrees);
  return text;
}

LatLonTextPair ClickWriteTexts(ClickedPosition click, const DisplayFormatSettings& settings) {
  return FormatLatLonDefault(ClickText(click.lat), ClickText(click.lon), settings);
}

namespace {

// Latitude then longitude, each with its old text; recording, the newest-check and dropping all
// use this list.
std::vector<grid::EditHistory::CellWrite> HistoryCells(const EditorWrite& write) {
  return {{write.latCol, write.row, write.oldLat}, {write.lonCol, write.row, write.oldLon}};
}

}  // namespace

std::optional<EditorWrite> WriteClickedPosition(grid::TableDocument& doc, grid::EditHistory& history,
                                                const MapPoint& point, ClickedPosition click,
                                                const DisplayFormatSettings& settings,
                                                grid::CommandContext& context) {
  grid::Grid& g = doc.grid();
  // Both checks run before anything is written, so a refusal leaves the grid and history
  // untouched.
  if (point.row < 1 || point.latCol < 1 || point.lonCol < 1 || !g.contains(point.latCol, point.row) ||
      !g.contains(point.lonCol, point.row))
    return std::nullopt;
  LatLonTextPair formatted = ClickWriteTexts(click, settings);
  if (!formatted.ok) return std::nullopt;
  EditorWrite write;
  write.row = point.row;
  write.latCol = point.latCol;
  write.lonCol = point.lonCol;
  // The old texts are read before setCell overwrites them, for the undo.
  write.oldLat = g.cellText(point.latCol, point.row);
  write.oldLon = g.cellText(point.lonCol, point.row);
  write.newLat = std::move(formatted.latitude);
  write.newLon = std::move(formatted.longitude);
  g.setCell(write.latCol, write.row, write.newLat);
  g.setCell(write.lonCol, write.row, write.newLon);
  // Recorded after both cells are set, as one change.
  history.cellsWritten(HistoryCells(write));
  for (int col : {write.latCol, write.lonCol})
    doc.setColumnWidths(col, {grid::FittedColumnWidth(g, col, context)});
  // Read back from the cells with the same settings, so the marker shows what the cells now hold.
  write.written = CellsMapPoint(g, write.latCol, write.lonCol, write.row, settings);
  return write;
}

bool CanUndoEditorWrite(const grid::TableDocument& doc, const grid::EditHistory& history,
                        const EditorWrite& write) {
  const grid::Grid& g = doc.grid();
  if (!g.contains(write.latCol, write.row) || !g.contains(write.lonCol, write.row)) return false;
  // A text typed over either cell since the write makes the undo refuse.
  if (g.cell(write.latCol, write.row) != write.newLat || g.cell(write.lonCol, write.row) != write.newLon)
    return false;
  return history.newestAreCellsWritten(HistoryCells(write));
}

bool UndoEditorWrite(grid::TableDocument& doc, grid::EditHistory& history, const EditorWrite& write) {
  // The history records are dropped before the cells change; if dropping fails, the grid stays as
  // it is.
  if (!CanUndoEditorWrite(doc, history, write) || !history.dropCellsWritten(HistoryCells(write)))
    return false;
  grid::Grid& g = doc.grid();
  g.setCell(write.latCol, write.row, write.oldLat);
  g.setCell(write.lonCol, write.row, write.oldLon);
  return true;
}

}  // namespace velmora::maps
