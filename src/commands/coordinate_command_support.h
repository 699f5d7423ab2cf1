#pragma once
// Small pieces the coordinate commands share: the source column a command
// was told to read, the plane system a cell names, the point of a row, and
// the general form the results are written in.

#include <optional>
#include <string>
#include <string_view>

#include "commands/command_env.h"
#include "common/display_format_settings.h"
#include "coords/latlon.h"
#include "coords/latlon_text.h"
#include "grid/designations.h"
#include "grid/grid.h"

namespace velmora::commands {

/// `column` when the grid has it (column 1 or later). Otherwise warns
/// "<subject> の列の指定が不適当です: <column name>" and gives nullopt.
std::optional<int> SourceColumnOf(CommandEnv& env, int column, std::string_view subject);

/// The plane rectangular system a cell names: a whole number 1..19, blanks
/// around it allowed; nullopt for anything else.
std::optional<int> PlaneSystemOfCell(std::string_view cell);

/// The point of row `row` of the latitude and longitude columns `columns`,
/// the one way every command reads a row's point: `ReadCheckedLatLon` of the
/// two cells (a column or row outside the grid reads as an empty cell).
/// nullopt when the pair does not pass the validity test.
std::optional<LatLon> ReadCellLatLon(const grid::Grid& grid, const grid::LatLonColumns& columns, int row,
                                     const DisplayFormatSettings& settings);

/// The same, with the decimal-degree texts of `CheckLatLon` into `texts`,
/// which the caller keeps across rows: for the commands that send the texts
/// to a service or show them.
std::optional<LatLon> ReadCellLatLon(const grid::Grid& grid, const grid::LatLonColumns& columns, int row,
                                     const DisplayFormatSettings& settings, LatLonTextPair& texts);

/// A cell read as a decimal number (blanks around it allowed); nullopt when
/// it is not one.
std::optional<long double> CellNumber(std::string_view cell);

/// The reason a row gives for ending a command: the cell text in double
/// quotes, then `rest` ("\"54 S\" は …").
std::string QuotedReason(std::string_view cell, std::string_view rest);

/// A point as the decoding commands write it: each axis rounded to double and
/// written in the general form with up to 15 significant digits, or those
/// texts through `LatLonTo60Text` (the settings' sexagesimal style) when
/// `style` is Sexagesimal.
LatLonTextPair DecodedLatLonTexts(LatLon point, LatLonStyle style, const DisplayFormatSettings& settings);

}  // namespace velmora::commands
