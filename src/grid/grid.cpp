/*
 * Keeps the grid as a vector of shared columns plus a row count. Reads go straight to the columns,
 * while every write goes through mutableColumn, which copies a column only while a snapshot still
 * shares it, so snapshots stay unchanged and cost one pointer per column. Single-cell writes
 * report a Cell change and shape changes a Reset. row0_beyond_ carries row-0 text across columns
 * dropped and re-added at the right end.
 */
#include "grid/grid.h"

#include <stdexcept>
#include <string>

namespace velmora::grid {

bool GridSnapshot::sameCells(const GridSnapshot& other) const {
  // Different shapes differ at once; otherwise each column is compared in turn, so columns still
  // shared with the other picture cost only a pointer check.
  if (rows_ != other.rows_ || columns_.size() != other.columns_.size()) return false;
  for (int c = 0; c < colCount(); ++c)
    if (!sameColumn(c, other)) return false;
  return true;
}

bool GridSnapshot::sameColumn(int col, const GridSnapshot& other) const {
  if (rows_ != other.rows_ || col < 0 || col >= colCount() || col >= other.colCount()) return false;
  const Column& a = *columns_[static_cast<std::size_t>(col)];
  const Column& b = *other.columns_[static_cast<std::size_t>(col)];
  // A column shared by both pictures, unwritten since the snapshot, needs no text comparison.
  if (&a == &b) return true;
  for (int r = 0; r < rows_; ++r)
    if (a.get(r) != b.get(r)) return false;
  return true;
}

Grid::Grid() { columns_.push_back(std::make_shared<Column>(1)); }

void Grid::checkCell(int col, int row) const {
  if (!contains(col, row))
    throw std::out_of_range("grid cell (" + std::to_string(col) + ", " + std::to_string(row) +
                            ") out of range");
}

std::string_view Grid::cell(int col, int row) const {
  if (!contains(col, row)) return {};
  return columns_[col]->get(row);
}

Column& Grid::mutableColumn(int col) {
  auto& ptr = columns_.at(col);
  // A count above one means a snapshot still holds this column, so writing to a private copy keeps
  // its cells as they were; after snapshot(), the first setCell in column 2 copies column 2 only.
  if (ptr.use_count() > 1) ptr = std::make_shared<Column>(*ptr);
  return *ptr;
}

void Grid::setCell(int col, int row, std::string_view text) {
  // The check comes before the write, so a bad address throws with nothing changed and nothing
  // notified.
  checkCell(col, row);
  mutableColumn(col).set(row, text);
  notify({GridChange::Kind::Cell, col, row});
}

void Grid::resize(int cols, int rows) {
  if (cols < 1 || rows < 1) throw std::out_of_range("grid size must be at least 1 x 1");
  const int old_cols = colCount();
  if (cols < old_cols) {
    // When shrinking, the first dropped column (old index cols) leaves its row-0 text; going from
    // 5 columns to 3 keeps the row-0 text of column 3.
    row0_beyond_ = std::string(columns_[cols]->get(0));
    columns_.resize(cols);
  }
  if (rows != rows_)
    for (int c = 0; c < std::min(cols, old_cols); ++c) mutableColumn(c).resize(rows);
  for (int c = old_cols; c < cols; ++c) columns_.push_back(std::make_shared<Column>(rows));
  if (cols > old_cols && !row0_beyond_.empty()) {
    // The first appended column takes the text kept beyond the old end; the
    // position beyond the new end has never been written.
    columns_[old_cols]->set(0, row0_beyond_);
    row0_beyond_.clear();
  }
  rows_ = rows;
  notifyReset();
}

void Grid::clearBelowRow0() {
  for (int c = 0; c < colCount(); ++c) mutableColumn(c).clearFrom(1);
  notifyReset();
}

void Grid::insertRows(int at, int count) {
  if (at < 0 || at > rows_ || count < 0) throw std::out_of_range("row insertion index out of range");
  for (int c = 0; c < colCount(); ++c) mutableColumn(c).insert(at, count);
  rows_ += count;
  notifyReset();
}

void Grid::deleteRows(int at, int count) {
  // At least one row must remain: with 5 rows, deleting 2 from row 3 passes and deleting all 5
  // throws.
  if (at < 0 || count < 0 || at + count > rows_ || rows_ - count < 1)
    throw std::out_of_range("row deletion out of range");
  for (int c = 0; c < colCount(); ++c) mutableColumn(c).erase(at, count);
  rows_ -= count;
  notifyReset();
}

void Grid::insertColumns(int at, int count) {
  if (at < 0 || at > colCount() || count < 0) throw std::out_of_range("column insertion index out of range");
  std::vector<std::shared_ptr<Column>> fresh;
  for (int i = 0; i < count; ++i) fresh.push_back(std::make_shared<Column>(rows_));
  columns_.insert(columns_.begin() + at, fresh.begin(), fresh.end());
  notifyReset();
}

void Grid::deleteColumns(int at, int count) {
  if (at < 0 || count < 0 || at + count > colCount() || colCount() - count < 1)
    throw std::out_of_range("column deletion out of range");
  columns_.erase(columns_.begin() + at, columns_.begin() + at + count);
  notifyReset();
}

void Grid::moveRow(int from, int to) {
  checkCell(0, from);
  checkCell(0, to);
  for (int c = 0; c < colCount(); ++c) mutableColumn(c).move(from, to);
  notifyReset();
}

void Grid::moveColumn(int from, int to) {
  checkCell(from, 0);
  checkCell(to, 0);
  // Only the pointer moves; inserting at `to` after the erase places it at index `to` of the final
  // order, so moving 1 to 3 in 4 columns puts it last.
  auto moved = columns_[from];
  columns_.erase(columns_.begin() + from);
  columns_.insert(columns_.begin() + to, std::move(moved));
  notifyReset();
}

void Grid::writeRecordNumbers() {
  Column& numbers = mutableColumn(0);
  // Row 0 is left alone: with 4 rows, rows 1, 2 and 3 get "1", "2" and "3".
  for (int r = 1; r < rows_; ++r) numbers.set(r, std::to_string(r));
  notify({GridChange::Kind::Cells, 0, 0, 1, rows_});
}

GridSnapshot Grid::snapshot() const {
  GridSnapshot s;
  s.columns_.assign(columns_.begin(), columns_.end());
  s.rows_ = rows_;
  return s;
}

void Grid::restore(const GridSnapshot& snapshot) {
  // As in resize, the first column the snapshot lacks leaves its row-0 text.
  if (snapshot.colCount() < colCount()) row0_beyond_ = std::string(columns_[snapshot.colCount()]->get(0));
  columns_.clear();
  for (const auto& c : snapshot.columns_) columns_.push_back(std::const_pointer_cast<Column>(c));
  rows_ = snapshot.rows_;
  // A default-constructed snapshot has no columns, so the grid becomes 1 × 1.
  if (columns_.empty()) {
    columns_.push_back(std::make_shared<Column>(1));
    rows_ = 1;
  }
  notifyReset();
}

void Grid::replaceColumn(int col, Column column) {
  if (static_cast<int>(column.size()) != rows_) throw std::invalid_argument("column of the wrong length");
  columns_.at(col) = std::make_shared<Column>(std::move(column));
}

void Grid::adoptColumns(std::vector<Column> columns, int rows) {
  row0_beyond_.clear();
  columns_.clear();
  for (auto& c : columns) {
    c.resize(rows);
    columns_.push_back(std::make_shared<Column>(std::move(c)));
  }
  rows_ = rows;
  if (columns_.empty()) columns_.push_back(std::make_shared<Column>(rows_));
  notifyReset();
}

std::size_t Grid::memoryBytes() const {
  std::size_t bytes = 0;
  for (const auto& c : columns_) bytes += c->memoryBytes();
  return bytes;
}

}  // namespace velmora::grid
