#pragma once
// TSelectXYZtoLatLonHForm "地心直交座標→緯度、経度、楕円体高": the columns
// holding geocentric X, Y and Z. The lists are refilled with the grid's
// column letters at every showing and keep their previous selections;
// choosing X selects the next two columns for Y and Z. "出力書式設定"
// opens the settings window; "実行" accepts.

#include <QDialog>
#include <optional>

#include "commands/datum_commands.h"

class QComboBox;

namespace velmora::app {

class XyzColumnsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit XyzColumnsDialog(QWidget* parent = nullptr);

  /// Fills the lists with the letters of grid columns 1 … last, keeping the
  /// previous selections where they still exist.
  void setColumns(const QStringList& letters);
  /// The chosen grid columns (item index + 1).
  commands::XyzColumns columns() const;

  QComboBox* xCombo() const { return x_; }
  QComboBox* yCombo() const { return y_; }
  QComboBox* zCombo() const { return z_; }

 Q_SIGNALS:
  void settingsRequested();

 private:
  void xChosen(int index);

  QComboBox* x_;
  QComboBox* y_;
  QComboBox* z_;
};

/// Shows the dialog modally over the grid's column letters: the columns on
/// "実行", nothing otherwise.
std::optional<commands::XyzColumns> AskXyzColumns(XyzColumnsDialog& dialog, const QStringList& letters);

}  // namespace velmora::app
