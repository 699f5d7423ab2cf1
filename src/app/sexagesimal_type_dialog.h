#pragma once
// TSelectSexagesimalTypeForm "60進表記書式": the seconds decimals and the
// sexagesimal style, asked by "緯度経度変換(⇒60進)". Its five items are the
// sample texts of the settings window. A change of the seconds decimals is
// handed on at once (the settings take it and the samples are rebuilt with
// it), so it stays even when the dialog is cancelled; the style is copied
// back by the command on OK only.

#include <QDialog>
#include <QStringList>
#include <functional>
#include <optional>

#include "coords/latlon_format_options.h"

class QSpinBox;

namespace velmora::app {

class ConfigForm;
class RadioGroupBox;

/// Takes a new seconds-decimals value into the settings and returns the five
/// sample items (latitude, line break, longitude) the settings now give.
using SecondDigitsApplier = std::function<QStringList(int secondDigits)>;

class SexagesimalTypeDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SexagesimalTypeDialog(QWidget* parent = nullptr);

  /// Before each show: the current settings, the five sample items and where
  /// a change of the seconds decimals goes.
  void prepare(const SexagesimalTypeOptions& options, const QStringList& sampleItems,
               SecondDigitsApplier applySecondDigits);

  SexagesimalTypeOptions options() const;

  QSpinBox* secondDigitsSpin() const { return digits_; }
  RadioGroupBox* styleGroup() const { return styles_; }

 private:
  void secondDigitsChanged(int digits);

  QSpinBox* digits_;
  RadioGroupBox* styles_;
  SecondDigitsApplier apply_second_digits_;
};

/// Steps 1 and 2 of "緯度経度変換(⇒60進)": puts the first data row's pair into
/// the settings sample (running the preview), starts the dialog from the
/// settings with the settings window's five samples, and shows it modally. A
/// change of the seconds decimals goes into `config` at once and stays also
/// on Cancel. The choice on OK, nothing on Cancel; the command copies it into
/// the settings.
std::optional<SexagesimalTypeOptions> AskSexagesimalTypeOptions(SexagesimalTypeDialog& dialog,
                                                                ConfigForm& config,
                                                                const QString& sampleLatitude,
                                                                const QString& sampleLongitude);

}  // namespace velmora::app
