/*
 * Lists the grid rows whose latitude and longitude are duplicated, in a separate top-level window.
 * It reaches the document, the message context, the replacement list, row selection and the map
 * only through Hooks. Showing the window, or "重複リストの再作成", rebuilds the list from scratch. entries_
 * keeps the listed rows in table order, so a clicked table row is the entry index. A click selects
 * that grid row and, when a decimal point can be derived, shows it on the map.
 */
#include "app/duplicate_list_window.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QStatusBar>
#include <QTableWidget>
#include <QToolBar>

#include "grid/designations.h"

namespace velmora::app {

QColor DuplicateGroupColour(char group) {
  // Group 'A' takes the palette's tooltip colour; every other group letter gets the fixed pink.
  return group == 'A' ? QApplication::palette().color(QPalette::ToolTipBase) : QColor(255, 240, 245);
}

DuplicateListWindow::DuplicateListWindow(Hooks hooks, QWidget* parent)
    : QMainWindow(parent, Qt::Window),
      hooks_(std::move(hooks)),
      table_(new QTableWidget(this)),
      message_panel_(new QLabel(this)),
      count_panel_(new QLabel(this)),
      progress_(new QProgressBar(this)) {
  setObjectName("LatLonDuplicateCheckForm");
  setWindowTitle(QStringLiteral("緯度・経度重複一覧"));
  auto* tools = addToolBar(QStringLiteral("ToolBar1"));
  tools->setMovable(false);
  QAction* close = tools->addAction(QStringLiteral("閉じる(&W)"));
  close->setObjectName("ActionClose");
  QAction* rebuild = tools->addAction(QStringLiteral("重複リストの再作成(&X)"));
  rebuild->setObjectName("ActionShowList");
  // Closing only hides the window; the next show builds the list again.
  connect(close, &QAction::triggered, this, &QWidget::hide);
  connect(rebuild, &QAction::triggered, this, &DuplicateListWindow::showList);

  table_->setObjectName("DBGrid1");
  table_->setColumnCount(4);
  table_->setHorizontalHeaderLabels(
      {QStringLiteral("行"), QStringLiteral("緯度"), QStringLiteral("経度"), QStringLiteral("住所、所在地")});
  const int widths[] = {66, 120, 120, 822};
  for (int c = 0; c < 4; ++c) table_->setColumnWidth(c, widths[c]);
  table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);
  table_->setSelectionMode(QAbstractItemView::SingleSelection);
  table_->verticalHeader()->hide();
  setCentralWidget(table_);
  // The clicked table row is used directly as an index into entries_, which showList fills in the
  // same order.
  connect(table_, &QTableWidget::cellClicked, this, [this](int row, int) { entryClicked(row); });

  message_panel_->setMinimumWidth(500);
  count_panel_->setMinimumWidth(50);
  count_panel_->setObjectName("CountPanel");
  statusBar()->addWidget(message_panel_);
  statusBar()->addWidget(count_panel_);
  // The bar sits inside the message panel, inset 6 px on each side of its 500 px minimum width.
  progress_->setParent(message_panel_);
  progress_->setGeometry(6, 4, 500 - 12, 14);
  progress_->hide();
  resize(1180, 480);
}

// Every show, including a re-show after hiding, rebuilds the list.
void DuplicateListWindow::showEvent(QShowEvent* event) {
  QMainWindow::showEvent(event);
  showList();
}

void DuplicateListWindow::showList() {
  // ActionAllDelete, then ActionAppend and ActionListUp.
  count_panel_->clear();
  table_->setRowCount(0);
  // Everything is cleared first, so each early return below leaves an empty list rather than stale
  // entries.
  entries_.clear();
  const grid::TableDocument& doc = hooks_.document();
  grid::LatLonColumns columns;
  // Without a context, or when the latitude and longitude columns cannot be determined, the list
  // stays empty.
  if (hooks_.context == nullptr || !grid::TryLatLonCol(doc, *hooks_.context, columns)) return;
  // Without a replacements hook, a default-constructed result is used.
  const store::StoreResult<std::vector<commands::Replacement>> replacements =
      hooks_.replacements ? hooks_.replacements() : store::StoreResult<std::vector<commands::Replacement>>{};
  if (!replacements.ok()) {
    hooks_.context->message(grid::MessageKind::Error,
                            commands::ReplacementListUnreadableMessage(replacements.error),
                            grid::MessageButtons::Ok);
    return;
  }
  // The floor of 1 keeps the range from becoming 0..0, which QProgressBar shows as a busy
  // indicator. For example, a grid holding only the header row has rowCount 1, giving max(0, 1) =
  // 1.
  progress_->setRange(0, std::max(doc.grid().rowCount() - 1, 1));
  progress_->setValue(0);
  progress_->show();
  entries_ = commands::ListDuplicates(doc, columns.latCol, columns.lonCol, replacements.value);
  progress_->hide();
  table_->setRowCount(static_cast<int>(entries_.size()));
  for (int i = 0; i < static_cast<int>(entries_.size()); ++i) {
    const commands::DuplicateEntry& e = entries_[static_cast<std::size_t>(i)];
    const QString texts[] = {QString::number(e.row), QString::fromStdString(e.lat),
                             QString::fromStdString(e.lon), QString::fromStdString(e.posAdd)};
    for (int c = 0; c < 4; ++c) {
      auto* item = new QTableWidgetItem(texts[c]);
      item->setBackground(DuplicateGroupColour(e.group));
      // Each cell also keeps its group letter as Qt::UserRole data, next to the colour.
      item->setData(Qt::UserRole, QChar(e.group));
      table_->setItem(i, c, item);
    }
  }
  // The count text is built from the number of listed entries.
  count_panel_->setText(QString::fromStdString(commands::DuplicateCountText(entries_.size())));
}

void DuplicateListWindow::entryClicked(int index) {
  const grid::TableDocument& doc = hooks_.document();
  grid::LatLonColumns columns;
  // The columns are looked up again on each click, from the document as it is now.
  if (hooks_.context == nullptr || !grid::TryLatLonCol(doc, *hooks_.context, columns)) return;
  // Guards the index, since entries_ may have been cleared by a rebuild that returned early.
  if (index < 0 || index >= static_cast<int>(entries_.size())) return;
  const commands::DuplicateEntry& e = entries_[static_cast<std::size_t>(index)];
  // The grid row is selected even when there is no map hook or no valid point.
  if (hooks_.selectRow) hooks_.selectRow(e.row);
  if (!hooks_.showOnMap) return;
  // Only a valid decimal pair reaches the map, never the raw cell text.
  if (const auto point =
          commands::DuplicateMapPoint(e, hooks_.settings ? hooks_.settings() : DisplayFormatSettings{}))
    hooks_.showOnMap(*point, e.row);
}

}  // namespace velmora::app
