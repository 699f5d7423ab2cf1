#pragma once
// TStringGridFindForm "検索": searches every cell of the main grid for a text
// (the core's FindCells) and lists the hits; choosing a hit makes that cell
// the current cell of the main grid. Not modal; stays open.

#include <QWidget>

#include "grid/grid.h"

class QLineEdit;
class QProgressBar;
class QTableWidget;

namespace velmora::app {

class FindWindow : public QWidget {
  Q_OBJECT

 public:
  FindWindow(const grid::Grid& grid, QWidget* parent = nullptr);

  /// "検索GO": the hits of the edit's text.
  void search();

  QLineEdit* findEdit() const { return edit_; }
  QTableWidget* results() const { return results_; }

 Q_SIGNALS:
  /// A hit was chosen: grid cell (col, row).
  void cellChosen(int col, int row);

 private:
  const grid::Grid& grid_;
  QLineEdit* edit_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QTableWidget* results_ = nullptr;
};

}  // namespace velmora::app
