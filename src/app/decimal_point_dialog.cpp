/*
 * Builds the dialog with one spin box for the decimals of decimal degrees, plus the helper that
 * seeds it from the settings window and runs it modally. Options flow from ConfigForm's display
 * format into the dialog, and come back out as the return value only on OK.
 */
#include "app/decimal_point_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "app/config_form.h"
#include "app/dialog_buttons.h"

namespace velmora::app {

DecimalPointDialog::DecimalPointDialog(QWidget* parent) : QDialog(parent), digits_(new QSpinBox(this)) {
  setObjectName("DecimalPointPositionForm");
  setWindowTitle(QStringLiteral("小数点位置"));
  digits_->setObjectName("SpinEditDecimalLatLon");
  digits_->setRange(0, DisplayFormatRanges::kDecimalDigitsMax);
  // Starts from the default options' digit count until setOptions is called.
  digits_->setValue(DecimalPointPositionOptions{}.decimalDigits);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("緯度経度10進表記の小数点以下桁数"), this));
  row->addWidget(digits_);

  auto* buttons = OkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(buttons);
}

void DecimalPointDialog::setOptions(const DecimalPointPositionOptions& options) {
  digits_->setValue(options.decimalDigits);
}

// The options carry only the digit count.
DecimalPointPositionOptions DecimalPointDialog::options() const { return {digits_->value()}; }

std::optional<DecimalPointPositionOptions> AskDecimalPointOptions(DecimalPointDialog& dialog,
                                                                  ConfigForm& config,
                                                                  const QString& sampleLatitude,
                                                                  const QString& sampleLongitude) {
  // The sample is set before the dialog opens, so the settings window already shows the data row's
  // pair.
  config.setSample(sampleLatitude, sampleLongitude);
  // The dialog is reseeded from the settings on every call, so digits typed before a Cancel never
  // carry over.
  dialog.setOptions(DecimalPointPositionOptions::FromSettings(config.displayFormat()));
  // Any result other than Accepted, such as Cancel or closing the window, gives nullopt.
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.options();
}

}  // namespace velmora::app
