/*
 * Lets a converter command pick one source column. SourceColumnItems labels the grid columns from
 * the document, prepare loads them into the combo with nothing chosen, and choice turns a combo
 * position back into a 1-based grid column. The OK button's enabled state follows the combo's
 * current index, so OK stays off until a column is picked. ask chains prepare, the modal run and
 * choice, and returns an empty choice on Cancel.
 */
#include "app/select_one_column_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"

namespace velmora::app {

QStringList SourceColumnItems(const grid::TableDocument& document) {
  const grid::Grid& grid = document.grid();
  // A title is appended only when the document has a title row and the grid has a row 1 beyond the
  // letter row.
  const bool withTitle = document.titleRow() && grid.rowCount() > 1;
  QStringList items;
  // Column 0 is skipped, so combo position 0 stands for grid column 1.
  for (int col = 1; col < grid.colCount(); ++col) {
    const std::string_view letter = grid.cell(col, 0);
    QString item = QString::fromUtf8(letter.data(), static_cast<qsizetype>(letter.size()));
    if (withTitle) {
      const std::string_view title = grid.cell(col, 1);
      item += ' ' + QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size()));
    }
    items << item;
  }
  return items;
}

SelectOneColumnDialog::SelectOneColumnDialog(std::function<void()> showFormatSettings, QWidget* parent)
    : QDialog(parent), prompt_(new QLabel(this)), combo_(new QComboBox(this)) {
  setObjectName("SelectOneColForConvLatLonForm");
  prompt_->setObjectName("LabelPrompt");
  combo_->setObjectName("ComboBox1");
  combo_->setMinimumWidth(240);

  auto* buttons = OkCancelButtons(this);
  // Finds the OK button by its accept role among the buttons OkCancelButtons created.
  for (QAbstractButton* button : buttons->buttons())
    if (buttons->buttonRole(button) == QDialogButtonBox::AcceptRole) ok_ = qobject_cast<QPushButton*>(button);

  auto* layout = new QVBoxLayout(this);
  layout->addWidget(prompt_);
  layout->addWidget(combo_);
  if (showFormatSettings) {
    auto* format = new QPushButton(QStringLiteral("出力書式設定"), this);
    format->setObjectName("ButtonFormatSettings");
    format->setAutoDefault(false);
    // The callable is moved into the lambda, which keeps it for as long as the connection lasts.
    connect(format, &QPushButton::clicked, this, [show = std::move(showFormatSettings)] { show(); });
    layout->addWidget(format, 0, Qt::AlignLeft);
  }
  layout->addWidget(buttons);

  connect(combo_, &QComboBox::currentIndexChanged, this, [this](int index) { ok_->setEnabled(index >= 0); });
  ok_->setEnabled(false);
}

void SelectOneColumnDialog::prepare(const QString& subject, const QStringList& columnItems) {
  setWindowTitle(subject + QStringLiteral("カラム選択"));
  prompt_->setText(QStringLiteral("変換する") + subject + QStringLiteral("カラムを選択"));
  combo_->clear();
  combo_->addItems(columnItems);
  // Adding items to an empty combo selects the first one; index -1 clears that selection so the
  // user has to choose.
  combo_->setCurrentIndex(-1);
  ok_->setEnabled(false);
}

SourceColumnChoice SelectOneColumnDialog::choice() const {
  // For example, combo position 2 gives grid column 3, and position -1 gives 0 for no choice.
  return {combo_->currentIndex() >= 0 ? combo_->currentIndex() + 1 : 0};
}

SourceColumnChoice SelectOneColumnDialog::ask(const QString& subject, const grid::TableDocument& document) {
  prepare(subject, SourceColumnItems(document));
  if (exec() != QDialog::Accepted) return {};
  return choice();
}

}  // namespace velmora::app
