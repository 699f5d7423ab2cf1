#pragma once
// Small pieces the coordinate commands share: the source column a command
// was told to read, the plane system a cell names, the latitude/longitude of
// a row as numbers, and the general form the results are written in.

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_env.h"
#include "common/display_format_settings.h"
#include "coords/latlon_text.h"

namespace velmora::commands {

/// `column` when the grid has it (column 1 or later). Otherwise warns
/// "<subject> の列の指定が不適当です: <column name>" and gives nullopt.
std::optional<int> SourceColumnOf(CommandEnv& env, int column, std::string_view subject);

/// The plane rectangular system a cell names: a whole number 1..19, blanks
/// around it allowed; nullopt for anything else.
std::optional<int> PlaneSystemOfCell(std::string_view cell);

/// A row's coordinates as `CheckLatLon` accepts them, in decimal degrees.
struct RowLatLon {
  long double latitude = 0;
  long double longitude = 0;
};
std::optional<RowLatLon> CheckedLatLon(std::string_view latitudeText, std::string_view longitudeText,
                                       const DisplayFormatSettings& settings);

/// A cell read as a decimal number (blanks around it allowed); nullopt when
/// it is not one.
std::optional<long double> CellNumber(std::string_view cell);

/// The reason a row gives for ending a command: the cell text in double
/// quotes, then `rest` ("\"54 S\" は …").
std::string QuotedReason(std::string_view cell, std::string_view rest);

/// Latitude and longitude as the decoding commands write them: the general
/// form with up to 15 significant digits, or `LatLonTo60Text` in the
/// settings' sexagesimal style when `sexagesimal` is set.
LatLonTextPair DecodedLatLonTexts(long double latitude, long double longitude, bool sexagesimal,
                                  const DisplayFormatSettings& settings);

}  // namespace velmora::commands
