/*
 * Holds the grid together with the state the main window shows about it. tell calls one
 * DocumentListener member on every listener, in the order they were added. Column widths live in a
 * vector indexed by grid column, where 0 means the column has no width of its own.
 */
#include "grid/document.h"

#include <algorithm>
#include <stdexcept>

#include "grid/column_letters.h"

namespace velmora::grid {

void TableDocument::setTitleRow(bool on) {
  title_row_ = on;
  tell(&DocumentListener::titleRowChanged);
}

// With the title row on, two rows (0 and 1) give 2 - 2 = 0, and one row gives 1 - 2, clamped to 0.
int TableDocument::dataRowCount() const { return std::max(0, grid_.rowCount() - firstDataRow()); }

void TableDocument::setDesignations(const Designations& d) {
  designations_ = d;
  tell(&DocumentListener::designationsChanged);
}

void TableDocument::setLatLon(int latCol, int lonCol) {
  designations_.latCol = latCol;
  designations_.lonCol = lonCol;
  tell(&DocumentListener::designationsChanged);
}

void TableDocument::setPosAddCols(std::string letters) {
  designations_.posAddCols = std::move(letters);
  tell(&DocumentListener::designationsChanged);
}

void TableDocument::setChimeiHokan(std::string text) {
  designations_.chimeiHokan = std::move(text);
  tell(&DocumentListener::designationsChanged);
}

void TableDocument::setSourceLabel(std::string label, bool visible) {
  source_label_ = std::move(label);
  source_label_visible_ = visible;
  tell(&DocumentListener::sourceChanged);
}

void TableDocument::setEncodingName(std::string name) {
  encoding_name_ = std::move(name);
  tell(&DocumentListener::sourceChanged);
}

bool TableDocument::hasUnsavedChanges() const {
  // A grid holding only row 0 never counts as changed.
  return grid_.rowCount() > 1 && !grid_.snapshot().sameCells(saved_);
}

void TableDocument::writeColumnLetters() {
  {
    // The batch closes at the end of this block, before the document's listeners are told of the
    // new letters.
    Grid::Batch batch(grid_);
    // Only cells whose letter changes are written: a column shared with an
    // undo picture stays shared.
    if (!grid_.cell(0, 0).empty()) grid_.mutableColumn(0).set(0, "");
    for (int c = 1; c < grid_.colCount(); ++c) {
      const std::string name = ColumnName(c);
      if (grid_.cell(c, 0) != name) grid_.mutableColumn(c).set(0, name);
    }
    grid_.setRow0Beyond(ColumnName(grid_.colCount()));
  }
  tell(&DocumentListener::columnLettersChanged);
}

void TableDocument::moveColumn(int from, int to) {
  // Both indices are checked before anything changes, so a rejected move leaves the widths and the
  // grid as they were.
  if (!grid_.contains(from, 0) || !grid_.contains(to, 0))
    throw std::out_of_range("column move outside the grid");
  // The widths move first, so that a view redrawing on the grid's move
  // already finds each width at its column's new position.
  const std::size_t needed = static_cast<std::size_t>(std::max(from, to)) + 1;
  // Example: widths [0, 80, 90] with from 1 and to 3 are padded to [0, 80, 90, 0], erasing gives
  // [0, 90, 0], and inserting 80 at 3 gives [0, 90, 0, 80]. Padding with 0 keeps unfitted columns
  // at the default width.
  if (column_widths_.size() < needed) column_widths_.resize(needed, 0);
  const int width = column_widths_[static_cast<std::size_t>(from)];
  column_widths_.erase(column_widths_.begin() + from);
  column_widths_.insert(column_widths_.begin() + to, width);
  grid_.moveColumn(from, to);
  tell(&DocumentListener::columnWidthsChanged);
}

int TableDocument::columnWidth(int col) const {
  return hasColumnWidth(col) ? column_widths_[static_cast<std::size_t>(col)] : kDefaultColumnWidth;
}

bool TableDocument::hasColumnWidth(int col) const {
  // A stored 0 counts as no width of its own.
  return col >= 0 && col < static_cast<int>(column_widths_.size()) &&
         column_widths_[static_cast<std::size_t>(col)] > 0;
}

void TableDocument::rememberColumnWidth(int col, int width) {
  // Negative columns and non-positive widths are ignored, so 0 stays reserved for unfitted
  // columns.
  if (col < 0 || width <= 0) return;
  if (column_widths_.size() <= static_cast<std::size_t>(col))
    column_widths_.resize(static_cast<std::size_t>(col) + 1, 0);
  column_widths_[static_cast<std::size_t>(col)] = width;
}

void TableDocument::setColumnWidths(int first, const std::vector<int>& widths) {
  // An empty list or a negative start changes nothing and tells nobody.
  if (first < 0 || widths.empty()) return;
  const std::size_t end = static_cast<std::size_t>(first) + widths.size();
  if (column_widths_.size() < end) column_widths_.resize(end, 0);
  std::copy(widths.begin(), widths.end(), column_widths_.begin() + first);
  tell(&DocumentListener::columnWidthsChanged);
}

void TableDocument::clearColumnWidths() {
  column_widths_.clear();
  tell(&DocumentListener::columnWidthsChanged);
}

void TableDocument::removeListener(DocumentListener* listener) {
  // Removes every registration of the listener, so one added twice goes at once.
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace velmora::grid
