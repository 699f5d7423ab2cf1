/*
 * Asks for the seconds decimals and one of five sexagesimal styles, whose captions are sample
 * texts supplied by the caller. prepare loads the current values and stores an applier. After
 * that, each change in the spin box calls the applier, which writes the digits into the settings
 * and returns new captions, so the samples always show the current digits.
 * AskSexagesimalTypeOptions connects this to a ConfigForm and returns the options only on OK.
 */
#include "app/sexagesimal_type_dialog.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>
#include <algorithm>

#include "app/config_form.h"
#include "app/dialog_buttons.h"
#include "app/radio_group_box.h"

namespace velmora::app {

SexagesimalTypeDialog::SexagesimalTypeDialog(QWidget* parent)
    : QDialog(parent),
      digits_(new QSpinBox(this)),
      styles_(new RadioGroupBox(QStringLiteral("緯度経度60進書式"), {"0", "1", "2", "3", "4"}, this)) {
  setObjectName("SelectSexagesimalTypeForm");
  setWindowTitle(QStringLiteral("60進表記書式"));
  digits_->setObjectName("SpinEditHexadecimalLatLon");
  digits_->setRange(0, DisplayFormatRanges::kSecondDigitsMax);
  digits_->setValue(SexagesimalTypeOptions{}.secondDigits);
  styles_->setObjectName("RadioGroup60Style");
  styles_->setItemIndex(0);

  auto* row = new QHBoxLayout;
  row->addWidget(new QLabel(QStringLiteral("秒の小数点以下桁数"), this));
  row->addWidget(digits_);
  row->addStretch();

  auto* buttons = OkCancelButtons(this);

  auto* layout = new QVBoxLayout(this);
  layout->addLayout(row);
  layout->addWidget(styles_);
  layout->addWidget(buttons);

  connect(digits_, &QSpinBox::valueChanged, this, &SexagesimalTypeDialog::secondDigitsChanged);
}

void SexagesimalTypeDialog::prepare(const SexagesimalTypeOptions& options, const QStringList& sampleItems,
                                    SecondDigitsApplier applySecondDigits) {
  apply_second_digits_ = std::move(applySecondDigits);
  {
    // Signals are blocked so that loading the stored digits does not call the applier just set,
    // which would write the settings and rebuild the samples before the user has changed anything.
    const QSignalBlocker block(digits_);
    digits_->setValue(options.secondDigits);
  }
  styles_->setItemTexts(sampleItems);
  styles_->setItemIndex(IndexOf(options.sexagesimalStyle));
}

SexagesimalTypeOptions SexagesimalTypeDialog::options() const {
  // Reads both controls at the moment of the call, so it reflects the dialog's state when it
  // closed.
  return {digits_->value(), SexagesimalStyleFromIndex(styles_->itemIndex())};
}

void SexagesimalTypeDialog::secondDigitsChanged(int digits) {
  if (apply_second_digits_) styles_->setItemTexts(apply_second_digits_(digits));
}

std::optional<SexagesimalTypeOptions> AskSexagesimalTypeOptions(SexagesimalTypeDialog& dialog,
                                                                ConfigForm& config,
                                                                const QString& sampleLatitude,
                                                                const QString& sampleLongitude) {
  // The sample is set first so that the sexagesimal items read just below already show this data
  // row's pair.
  config.setSample(sampleLatitude, sampleLongitude);
  dialog.prepare(SexagesimalTypeOptions::FromSettings(config.displayFormat()), config.sexagesimalItems(),
                 [&config](int digits) {
                   config.setSecondDigits(digits);
                   return config.sexagesimalItems();
                 });
  if (dialog.exec() != QDialog::Accepted) return std::nullopt;
  return dialog.options();
}

}  // namespace velmora::app
