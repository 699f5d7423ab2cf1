#pragma once
// TSelectSortColmunForm "並べ替え": up to eight sort keys, each a column and
// an order, the case and numeric options, and its own undo of the sorts
// made while it is open. The sorting itself is the core's.

#include <QDialog>
#include <optional>

#include "grid/document.h"
#include "grid/edit_history.h"
#include "grid/table_edit.h"

class QCheckBox;
class QComboBox;

namespace velmora::app {

class SortDialog : public QDialog {
  Q_OBJECT

 public:
  SortDialog(grid::TableDocument& document, grid::EditHistory& history, QWidget* parent = nullptr);

  /// On opening: keeps a picture of the grid for "元に戻す", fills the column
  /// lists from the title row (or the letters) with an empty first item, and
  /// sets every order to ascending.
  void prepare();
  /// The options the controls hold now.
  grid::SortOptions options() const;
  /// "ソート" and "元に戻す(&U)".
  void sort();
  void undoSorts();

  QComboBox* columnList(int k) const { return columns_[k]; }
  QComboBox* orderList(int k) const { return orders_[k]; }
  QCheckBox* ignoreCase() const { return ignore_case_; }
  QCheckBox* numeric() const { return numeric_; }

 private:
  grid::TableDocument& doc_;
  grid::EditHistory& history_;
  QComboBox* columns_[grid::kMaxSortKeys] = {};
  QComboBox* orders_[grid::kMaxSortKeys] = {};
  QCheckBox* ignore_case_ = nullptr;
  QCheckBox* numeric_ = nullptr;
  std::optional<grid::GridSnapshot> saved_;  ///< `SaveGridText`
};

}  // namespace velmora::app
