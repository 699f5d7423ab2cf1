#pragma once
// TDecimalPointPositionForm "小数点位置": the decimals of decimal degrees,
// asked by "緯度経度変換(⇒10進)". The command starts it from the settings and
// copies `options()` back to them on OK.

#include <QDialog>

#include "coords/latlon_format_options.h"

class QSpinBox;

namespace velmora::app {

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

}  // namespace velmora::app
