/*
 * Edits the replacement list directly in the HistoryStore. reload refills the table from the store
 * each time the window is shown, a finished cell edit saves its row, and deleting a row removes it
 * from the store before removing it from the table. Each row's store id is kept in column 0 under
 * Qt::UserRole, with 0 meaning the row has not been saved yet. The loading_ flag stops cellChanged
 * from treating the window's own writes as user edits. A store failure goes to tell, which shows
 * the window's message with the store's reason on the next line.
 */
#include "app/replacement_list_window.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

#include "app/message_box.h"
#include "store/history_store.h"

namespace velmora::app {

ReplacementListWindow::ReplacementListWindow(store::HistoryStore& db, QWidget* parent)
    : QDialog(parent), db_(db), table_(new QTableWidget(this)) {
  setObjectName("AddReplacementForm");
  setWindowTitle(QStringLiteral("地名の読替え"));
  table_->setObjectName("DBGrid1");
  table_->setColumnCount(2);
  table_->setHorizontalHeaderLabels({QStringLiteral("通称、外字の地名"), QStringLiteral("検索用読替え地名")});
  table_->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
  table_->setSelectionBehavior(QAbstractItemView::SelectRows);

  auto* add = new QPushButton(QStringLiteral("追加(&A)"), this);
  auto* remove = new QPushButton(QStringLiteral("削除(&D)"), this);
  auto* close = new QPushButton(QStringLiteral("閉じる(&W)"), this);
  auto* buttons = new QHBoxLayout;
  buttons->addWidget(add);
  buttons->addWidget(remove);
  buttons->addStretch();
  buttons->addWidget(close);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(table_);
  layout->addLayout(buttons);
  connect(add, &QPushButton::clicked, this, &ReplacementListWindow::addRow);
  connect(remove, &QPushButton::clicked, this, &ReplacementListWindow::deleteCurrentRow);
  connect(close, &QPushButton::clicked, this, &QDialog::accept);
  connect(table_, &QTableWidget::cellChanged, this, &ReplacementListWindow::cellEdited);
  resize(560, 400);
}

void ReplacementListWindow::showEvent(QShowEvent* event) {
  QDialog::showEvent(event);
  reload();
}

void ReplacementListWindow::reload() {
  // The rows that were read are shown even when the read reports an error; the message comes after
  // the table is filled.
  const store::StoreResult<std::vector<store::ReplacementRow>> read = db_.replacementRows();
  // loading_ is set before the table is cleared, so the items inserted below fire cellChanged
  // without being saved.
  loading_ = true;
  table_->setRowCount(0);
  for (const store::ReplacementRow& r : read.value) {
    const int row = table_->rowCount();
    table_->insertRow(row);
    auto* name = new QTableWidgetItem(QString::fromStdString(r.popularName));
    name->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(r.id));
    table_->setItem(row, 0, name);
    table_->setItem(row, 1, new QTableWidgetItem(QString::fromStdString(r.replacementName)));
  }
  loading_ = false;
  if (!read.ok()) tell(kReplacementListUnreadable, read.error);
}

void ReplacementListWindow::addRow() {
  loading_ = true;
  const int row = table_->rowCount();
  table_->insertRow(row);
  auto* name = new QTableWidgetItem;
  // Id 0 marks a row that has not been saved; its first real edit saves it, and the id the store
  // returns is written back.
  name->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(0));
  table_->setItem(row, 0, name);
  // The two empty items are inserted while loading_ is set, so an empty row is never saved just by
  // being added.
  table_->setItem(row, 1, new QTableWidgetItem);
  loading_ = false;
  table_->setCurrentCell(row, 0);
  table_->editItem(name);
}

void ReplacementListWindow::deleteCurrentRow() {
  const int row = table_->currentRow();
  if (row < 0) return;
  const qlonglong id = table_->item(row, 0)->data(Qt::UserRole).toLongLong();
  // A row that was never saved exists only in the table, so it is removed without a call to the
  // store.
  if (id != 0) {
    const store::StoreStatus deleted = db_.deleteReplacement(id);
    if (!deleted.ok()) {
      tell(kReplacementNotDeleted, deleted.error);
      return;
    }
  }
  table_->removeRow(row);
}

void ReplacementListWindow::cellEdited(int row, int) {
  if (loading_) return;
  QTableWidgetItem* name = table_->item(row, 0);
  QTableWidgetItem* replacement = table_->item(row, 1);
  if (!name || !replacement) return;
  const store::ReplacementRow r{name->data(Qt::UserRole).toLongLong(), name->text().toStdString(),
                                replacement->text().toStdString()};
  // A new row whose cells are both still empty is not written, for example when editing a fresh
  // row is left without typing anything.
  if (r.id == 0 && r.popularName.empty() && r.replacementName.empty()) return;
  const store::StoreResult<std::int64_t> saved = db_.saveReplacement(r);
  if (!saved.ok()) {
    tell(kReplacementNotSaved, saved.error);
    return;
  }
  // Writing the new id through setData fires cellChanged again; loading_ stops that from saving
  // the row a second time.
  loading_ = true;
  name->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(saved.value));
  loading_ = false;
}

void ReplacementListWindow::tell(std::string_view what, const std::string& reason) {
  ShowMessage(this, grid::MessageKind::Error,
              QString::fromUtf8(what.data(), static_cast<qsizetype>(what.size())) + "\n" +
                  QString::fromStdString(reason),
              grid::MessageButtons::Ok);
}

void ReplacementListWindow::done(int result) {
  // A pending edit is committed before the window closes.
  if (QWidget* editor = table_->focusWidget(); editor && editor != table_) table_->setFocus();
  // Clearing the current item leaves no cell in an editing state when done closes the dialog.
  table_->setCurrentItem(nullptr);
  QDialog::done(result);
}

}  // namespace velmora::app
