#pragma once
// TDecimalPointPositionForm "小数点位置": the decimals of decimal degrees,
// asked by "緯度経度変換(⇒10進)". The command starts it from the settings and
// copies `options()` back to them on OK.

#include <QDialog>
#include <optional>

#include "coords/latlon_format_options.h"

class QSpinBox;

namespace velmora::app {

class ConfigForm;

class DecimalPointDialog : public QDialog {
  Q_OBJECT

 public:
  explicit DecimalPointDialog(QWidget* parent = nullptr);

  void setOptions(const DecimalPointPositionOptions& options);
  DecimalPointPositionOptions options() const;

  QSpinBox* digitsSpin() const { return digits_; }

 private:
  QSpinBox* digits_;
};

/// Steps 2 and 3 of "緯度経度変換(⇒10進)": puts the first data row's pair into
/// the settings sample (running the preview), starts the dialog from the
/// settings and shows it modally. The choice on OK, nothing on Cancel; the
/// command copies it into the settings.
std::optional<DecimalPointPositionOptions> AskDecimalPointOptions(DecimalPointDialog& dialog,
                                                                  ConfigForm& config,
                                                                  const QString& sampleLatitude,
                                                                  const QString& sampleLongitude);

}  // namespace velmora::app
