/*
 * Provides the cell-reading and text helpers that coordinate commands share. They check a chosen
 * source column against the grid, read a plane system number, a latitude/longitude pair or a
 * decimal from cells, quote a cell inside a message, and format a decoded point in decimal or
 * sexagesimal style.
 */
#include "commands/coordinate_command_support.h"

#include <vector>

#include "common/number_format.h"
#include "coords/plane_rectangular.h"
#include "grid/column_letters.h"

namespace velmora::commands {

std::optional<int> SourceColumnOf(CommandEnv& env, int column, std::string_view subject) {
  // Accepts columns 1 through colCount()-1: with colCount 10, columns 1–9 pass, while 0 (none
  // chosen) or 10 warn.
  if (column >= 1 && column < env.document().grid().colCount()) return column;
  // After the warning the caller gets nullopt and is expected to end its command.
  env.context().message(grid::MessageKind::Warning,
                        std::string(subject) + " の列の指定が不適当です: " + grid::ColumnName(column),
                        grid::MessageButtons::Ok);
  return std::nullopt;
}

std::optional<int> PlaneSystemOfCell(std::string_view cell) {
  // Blanks are trimmed first, so " 3 " gives 3, while "0" or anything above kPlaneSystemCount
  // gives nullopt.
  const std::optional<long long> n = ParseInteger(TrimBlanks(cell));
  if (!n || *n < 1 || *n > kPlaneSystemCount) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<LatLon> ReadCellLatLon(const grid::Grid& grid, const grid::LatLonColumns& columns, int row,
                                     const DisplayFormatSettings& settings) {
  return ReadCheckedLatLon(grid.cell(columns.latCol, row), grid.cell(columns.lonCol, row), settings);
}

std::optional<LatLon> ReadCellLatLon(const grid::Grid& grid, const grid::LatLonColumns& columns, int row,
                                     const DisplayFormatSettings& settings, LatLonTextPair& texts) {
  return ReadCheckedLatLon(grid.cell(columns.latCol, row), grid.cell(columns.lonCol, row), settings, texts);
}

// Blanks around the number are trimmed before the decimal is parsed.
std::optional<long double> CellNumber(std::string_view cell) { return ParseDecimal(TrimBlanks(cell)); }

std::string QuotedReason(std::string_view cell, std::string_view rest) {
  std::string reason;
  // Reserves room for the two quotation marks: cell abc with rest ": bad" becomes "abc": bad, with
  // abc in double quotes.
  reason.reserve(cell.size() + rest.size() + 2);
  reason += '"';
  reason += cell;
  reason += '"';
  reason += rest;
  return reason;
}

LatLonTextPair DecodedLatLonTexts(LatLon point, LatLonStyle style, const DisplayFormatSettings& settings) {
  // Both coordinates are first written in general notation. The sexagesimal style converts those
  // texts with the settings; any other style returns them as they are, marked with true.
  const std::string lat = FormatGeneral(static_cast<double>(point.latitude));
  const std::string lon = FormatGeneral(static_cast<double>(point.longitude));
  if (style == LatLonStyle::Sexagesimal) return LatLonTo60Text(lat, lon, settings);
  return {true, lat, lon};
}

}  // namespace velmora::commands
