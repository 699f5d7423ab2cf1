#include "app/column_pair_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"

namespace velmora::app {

ColumnPairDialog::ColumnPairDialog(QWidget* parent)
    : QDialog(parent),
      prompt_(new QLabel(QStringLiteral("列を指定してください(例：AB-CD)"), this)),
      entry_(new QLineEdit(this)),
      unit_label_(new QLabel(this)),
      units_(new QComboBox(this)) {
  setObjectName("InputBox4col");
  setWindowTitle(QStringLiteral("列指定"));
  prompt_->setObjectName("Label1");
  entry_->setObjectName("MaskEdit1");
  // Two characters, a dash, two characters; letters shown in upper case.
  entry_->setInputMask(QStringLiteral(">XX-XX;_"));
  unit_label_->setObjectName("Label2");
  units_->setObjectName("ComboBox1");

  auto* unitRow = new QHBoxLayout;
  unitRow->addWidget(unit_label_);
  unitRow->addWidget(units_);
  unitRow->addStretch();

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(entry_);
  layout->addLayout(unitRow);
  layout->addWidget(OkCancelButtons(this));
}

void ColumnPairDialog::prepare(const QString& caption, const QString& prompt, const QString& initialText,
                               const QString& unitChoices, const QString& unitLabel) {
  setWindowTitle(caption);
  prompt_->setText(prompt);
  entry_->setText(initialText);
  unit_label_->setText(unitLabel);
  units_->clear();
  units_->addItems(unitChoices.split(','));
  units_->setCurrentIndex(0);
  entry_->setFocus();
  entry_->setCursorPosition(0);
}

ColumnPairAnswer ColumnPairDialog::answer() const {
  const QString text = entry_->text();
  return {text.mid(0, 2) + text.mid(3, 2), units_->currentIndex()};
}

std::optional<ColumnPairAnswer> AskColumnPair(ColumnPairDialog& dialog, const QString& caption,
                                              const QString& prompt, const QString& initialText,
                                              const QString& unitChoices, const QString& unitLabel) {
  dialog.prepare(caption, prompt, initialText, unitChoices, unitLabel);
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.answer();
}

}  // namespace velmora::app
