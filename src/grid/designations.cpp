/*
 * Guesses and keeps up which columns of a TableDocument hold latitude, longitude and the parts of
 * an address. GuessDesignations reads the header cells of row 1 and stores what it finds through
 * setDesignations and setTitleRow. The choose functions clamp a picked column to the grid.
 * MoveColumnWithDesignations moves the column, rewrites the row-0 letters, then shifts each
 * designation with ColumnAfterMove so that it follows its data.
 */
#include "grid/designations.h"

#include <algorithm>
#include <array>
#include <cctype>

#include "common/ascii_case.h"
#include "grid/column_letters.h"
#include "grid/command_context.h"

namespace velmora::grid {
namespace {

bool Contains(std::string_view text, std::string_view part) {
  return text.find(part) != std::string_view::npos;
}

// Returns -1 when there is no row 1. Column 0 is skipped, and the lower-casing only affects the
// Latin test.
int FindHeader(const Grid& grid, std::string_view kanji, std::string_view latin) {
  if (grid.rowCount() < 2) return -1;
  for (int c = 1; c < grid.colCount(); ++c) {
    const std::string_view text = grid.cell(c, 1);
    if (Contains(text, kanji) || Contains(AsciiLower(text), latin)) return c;
  }
  return -1;
}

bool IsPlaceNameHeader(std::string_view text) {
  static constexpr std::array<std::string_view, 7> kMarks = {"住", "所", "地", "位", "県", "市", "町"};
  const bool marked = std::any_of(kMarks.begin(), kMarks.end(), [&](auto m) { return Contains(text, m); });
  return marked && !Contains(text, "地域") && !Contains(text, "地理院");
}

}  // namespace

DesignationGuess GuessDesignations(TableDocument& doc) {
  DesignationGuess guess;
  const Grid& grid = doc.grid();
  Designations d = doc.designations();
  bool title = false;
  // Both columns are guessed again when only one is missing, and a miss stores -1, so a kept
  // designation for the other can be replaced or cleared.
  if (d.latCol < 1 || d.lonCol < 1) {
    d.latCol = FindHeader(grid, "緯", "lat");
    if (d.latCol > 0) title = true;
    d.lonCol = FindHeader(grid, "経", "lon");
    if (d.lonCol > 0) title = true;
  }
  if (d.posAddCols.empty() && grid.rowCount() >= 2) {
    for (int c = 0; c < grid.colCount(); ++c) {
      if (IsPlaceNameHeader(grid.cell(c, 1))) {
        // Appends the letter found in row 0 of the column, the row that writeColumnLetters fills.
        d.posAddCols += grid.cell(c, 0);
        title = true;
        guess.posAddColsGuessed = true;
      }
    }
  }
  guess.latCol = d.latCol;
  guess.lonCol = d.lonCol;
  doc.setDesignations(d);
  if (title && !doc.titleRow()) {
    doc.setTitleRow(true);
    guess.titleRowTurnedOn = true;
  }
  return guess;
}

bool TryLatLonCol(const TableDocument& doc, CommandContext& ctx, LatLonColumns& out) {
  const Designations& d = doc.designations();
  if (d.latCol > 0 && d.lonCol > 0) {
    out = {d.latCol, d.lonCol};
    return true;
  }
  out = {};
  ctx.message(MessageKind::Warning, "緯度、経度列の指定が不適当です！", MessageButtons::Cancel);
  return false;
}

void ChooseLatitudeColumn(TableDocument& doc, int col) {
  const int last = doc.grid().colCount() - 1;
  const int lat = col >= 1 && col <= last ? col : -1;
  // Example with five grid columns (last is 4): col 2 gives latitude 2 and longitude 3, col 4
  // gives latitude 4 and no longitude, and col 0 clears both.
  const int lon = lat > 0 && lat + 1 <= last ? lat + 1 : -1;
  doc.setLatLon(lat, lon);
}

void ChooseLongitudeColumn(TableDocument& doc, int col) {
  const int last = doc.grid().colCount() - 1;
  doc.setLatLon(doc.designations().latCol, col >= 1 && col <= last ? col : -1);
}

// Example with from 2 and to 5: column 2 goes to 5, columns 3 to 5 step back to 2 to 4, and
// columns 1 and 6 stay. With from 5 and to 2, columns 2 to 4 step forward to 3 to 5.
int ColumnAfterMove(int d, int from, int to) {
  if (d == from) return to;
  if (from < d && d <= to) return d - 1;
  if (to <= d && d < from) return d + 1;
  return d;
}

std::string RemapColumnList(std::string_view letters, int from, int to, CommandContext* ctx) {
  std::string remapped;
  for (const std::string& ch : SplitCharacters(letters)) {
    const int pos = LetterPosition(ch);
    if (pos == 0) {
      remapped += ch;
      continue;
    }
    remapped += ColumnName(ColumnAfterMove(pos, from, to));
    // Four trace lines are written for each remapped letter, the last one empty.
    if (ctx != nullptr) {
      ctx->trace("ACol: " + std::to_string(pos) + "  From: " + std::to_string(from) +
                 "  To: " + std::to_string(to));
      ctx->trace(letters);
      ctx->trace(remapped);
      ctx->trace("");
    }
  }
  return remapped;
}

void MoveColumnWithDesignations(TableDocument& doc, int from, int to, CommandContext& ctx) {
  // The grid and its letters change before the designations, so listeners told of
  // designationsChanged already see the new column order. A designation of -1 is left as it is.
  doc.moveColumn(from, to);
  doc.writeColumnLetters();
  Designations d = doc.designations();
  if (d.latCol > 0) d.latCol = ColumnAfterMove(d.latCol, from, to);
  if (d.lonCol > 0) d.lonCol = ColumnAfterMove(d.lonCol, from, to);
  d.posAddCols = RemapColumnList(d.posAddCols, from, to, &ctx);
  doc.setDesignations(d);
}

bool IsPlaceNameColumn(const TableDocument& doc, int col) {
  const std::string& letters = doc.designations().posAddCols;
  if (letters.empty() || col < 1) return false;
  return Contains(letters, ColumnName(col));
}

}  // namespace velmora::grid
