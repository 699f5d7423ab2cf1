/*
 * Lists every cell of the main grid that FindCells reports for the typed text, one table row per
 * hit with its column, row and cell text. It emits cellChosen when a hit is clicked. The grid is
 * held by reference, so the window must not outlive it. Each search reads the grid as it is at
 * that moment, so listed hits may no longer match after the grid changes.
 */
#include "app/find_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "grid/table_edit.h"

namespace velmora::app {

// The Qt::Window flag makes this a separate top-level window, while the parent still owns it.
FindWindow::FindWindow(const grid::Grid& grid, QWidget* parent) : QWidget(parent, Qt::Window), grid_(grid) {
  setObjectName("TStringGridFindForm");
  setWindowTitle("検索");
  edit_ = new QLineEdit(this);
  edit_->setObjectName("FindStringEdit");
  auto* go = new QPushButton("検索GO", this);
  progress_ = new QProgressBar(this);
  progress_->setTextVisible(false);
  progress_->setFixedHeight(6);
  progress_->hide();
  results_ = new QTableWidget(0, 3, this);
  results_->setObjectName("FindStringGrid");
  results_->setHorizontalHeaderLabels({"列", "行", "セル文字列"});
  results_->verticalHeader()->hide();
  results_->setSelectionBehavior(QAbstractItemView::SelectRows);
  results_->setSelectionMode(QAbstractItemView::SingleSelection);
  results_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  const int widths[3] = {64, 64, 746};
  for (int c = 0; c < 3; ++c) results_->setColumnWidth(c, widths[c]);
  connect(go, &QPushButton::clicked, this, &FindWindow::search);
  connect(edit_, &QLineEdit::returnPressed, this, &FindWindow::search);
  // The column and row are parsed back from the text of the first two cells, so those cells must
  // hold plain integers. A click on a row missing either item emits nothing.
  connect(results_, &QTableWidget::cellClicked, this, [this](int row, int) {
    const QTableWidgetItem* col = results_->item(row, 0);
    const QTableWidgetItem* line = results_->item(row, 1);
    if (col != nullptr && line != nullptr) Q_EMIT cellChosen(col->text().toInt(), line->text().toInt());
  });

  auto* top = new QHBoxLayout;
  top->addWidget(new QLabel("検索文字列", this));
  top->addWidget(edit_, 1);
  top->addWidget(go);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(top);
  layout->addWidget(progress_);
  layout->addWidget(results_, 1);
  resize(920, 420);
}

void FindWindow::search() {
  results_->setRowCount(0);
  // The bar is sized by the grid's row count, but FindCells does all the work in one call, so the
  // bar only goes from empty to full.
  progress_->setMaximum(grid_.rowCount());
  progress_->show();
  const std::vector<grid::CellHit> hits = grid::FindCells(grid_, edit_->text().toStdString());
  // The table is sized once before filling, so each hit is written with setItem rather than by
  // inserting rows.
  results_->setRowCount(static_cast<int>(hits.size()));
  for (std::size_t i = 0; i < hits.size(); ++i) {
    const int r = static_cast<int>(i);
    // The shown text is read again from the grid at the hit's cell. It is converted with an
    // explicit length, so the view needs no terminating null.
    const std::string_view text = grid_.cell(hits[i].col, hits[i].row);
    results_->setItem(r, 0, new QTableWidgetItem(QString::number(hits[i].col)));
    results_->setItem(r, 1, new QTableWidgetItem(QString::number(hits[i].row)));
    results_->setItem(
        r, 2, new QTableWidgetItem(QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()))));
  }
  progress_->setValue(grid_.rowCount());
  progress_->hide();
}

}  // namespace velmora::app
