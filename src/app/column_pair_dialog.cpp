/*
 * Builds a modal dialog with a line edit for the column letters and a km/m combo; choice() reads
 * both, and AskColumnPair focuses the edit, runs the dialog and accepts only OK with non-empty
 * letters. The widgets keep their contents between calls on the same dialog.
 */
#include "app/column_pair_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"

namespace velmora::app {

ColumnPairDialog::ColumnPairDialog(QWidget* parent)
    : QDialog(parent), letters_(new QLineEdit(this)), unit_(new QComboBox(this)) {
  setObjectName("InputBox4col");
  setWindowTitle(QStringLiteral("２点間の距離"));
  letters_->setObjectName("EditColumns");
  unit_->setObjectName("ComboBoxUnit");
  // Index 0 is km and 1 is m, the unit index that choice() reports.
  unit_->addItems({QStringLiteral("km"), QStringLiteral("m")});
  unit_->setCurrentIndex(0);

  auto* form = new QFormLayout;
  form->addRow(new QLabel(QStringLiteral("緯度経度列を２組指定してください(例：AB-CD)"), this));
  form->addRow(letters_);
  form->addRow(QStringLiteral("単位"), unit_);
  auto* layout = new QVBoxLayout(this);
  layout->addLayout(form);
  layout->addWidget(OkCancelButtons(this));
  setMinimumWidth(340);
}

commands::ColumnPairChoice ColumnPairDialog::choice() const {
  // Trimmed, so an answer of spaces alone reads as empty.
  return {letters_->text().trimmed().toStdString(), unit_->currentIndex()};
}

std::optional<commands::ColumnPairChoice> AskColumnPair(ColumnPairDialog& dialog) {
  dialog.lettersEdit()->setFocus();
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  const commands::ColumnPairChoice choice = dialog.choice();
  if (choice.letters.empty()) return std::nullopt;
  return choice;
}

}  // namespace velmora::app
