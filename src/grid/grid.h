#pragma once
// The grid: the one table document of the program, a rectangle of text cells.
//
// Layout: row 0 holds the column letters (cell (0, 0) stays empty), column 0
// the record numbers 1, 2, 3 … counted from row 1; the fields of the records
// are columns 1 … colCount()-1. Cells are addressed (col, row) throughout, as
// the grid control of the original program addressed them. All texts are
// UTF-8. An empty cell is the empty text.
//
// Columns are shared copy-on-write with snapshots, so taking a snapshot is
// cheap (one pointer per column) and restoring one is too.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "grid/column.h"

namespace velmora::grid {

/// An immutable picture of the whole grid, as an undo record keeps it.
class GridSnapshot {
 public:
  GridSnapshot() = default;
  int colCount() const { return static_cast<int>(columns_.size()); }
  int rowCount() const { return rows_; }
  std::string_view cell(int col, int row) const { return columns_[col]->get(row); }
  /// True when both pictures hold the same cells (texts compared only where
  /// the columns are not the very same shared object).
  bool sameCells(const GridSnapshot& other) const;
  /// True when column `col` holds the same cells in both pictures (false
  /// when either has no such column or the row counts differ).
  bool sameColumn(int col, const GridSnapshot& other) const;

 private:
  friend class Grid;
  std::vector<std::shared_ptr<const Column>> columns_;
  int rows_ = 0;
};

/// What changed in the grid, for views that mirror it.
struct GridChange {
  enum class Kind {
    Cell,   // one cell: col, row
    Cells,  // a block: col, row to col + colSpan - 1, row + rowSpan - 1
    Reset,  // anything else: size, order, everything
  };
  Kind kind = Kind::Reset;
  int col = 0;
  int row = 0;
  int colSpan = 1;
  int rowSpan = 1;
};

class Grid {
 public:
  /// A grid of one cell, (0, 0), as after "make the grid 1 × 1".
  Grid();

  int colCount() const { return static_cast<int>(columns_.size()); }
  int rowCount() const { return rows_; }
  bool contains(int col, int row) const { return col >= 0 && row >= 0 && col < colCount() && row < rows_; }

  /// The text of a cell; empty outside the grid. Valid until the next change.
  std::string_view cell(int col, int row) const;
  std::string cellText(int col, int row) const { return std::string(cell(col, row)); }
  /// Writes a cell; a cell outside the grid throws std::out_of_range.
  void setCell(int col, int row, std::string_view text);

  /// New size; new cells are empty, cells beyond the new size are dropped.
  /// Both counts are at least 1.
  void resize(int cols, int rows);
  void setColCount(int cols) { resize(cols, rows_); }
  void setRowCount(int rows) { resize(colCount(), rows); }
  /// Empties the cells of every row but row 0; the size stays.
  void clearBelowRow0();

  void insertRows(int at, int count);
  void deleteRows(int at, int count);
  void insertColumns(int at, int count);
  void deleteColumns(int at, int count);
  /// Moves a row or column from position `from` to position `to`; the ones
  /// between shift by one towards `from`.
  void moveRow(int from, int to);
  void moveColumn(int from, int to);

  /// Writes "1", "2", … into column 0 of rows 1 … last.
  void writeRecordNumbers();

  /// Row 0 of the position one beyond the last column. The letter writer
  /// fills it as well, so that a column appended later at the right end shows
  /// that text at once (its letter, until the letters are rewritten); a
  /// column dropped from the right end leaves its row-0 text there. Not part
  /// of the cells: snapshots and comparisons ignore it.
  const std::string& row0Beyond() const { return row0_beyond_; }
  void setRow0Beyond(std::string text) { row0_beyond_ = std::move(text); }

  GridSnapshot snapshot() const;
  void restore(const GridSnapshot& snapshot);

  /// Direct access for bulk fillers (importers): the column, unshared first.
  /// Callers keep every column at rowCount() cells and call notifyReset()
  /// when done.
  Column& mutableColumn(int col);
  /// A column as it stands (read only).
  const Column& column(int col) const { return *columns_.at(col); }
  /// Replaces one column by one of rowCount() cells; no notification (use
  /// within a Batch or call notifyReset()).
  void replaceColumn(int col, Column column);
  /// Replaces all columns at once (importers build columns off-grid).
  void adoptColumns(std::vector<Column> columns, int rows);

  /// Observer of changes; one listener (the view's model). Bulk changes report
  /// a single Reset.
  void setListener(std::function<void(const GridChange&)> listener) { listener_ = std::move(listener); }
  void notify(const GridChange& change) const {
    if (listener_ && batch_depth_ == 0) listener_(change);
  }
  void notifyReset() const { notify(GridChange{}); }

  /// Suppresses per-cell notifications while alive; reports one Reset at the
  /// end of the outermost batch.
  class Batch {
   public:
    explicit Batch(Grid& grid) : grid_(grid) { ++grid_.batch_depth_; }
    ~Batch() {
      if (--grid_.batch_depth_ == 0) grid_.notifyReset();
    }
    Batch(const Batch&) = delete;
    Batch& operator=(const Batch&) = delete;

   private:
    Grid& grid_;
  };

  std::size_t memoryBytes() const;

 private:
  void checkCell(int col, int row) const;

  std::vector<std::shared_ptr<Column>> columns_;
  int rows_ = 1;
  std::string row0_beyond_;
  std::function<void(const GridChange&)> listener_;
  int batch_depth_ = 0;
};

}  // namespace velmora::grid
