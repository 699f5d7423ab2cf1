#pragma once
// Undo and redo of the table document.
//
// Two kinds of record, kept on two stacks (undo and redo) for the run of the
// program:
//   - a cell record: one cell typed in place, with its text before the edit
//     (undo stack) or after it (redo stack), kept in full;
//   - a whole-grid record: a picture of the whole grid. It is a GridSnapshot,
//     whose columns are shared with the live grid, so a record costs one
//     pointer per column plus whatever columns the grid has changed since.
//     Its text form (GridToSnapshot) is made only where it is shown.
//
// A change of several cells at once (the map editor's write of a latitude and
// a longitude) is one cell record per cell, the later ones marked as joined
// to the record below them: Undo and Redo take such a group as a whole, so
// the user never sees half of it.
//
// Undo is enabled exactly while the undo stack holds a record, Redo while the
// redo stack does. A new change (cell edit or whole-grid record) empties the
// redo stack. Every load empties both (deleteAll).
//
// The history also remembers the cell selected last and its text at that
// moment, so that leaving a cell whose text changed records the edit, and the
// picture taken when the mouse is pressed on a header cell, so that a row or
// column drag can be undone. The remembered cell is forgotten after every
// whole-grid change, so a later selection never records another row's text.

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"
#include "grid/document.h"
#include "grid/grid.h"

namespace velmora::grid {

/// One record of the undo or the redo stack.
struct EditRecord {
  enum class Kind { Cell, WholeGrid };
  Kind kind = Kind::Cell;
  int col = 0;           ///< cell record: the edited cell's column (>= 1)
  int row = 0;           ///< cell record: the edited cell's row (>= 1)
  std::string cellText;  ///< cell record: the text before (undo) or after (redo)
  GridSnapshot grid;     ///< whole-grid record: the picture
  std::chrono::system_clock::time_point postTime;
  /// Part of the same change as the record below it on its stack: undone
  /// and redone together with it.
  bool joinsPrevious = false;
};

class EditHistory {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;

  /// The history of `document`, which must outlive it. `clock` stamps the
  /// records (the system clock when empty).
  explicit EditHistory(TableDocument& document, Clock clock = {});

  TableDocument& document() { return doc_; }

  bool canUndo() const { return !undo_.empty(); }
  bool canRedo() const { return !redo_.empty(); }
  /// The stacks, oldest first (for the diagnostics panel).
  const std::vector<EditRecord>& undoRecords() const { return undo_; }
  const std::vector<EditRecord>& redoRecords() const { return redo_; }

  /// Caption of the Redo command: empty until setStartCaptions; "やり直す"
  /// then, and "やり直し" after a cell edit recorded on leaving the grid or a
  /// column move recorded. (Undo is always "元に戻す" once set.)
  const std::string& undoCaption() const { return undo_caption_; }
  const std::string& redoCaption() const { return redo_caption_; }
  void setStartCaptions();

  /// Records the whole grid before a change ("グリッド全体を変更履歴テーブルに
  /// 登録"). A pending cell edit of the remembered cell is recorded first, then
  /// the cell is forgotten. Nothing is stored when the grid equals the newest
  /// undo record's picture; otherwise the record is pushed, the redo stack
  /// emptied and the header-press picture forgotten. True when a record was
  /// pushed.
  bool appendGridRecord();

  /// A cell written outside in-place editing, with its text before.
  struct CellWrite {
    int col = 0;
    int row = 0;
    std::string before;
  };
  /// Cells written by a command of their own (the map editor's write), called
  /// after the write: a pending in-place edit of the remembered cell (its
  /// text before the write differs from the remembered one) is recorded
  /// first, then one cell record per write in order (its text before), the
  /// later ones joined to the first so that one Undo takes them all; the
  /// redo stack is emptied and its caption becomes "やり直し"; the first
  /// written cell is remembered with its new text.
  void cellsWritten(const std::vector<CellWrite>& writes);
  /// Whether the newest undo records are exactly the group `cellsWritten`
  /// pushed for `writes` (newest last), nothing stacked on it since.
  bool newestAreCellsWritten(const std::vector<CellWrite>& writes) const;
  /// Removes the newest undo records when they are exactly the cell records
  /// `cellsWritten` pushed for `writes` (newest last); false, and nothing
  /// removed, when any of them is no longer there. Forgets the remembered cell.
  bool dropCellsWritten(const std::vector<CellWrite>& writes);

  /// Empties both stacks and forgets the remembered cell ("編集履歴削除").
  void deleteAll();

  /// A cell was selected: records the remembered cell when its text changed
  /// since it was selected, then remembers (col, row) and its current text.
  void cellSelected(int col, int row);
  /// The mouse left the grid (not over a data cell): records the remembered
  /// cell when its text changed and then forgets it; an unchanged cell stays
  /// remembered.
  void pointerLeftGrid();
  /// Forgets the remembered cell (and its text).
  void forgetRememberedCell();
  int rememberedCol() const { return temp_col_; }
  int rememberedRow() const { return temp_row_; }
  const std::string& rememberedText() const { return temp_text_; }

  /// The mouse was pressed on a cell of row 0 or column 0: keeps a picture of
  /// the grid in case a row or column is dragged.
  void headerPressed();
  bool hasHeaderPicture() const { return header_picture_.has_value(); }
  /// A row (or column) has been moved: records the header-press picture when
  /// the grid now differs from it and the newest undo record is not that
  /// picture already; then forgets the picture and the remembered cell.
  void rowMoved() { moved(false); }
  void columnMoved() { moved(true); }

  /// Undo / Redo. Nothing happens when the stack is empty. The newest record
  /// is applied, with every record joined to it (one change). A whole-grid
  /// record restores the grid, rewrites the column letters and fits every
  /// column's width (measured through `context`). Both forget the remembered
  /// cell. True when a record was applied.
  bool undo(CommandContext& context);
  bool redo(CommandContext& context);

 private:
  EditRecord cellRecord(int col, int row, std::string text) const;
  EditRecord gridRecord(GridSnapshot snapshot) const;
  bool rememberedCellChanged() const;
  void pushUndoEmptyingRedo(EditRecord record);
  void moved(bool column);
  /// Undo or Redo: takes the newest change (a record and those joined to it)
  /// off `from`, applies it and pushes the states it replaced onto `to`,
  /// joined the same way.
  bool applyNewestChange(std::vector<EditRecord>& from, std::vector<EditRecord>& to, CommandContext& context);
  /// Applies `record` to the document and returns the record of the state it
  /// replaced; empty when the record could not be applied.
  std::optional<EditRecord> apply(const EditRecord& record, CommandContext& context);

  TableDocument& doc_;
  Clock clock_;
  std::vector<EditRecord> undo_;
  std::vector<EditRecord> redo_;
  int temp_col_ = -1;
  int temp_row_ = -1;
  std::string temp_text_;
  std::optional<GridSnapshot> header_picture_;
  std::string undo_caption_;
  std::string redo_caption_;
};

/// The text form of a grid picture: one line per row from row 0, each ended by
/// CR LF; the cells from column 0 separated by ","; a cell holding a blank, a
/// control character, a double quote or a comma is quoted with its quotes
/// doubled; a row of a single empty cell is written as two double quotes.
std::string GridToSnapshot(const GridSnapshot& snapshot);
std::string GridToSnapshot(const Grid& grid);

/// Fills `grid` from a text of that form: the items of the first line give the
/// column count, the lines the row count; each row receives the items of its
/// line (missing items empty, extra items ignored). An unquoted item also ends
/// at a blank; a quoted item may hold line breaks. An empty text gives a grid
/// of one empty cell.
void SnapshotToGrid(std::string_view text, Grid& grid);

}  // namespace velmora::grid
