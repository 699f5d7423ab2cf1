#pragma once
// How a data cell is drawn: its text colour and its alignment.

#include <string_view>

#include "grid/document.h"

namespace velmora::grid {

/// Right-align test: the text with its first "," removed reads as a
/// floating-point number ("." as decimal point, no thousands separators,
/// surrounding blanks allowed). "1,234.5" is numeric; "1,234,567" is not.
bool IsNumericForAlignment(std::string_view text);

enum class CellColour { Default, LatLon, PlaceName };

/// Text colour class of a data cell of column `col`: the designated latitude
/// and longitude columns, the place-name columns, or the grid font's colour.
CellColour DataCellColour(const TableDocument& doc, int col);

}  // namespace velmora::grid
