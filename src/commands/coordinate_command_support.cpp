#include "commands/coordinate_command_support.h"

#include <vector>

#include "common/number_format.h"
#include "coords/plane_rectangular.h"
#include "grid/column_letters.h"

namespace velmora::commands {

std::optional<int> SourceColumnOf(CommandEnv& env, int column, std::string_view subject) {
  if (column >= 1 && column < env.document().grid().colCount()) return column;
  env.context().message(grid::MessageKind::Warning,
                        std::string(subject) + " の列の指定が不適当です: " + grid::ColumnName(column),
                        grid::MessageButtons::Ok);
  return std::nullopt;
}

std::optional<int> PlaneSystemOfCell(std::string_view cell) {
  const std::optional<long long> n = ParseInteger(TrimBlanks(cell));
  if (!n || *n < 1 || *n > kPlaneSystemCount) return std::nullopt;
  return static_cast<int>(*n);
}

std::optional<RowLatLon> CheckedLatLon(std::string_view latitudeText, std::string_view longitudeText,
                                       const DisplayFormatSettings& settings) {
  const LatLonTextPair pair = CheckLatLon(latitudeText, longitudeText, settings);
  if (!pair.ok) return std::nullopt;
  const std::optional<long double> lat = ParseDecimal(pair.latitude);
  const std::optional<long double> lon = ParseDecimal(pair.longitude);
  if (!lat || !lon) return std::nullopt;
  return RowLatLon{*lat, *lon};
}

std::optional<long double> CellNumber(std::string_view cell) { return ParseDecimal(TrimBlanks(cell)); }

std::string QuotedReason(std::string_view cell, std::string_view rest) {
  std::string reason;
  reason.reserve(cell.size() + rest.size() + 2);
  reason += '"';
  reason += cell;
  reason += '"';
  reason += rest;
  return reason;
}

LatLonTextPair DecodedLatLonTexts(long double latitude, long double longitude, bool sexagesimal,
                                  const DisplayFormatSettings& settings) {
  const std::string lat = FormatGeneral(static_cast<double>(latitude));
  const std::string lon = FormatGeneral(static_cast<double>(longitude));
  if (sexagesimal) return LatLonTo60Text(lat, lon, settings);
  return {true, lat, lon};
}

}  // namespace velmora::commands
