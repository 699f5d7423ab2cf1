#include "grid/document.h"

#include <algorithm>

#include "grid/column_letters.h"

namespace velmora::grid {

void TableDocument::setTitleRow(bool on) {
  title_row_ = on;
  tell(&DocumentListener::titleRowChanged);
}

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

void TableDocument::writeColumnLetters() {
  Grid::Batch batch(grid_);
  // Only cells whose letter changes are written: a column shared with an undo
  // picture stays shared.
  if (!grid_.cell(0, 0).empty()) grid_.mutableColumn(0).set(0, "");
  for (int c = 1; c < grid_.colCount(); ++c) {
    const std::string name = ColumnName(c);
    if (grid_.cell(c, 0) != name) grid_.mutableColumn(c).set(0, name);
  }
}

int TableDocument::columnWidth(int col) const {
  if (col < 0 || col >= static_cast<int>(column_widths_.size()) || column_widths_[col] <= 0)
    return kDefaultColumnWidth;
  return column_widths_[col];
}

void TableDocument::setColumnWidths(int first, const std::vector<int>& widths) {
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
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace velmora::grid
