#pragma once
// Guessing and maintaining the column designations: which columns hold
// latitude, longitude and the parts of an address.

#include <string>
#include <string_view>

#include "grid/document.h"

namespace velmora::grid {

class CommandContext;

/// What the guess found; the document is updated as well.
struct DesignationGuess {
  int latCol = -1;  ///< column found for latitude, -1 when none
  int lonCol = -1;  ///< column found for longitude, -1 when none
  bool titleRowTurnedOn = false;
  bool posAddColsGuessed = false;
};

/// The guess run after every load of more than one record and on request.
/// Latitude and longitude are guessed only when one of them is not designated:
/// the first cell of row 1 (from column 1) containing "緯" or, lower-cased,
/// "lat", then the first containing "経" or "lon". Place-name columns are
/// guessed only when none are given: every cell of row 1 (from column 0)
/// holding one of "住所地位県市町" and neither "地域" nor "地理院" adds its
/// column letter. Each find turns the title row on.
DesignationGuess GuessDesignations(TableDocument& doc);

/// `TryLatLonCol`: the designated columns, or a warning through the context
/// ("緯度、経度列の指定が不適当です！") and false.
struct LatLonColumns {
  int latCol = -1;
  int lonCol = -1;
};
bool TryLatLonCol(const TableDocument& doc, CommandContext& ctx, LatLonColumns& out);

/// Choosing a latitude column also designates the next column as longitude
/// (none when there is no next column).
void ChooseLatitudeColumn(TableDocument& doc, int col);
void ChooseLongitudeColumn(TableDocument& doc, int col);

/// Where a designated column goes when the column at `from` is dragged to `to`.
int ColumnAfterMove(int designated, int from, int to);

/// Moves a grid column by dragging its header: moves the data and the width,
/// rewrites the letters and lets the designations and the place-name letters follow the
/// moved columns. Trace lines for the diagnostics panel go to the context.
void MoveColumnWithDesignations(TableDocument& doc, int from, int to, CommandContext& ctx);

/// The place-name letter list after a column move (characters outside the
/// alphabet are copied unchanged).
std::string RemapColumnList(std::string_view letters, int from, int to, CommandContext* ctx = nullptr);

/// Whether a column's letter occurs in the place-name letters (as a substring).
bool IsPlaceNameColumn(const TableDocument& doc, int col);

}  // namespace velmora::grid
