#pragma once
// Changing the table by hand: inserting and deleting whole rows and columns,
// numbering the rows, sorting, searching, clearing, and the clipboard texts
// of a selection and of the whole table.
//
// Every whole-grid change here takes an undo record first (EditHistory::
// appendGridRecord), sorting only when rows move (its dialog also keeps its
// own picture); all of them forget the remembered cell of the history afterwards, so a later
// selection never records another row's text as an edit.
//
// Columns keep their designations: when columns are inserted, deleted or
// numbered, the latitude and longitude columns and the place-name letters
// follow their columns; a deleted designated column loses its designation.

#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"
#include "grid/document.h"
#include "grid/edit_history.h"

namespace velmora::grid {

/// A rectangle of selected cells (inclusive), as the view reports it.
struct CellRange {
  int left = 0;
  int top = 0;
  int right = 0;
  int bottom = 0;
};

/// Whole columns: columns `left` … `right` (>= 1) selected from the first
/// data row to the last row. Whole rows: rows `top` … `bottom` (>= 1)
/// selected over every column from 0 to the last.
enum class SelectionShape { Other, WholeColumns, WholeRows };
SelectionShape ShapeOfSelection(const TableDocument& doc, const CellRange& selection);

/// The messages of the insertion and deletion keys, used exactly.
inline constexpr std::string_view kBadInsertColumn = "Grid挿入列指定が間違っています";
inline constexpr std::string_view kBadInsertRow = "Grid挿入行指定が間違っています";
inline constexpr std::string_view kAskDeleteColumns = "選択した列を削除してよろしいですか?";
inline constexpr std::string_view kAskDeleteRows = "選択した行を削除してよろしいですか?";

/// Inserts one empty column at `at` (1 … last column): columns `at` … last
/// move one to the right. Undo record first; letters rewritten. Throws
/// std::out_of_range(kBadInsertColumn) for another position.
void InsertColumn(TableDocument& doc, EditHistory& history, int at);
/// Inserts one empty row at `at` (1 … last row); record numbers rewritten.
/// Throws std::out_of_range(kBadInsertRow) for another position.
void InsertRow(TableDocument& doc, EditHistory& history, int at);
/// Deletes columns `left` … `right` (clamped to 1 … last); letters rewritten.
void DeleteColumns(TableDocument& doc, EditHistory& history, int left, int right);
/// Deletes rows `top` … `bottom` (clamped to 1 … last). The record numbers
/// are left as they were.
void DeleteRows(TableDocument& doc, EditHistory& history, int top, int bottom);

/// What the Ctrl+Insert / Ctrl+Delete keys did.
enum class KeyEditResult { Nothing, Declined, Done };
/// Ctrl+Insert on the selection: a column before the rightmost selected
/// column, or a row above the selection; nothing for another shape.
KeyEditResult InsertAtSelection(TableDocument& doc, EditHistory& history, const CellRange& selection);
/// Ctrl+Delete on the selection, after the confirmation asked through `ctx`.
KeyEditResult DeleteSelection(TableDocument& doc, EditHistory& history, const CellRange& selection,
                              CommandContext& ctx);

/// "ナンバーリング": an empty column at position 1 holding 1, 2, 3 … from the
/// first data row down (its letter and title cells empty); widths of columns
/// 1 … last fitted through `ctx`. Takes an undo record.
void InsertSerialNumbers(TableDocument& doc, EditHistory& history, CommandContext& ctx);

/// "クリアー": undo record, then one empty cell remains (row 0 kept empty).
void ClearTable(TableDocument& doc, EditHistory& history);

/// One key of a sort: a grid column (>= 1) and its order.
struct SortKey {
  int col = 0;
  bool descending = false;
};

struct SortOptions {
  std::vector<SortKey> keys;  ///< most important first; at most eight are used
  bool ignoreCase = true;     ///< ASCII letters compared lower-cased
  bool numeric = true;        ///< a key whose non-empty cells are all numbers sorts by value
  /// With `numeric`: also a key with other cells sorts its numbers by value,
  /// followed by the other cells (empty ones too) in text order, as a
  /// spreadsheet sorts (the command line's --numeric).
  bool numbersFirst = false;
};
inline constexpr int kMaxSortKeys = 8;

/// Sorts the data rows (first data row … last) by the keys: ordered by key
/// 0, ties by key 1 and so on; rows equal in every key keep their order. A
/// descending key reverses the comparison only, so it is stable as well.
/// Compared as numbers when `numeric` and every non-empty key cell of that
/// column is a decimal number (an empty cell counts as 0), else by character
/// codes; with `numbersFirst`, numbers by value before the other cells in
/// text order. Rewrites the record numbers. Keys naming no column of the grid are
/// skipped. With `history` given (the sort dialog, which also keeps its own
/// picture), a pending cell edit is recorded first, a sort that moves rows
/// takes a whole-grid undo record (so that cell records made before it are
/// never undone into rows that now hold other records), and the remembered
/// cell is forgotten.
void SortDataRows(TableDocument& doc, const SortOptions& options, EditHistory* history = nullptr);

/// A cell holding the search text.
struct CellHit {
  int col = 0;
  int row = 0;
  bool operator==(const CellHit&) const = default;
};
/// Every cell of rows 1 … last and columns 1 … last that contains `text`
/// (case-sensitive), row by row; a cell is listed once. An empty text finds
/// nothing.
std::vector<CellHit> FindCells(const Grid& grid, std::string_view text);

/// Ctrl+C: the selected cells of each selected row joined by tabs, each line
/// ended by CR LF; a cell holding a tab or a double quote is quoted with its
/// quotes doubled; a selection of a single empty cell gives two double quotes.
std::string SelectionClipboardText(const Grid& grid, const CellRange& selection);

/// "全体をクリップボードにコピー": the comma save's text.
std::string WholeTableClipboardText(const Grid& grid);

}  // namespace velmora::grid
