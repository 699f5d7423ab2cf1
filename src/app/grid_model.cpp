/*
 * Adapts the grid document to Qt's table model. Each answer is a cell lookup moved by the offsets
 * of gridColumn and gridRow, and edits go straight into the grid. Grid changes come back through
 * the grid listener and the document listener, and each becomes a header, data or reset
 * notification. The constructor registers both listeners and the destructor clears them again.
 */
#include "app/grid_model.h"

namespace velmora::app {

GridModel::GridModel(grid::TableDocument& doc, QObject* parent) : QAbstractTableModel(parent), doc_(doc) {
  doc_.grid().setListener([this](const grid::GridChange& change) { onGridChange(change); });
  doc_.addListener(this);
}

GridModel::~GridModel() {
  doc_.grid().setListener({});
  doc_.removeListener(this);
}

int GridModel::rowCount(const QModelIndex& parent) const {
  if (parent.isValid() || !doc_.loaded()) return 0;
  // Grid rows before firstDataRow are headers, not model rows. For example, 10 grid rows with
  // firstDataRow 2 give 8 model rows. The max keeps the count at 0 when the grid is shorter than
  // that.
  return std::max(0, doc_.grid().rowCount() - doc_.firstDataRow());
}

int GridModel::columnCount(const QModelIndex& parent) const {
  if (parent.isValid() || !doc_.loaded()) return 0;
  // Grid column 0 holds the record numbers shown in the vertical header, so the model has one
  // column fewer than the grid.
  return doc_.grid().colCount() - 1;
}

QVariant GridModel::data(const QModelIndex& index, int role) const {
  if (!index.isValid()) return {};
  if (role == Qt::DisplayRole || role == Qt::EditRole) {
    // The edit role returns the same text, so an editor starts from the cell's stored contents.
    const std::string_view text = doc_.grid().cell(gridColumn(index.column()), gridRow(index.row()));
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  return {};
}

QVariant GridModel::headerData(int section, Qt::Orientation orientation, int role) const {
  const grid::Grid& g = doc_.grid();
  if (orientation == Qt::Horizontal) {
    if (role == Qt::DisplayRole) {
      const std::string_view letter = g.cell(gridColumn(section), 0);
      return QString::fromUtf8(letter.data(), static_cast<qsizetype>(letter.size()));
    }
    if (role == TitleRole) {
      // Grid row 1 is a title only while the document's title row is on; otherwise it is data and
      // the header shows no title.
      if (!doc_.titleRow()) return {};
      const std::string_view title = g.cell(gridColumn(section), 1);
      return QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    return {};
  }
  if (role == Qt::DisplayRole) {
    const std::string_view number = g.cell(0, gridRow(section));
    return QString::fromUtf8(number.data(), static_cast<qsizetype>(number.size()));
  }
  if (role == Qt::TextAlignmentRole) return QVariant::fromValue(Qt::AlignRight | Qt::AlignVCenter);
  return {};
}

Qt::ItemFlags GridModel::flags(const QModelIndex& index) const {
  if (!index.isValid()) return Qt::NoItemFlags;
  return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

bool GridModel::setData(const QModelIndex& index, const QVariant& value, int role) {
  if (!index.isValid() || role != Qt::EditRole) return false;
  // The text is stored in the grid as UTF-8; no dataChanged is emitted from here.
  doc_.grid().setCell(gridColumn(index.column()), gridRow(index.row()), value.toString().toStdString());
  return true;
}

void GridModel::onGridChange(const grid::GridChange& change) {
  switch (change.kind) {
    case grid::GridChange::Kind::Cell:
    case grid::GridChange::Kind::Cells: {
      // The change's grid rectangle is moved into model coordinates: rows by firstDataRow, columns
      // by one. For example, grid col 3, row 5, spans 2 by 1, with firstDataRow 2, give model row
      // 3 and model columns 2 to 3.
      const int firstRow = modelRow(change.row);
      const int lastRow = modelRow(change.row + change.rowSpan - 1);
      const int firstCol = change.col - 1;
      const int lastCol = change.col + change.colSpan - 2;
      // The horizontal header repaints when the letter row changes. With the title row on, it also
      // repaints when the change lies wholly in rows 0 to 1, which is when lastRow is below zero.
      if (change.row == 0 || (doc_.titleRow() && change.row <= 1 && lastRow < 0))
        headerDataChanged(Qt::Horizontal, std::max(0, firstCol), std::max(0, lastCol));
      // A change in column 0 alters record numbers, which appear in the vertical header.
      if (change.col == 0) headerDataChanged(Qt::Vertical, std::max(0, firstRow), std::max(0, lastRow));
      // Only the part inside the data area is reported. Starts are clamped at zero, so a change
      // that begins in a header row or column still covers its data cells.
      if (lastRow >= 0 && lastCol >= 0)
        dataChanged(index(std::max(0, firstRow), std::max(0, firstCol)), index(lastRow, lastCol));
      break;
    }
    case grid::GridChange::Kind::Reset:
      resetAll();
      break;
  }
}

// Toggling the title row moves the first data row, so every model row index shifts and only a full
// reset keeps views consistent.
void GridModel::titleRowChanged() { resetAll(); }

void GridModel::designationsChanged() {
  // Designations change how cells are painted, not their text, so all data cells are repainted
  // without a reset. An empty table needs nothing.
  if (rowCount() > 0 && columnCount() > 0) dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void GridModel::resetAll() {
  // An empty begin and end pair makes attached views ask again for counts and all data.
  beginResetModel();
  endResetModel();
}

}  // namespace velmora::app
