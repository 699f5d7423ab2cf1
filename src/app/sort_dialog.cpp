/*
 * Builds the sort dialog, with one row of column list and order list per sort key plus two option
 * check boxes, and turns the controls into grid::SortOptions for grid::SortDataRows. prepare must
 * run before each showing, because it snapshots the grid into saved_ and refills every column
 * list. undoSorts then puts the grid back as it stood when the dialog opened, so every sort made
 * since is undone in one step. In each column list, index 0 is an empty item meaning "no key", and
 * index n stands for grid column n.
 */
#include "app/sort_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShortcut>
#include <QVBoxLayout>

namespace velmora::app {

namespace {

// One caption per key row, taken by index k in the constructor's loop.
const char* const kKeyLabels[grid::kMaxSortKeys] = {"最優先",   "優先順２", "優先順３", "優先順４",
                                                    "優先順５", "優先順６", "優先順７", "優先順８"};

}  // namespace

SortDialog::SortDialog(grid::TableDocument& document, grid::EditHistory& history, QWidget* parent)
    : QDialog(parent), doc_(document), history_(history) {
  setObjectName("TSelectSortColmunForm");
  setWindowTitle("並べ替え");
  auto* keys = new QGridLayout;
  for (int k = 0; k < grid::kMaxSortKeys; ++k) {
    columns_[k] = new QComboBox(this);
    columns_[k]->setObjectName(QString("ComboBoxSortCol%1").arg(k));
    columns_[k]->setMinimumWidth(220);
    orders_[k] = new QComboBox(this);
    orders_[k]->setObjectName(QString("ComboBoxSortOrder%1").arg(k));
    orders_[k]->addItems({"昇順", "降順"});
    keys->addWidget(new QLabel(kKeyLabels[k], this), k, 0);
    keys->addWidget(columns_[k], k, 1);
    keys->addWidget(orders_[k], k, 2);
  }
  ignore_case_ = new QCheckBox("大/小文字を区別しない", this);
  ignore_case_->setObjectName("CheckBoxCaseSensitive");
  // Both options start checked, and prepare does not touch them, so the user's choice carries over
  // to the next opening.
  ignore_case_->setChecked(true);
  numeric_ = new QCheckBox("全てが数字の列は値でソート ", this);
  numeric_->setObjectName("CheckBoxNumerical");
  numeric_->setChecked(true);

  auto* sortButton = new QPushButton("ソート", this);
  sortButton->setObjectName("ActionSort2");
  auto* undoButton = new QPushButton("元に戻す(&U)", this);
  undoButton->setObjectName("EditUndo1");
  auto* closeButton = new QPushButton("閉じる", this);
  connect(sortButton, &QPushButton::clicked, this, &SortDialog::sort);
  connect(undoButton, &QPushButton::clicked, this, &SortDialog::undoSorts);
  connect(closeButton, &QPushButton::clicked, this, &QDialog::accept);
  // While the dialog is active, Ctrl+Z reaches this shortcut and undoes the dialog's own sorts.
  auto* undoKey = new QShortcut(QKeySequence("Ctrl+Z"), this);
  connect(undoKey, &QShortcut::activated, this, &SortDialog::undoSorts);

  auto* buttons = new QHBoxLayout;
  buttons->addWidget(sortButton);
  buttons->addWidget(undoButton);
  buttons->addStretch(1);
  buttons->addWidget(closeButton);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(keys);
  layout->addWidget(ignore_case_);
  layout->addWidget(numeric_);
  layout->addLayout(buttons);
}

void SortDialog::prepare() {
  saved_ = doc_.grid().snapshot();
  const grid::Grid& g = doc_.grid();
  // Names come from row 1 when the document has a title row and more than one row, and from row 0
  // otherwise. For example, a titled grid of 5 rows lists its row-1 titles, while an untitled grid
  // lists row 0.
  const int source = doc_.titleRow() && g.rowCount() > 1 ? 1 : 0;
  // The leading empty item keeps list index and grid column equal, because the loop below starts
  // at grid column 1.
  QStringList items{QString()};
  for (int col = 1; col < g.colCount(); ++col) {
    const std::string_view text = g.cell(col, source);
    items << QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  }
  for (int k = 0; k < grid::kMaxSortKeys; ++k) {
    columns_[k]->clear();
    columns_[k]->addItems(items);
    // With no item selected, the row counts as unused: options() skips every index of 0 or below,
    // so -1 and 0 both mean no key.
    columns_[k]->setCurrentIndex(-1);
    orders_[k]->setCurrentIndex(0);
  }
}

grid::SortOptions SortDialog::options() const {
  grid::SortOptions options;
  options.ignoreCase = ignore_case_->isChecked();
  options.numeric = numeric_->isChecked();
  // Keys keep row order and empty rows are skipped. For example, with rows 0 and 2 set and row 1
  // empty, two keys result. The flag is true for the second order item, which means descending.
  for (int k = 0; k < grid::kMaxSortKeys; ++k)
    if (columns_[k]->currentIndex() > 0)
      options.keys.push_back({columns_[k]->currentIndex(), orders_[k]->currentIndex() == 1});
  return options;
}

// Passing the history records each sort as an edit.
void SortDialog::sort() { grid::SortDataRows(doc_, options(), &history_); }

void SortDialog::undoSorts() {
  // saved_ stays empty until prepare has run once, and undo does nothing before then.
  if (!saved_) return;
  doc_.grid().restore(*saved_);
  // The restored picture is followed by a rewrite of the column letters.
  doc_.writeColumnLetters();
  history_.forgetRememberedCell();
}

}  // namespace velmora::app
