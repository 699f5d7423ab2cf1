/*
 * Dialog that asks for the three columns holding earth-centred X, Y and Z coordinates.
 * AskXyzColumns refills all three lists through setColumns, runs the dialog modally and, on 実行,
 * reads columns(). Choosing X moves Y and Z to the next two letters, and 出力書式設定 only emits
 * settingsRequested for the caller to handle.
 */
#include "app/xyz_columns_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"

namespace velmora::app {

XyzColumnsDialog::XyzColumnsDialog(QWidget* parent)
    : QDialog(parent), x_(new QComboBox(this)), y_(new QComboBox(this)), z_(new QComboBox(this)) {
  setObjectName("SelectXYZtoLatLonHForm");
  setWindowTitle(QStringLiteral("地心直交座標→緯度、経度、楕円体高"));
  x_->setObjectName("ComboBoxX");
  y_->setObjectName("ComboBoxY");
  z_->setObjectName("ComboBoxZ");
  auto* group = new QGroupBox(QStringLiteral("地心直交座標列"), this);
  auto* form = new QFormLayout(group);
  form->addRow(QStringLiteral("X"), x_);
  form->addRow(QStringLiteral("Y"), y_);
  form->addRow(QStringLiteral("Z"), z_);

  auto* settings = new QPushButton(QStringLiteral("出力書式設定"), this);
  settings->setObjectName("ButtonSettings");
  connect(settings, &QPushButton::clicked, this, &XyzColumnsDialog::settingsRequested);
  // activated fires only on a user's choice, so the refill in setColumns never triggers xChosen.
  connect(x_, &QComboBox::activated, this, &XyzColumnsDialog::xChosen);

  auto* buttons = OkCancelButtons(this);
  if (QPushButton* ok = buttons->button(QDialogButtonBox::Ok)) ok->setText(QStringLiteral("実行"));
  auto* row = new QHBoxLayout;
  row->addWidget(settings);
  row->addStretch();
  row->addWidget(buttons);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(group);
  layout->addLayout(row);
}

void XyzColumnsDialog::setColumns(const QStringList& letters) {
  for (QComboBox* combo : {x_, y_, z_}) {
    const int previous = combo->currentIndex();
    combo->clear();
    combo->addItems(letters);
    // A selection survives by position when the new list is long enough; otherwise it becomes -1.
    combo->setCurrentIndex(previous >= 0 && previous < letters.size() ? previous : -1);
  }
}

void XyzColumnsDialog::xChosen(int index) {
  // Choosing X at index 2 selects Y at 3 and Z at 4, each only when that item exists.
  if (index + 1 < y_->count()) y_->setCurrentIndex(index + 1);
  if (index + 2 < z_->count()) z_->setCurrentIndex(index + 2);
}

commands::XyzColumns XyzColumnsDialog::columns() const {
  // Indices become 1-based column numbers, so an empty selection (-1) gives 0.
  return {x_->currentIndex() + 1, y_->currentIndex() + 1, z_->currentIndex() + 1};
}

std::optional<commands::XyzColumns> AskXyzColumns(XyzColumnsDialog& dialog, const QStringList& letters) {
  dialog.setColumns(letters);
  // Cancel or closing gives nullopt; the lists keep their letters and selections until the next
  // call.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.columns();
}

}  // namespace velmora::app
