#pragma once
// The table view's model: the grid document's data rows and field columns.
//
// Grid row 0 (letters) is the horizontal header, column 0 (record numbers)
// the vertical header; with the title row on, grid row 1 is shown in the
// header as well (fixed above the data) and the model starts at row 2.
// Every answer is a direct cell lookup, so a million rows stay smooth.

#include <QAbstractTableModel>

#include "grid/document.h"

namespace velmora::app {

class GridModel : public QAbstractTableModel, private grid::DocumentListener {
  Q_OBJECT

 public:
  /// Header role of the horizontal header: the title-row text of a column.
  static constexpr int TitleRole = Qt::UserRole + 1;

  explicit GridModel(grid::TableDocument& doc, QObject* parent = nullptr);
  ~GridModel() override;

  int rowCount(const QModelIndex& parent = {}) const override;
  int columnCount(const QModelIndex& parent = {}) const override;
  QVariant data(const QModelIndex& index, int role) const override;
  QVariant headerData(int section, Qt::Orientation orientation, int role) const override;
  Qt::ItemFlags flags(const QModelIndex& index) const override;
  bool setData(const QModelIndex& index, const QVariant& value, int role) override;

  /// Grid coordinates of a model index and back.
  int gridColumn(int modelColumn) const { return modelColumn + 1; }
  int gridRow(int modelRow) const { return modelRow + doc_.firstDataRow(); }
  int modelRow(int gridRow) const { return gridRow - doc_.firstDataRow(); }

  grid::TableDocument& document() { return doc_; }

 private:
  void onGridChange(const grid::GridChange& change);
  void titleRowChanged() override;
  void designationsChanged() override;
  void resetAll();

  grid::TableDocument& doc_;
};

}  // namespace velmora::app
