/*
 * Asks for the number of decimals of geocentric X, Y and Z with a spin box limited to 0 through
 * DisplayFormatRanges::kXyzDigitsMax. AskXyzDigitsOptions loads the spin box from the settings,
 * runs the dialog modally and returns the value only on OK; writing the value into the settings is
 * left to the caller.
 */
#include "app/select_xyz_digits_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/dialog_buttons.h"

namespace velmora::app {

SelectXyzDigitsDialog::SelectXyzDigitsDialog(QWidget* parent) : QDialog(parent), digits_(new QSpinBox(this)) {
  setObjectName("SelectXYZKetaForm");
  setWindowTitle(QStringLiteral("XYZ変換"));
  digits_->setObjectName("SpinEditXYZ");
  digits_->setRange(0, DisplayFormatRanges::kXyzDigitsMax);
  // Until setOptions runs, the spin box shows the default of a value-initialised XyzDigitsOptions.
  digits_->setValue(XyzDigitsOptions{}.xyzDigits);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("小数点以下の桁"), this));
  row->addWidget(digits_);
  row->addStretch();

  auto* note = new QLabel(QString::fromUtf8(kXyzNoteText), this);
  note->setObjectName("LabelNote");
  note->setWordWrap(true);

  auto* buttons = OkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(note);
  layout->addWidget(buttons);
  setMinimumWidth(360);
}

void SelectXyzDigitsDialog::setOptions(const XyzDigitsOptions& options) {
  digits_->setValue(options.xyzDigits);
}

// QSpinBox clamps its value to the range set above, so the value packed here is always between 0
// and kXyzDigitsMax.
XyzDigitsOptions SelectXyzDigitsDialog::options() const { return {digits_->value()}; }

std::optional<XyzDigitsOptions> AskXyzDigitsOptions(SelectXyzDigitsDialog& dialog,
                                                    const DisplayFormatSettings& settings) {
  dialog.setOptions(XyzDigitsOptions::FromSettings(settings));
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.options();
}

}  // namespace velmora::app
