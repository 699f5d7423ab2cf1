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
  Column& row0 = grid_.mutableColumn(0);
  row0.set(0, "");
  for (int c = 1; c < grid_.colCount(); ++c) grid_.mutableColumn(c).set(0, ColumnName(c));
}

void TableDocument::removeListener(DocumentListener* listener) {
  listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), listener), listeners_.end());
}

}  // namespace velmora::grid
