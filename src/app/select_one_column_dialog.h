#pragma once
// TSelectOneColForConvLatLonForm: the one-column dialog through which the
// code-to-coordinate commands ask for their source column
// (`AskSourceColumn`). OK is offered only once a column is chosen.

#include <QDialog>
#include <QStringList>
#include <functional>

#include "coords/latlon_format_options.h"
#include "grid/document.h"

class QComboBox;
class QLabel;
class QPushButton;

namespace velmora::app {

/// One item per grid column 1 … last: the column letter (row 0), and with a
/// title row a blank and the title (row 1).
QStringList SourceColumnItems(const grid::TableDocument& document);

class SelectOneColumnDialog : public QDialog {
  Q_OBJECT

 public:
  /// `showFormatSettings` runs for "出力書式設定" (the settings window,
  /// modally); without it the button is hidden.
  explicit SelectOneColumnDialog(std::function<void()> showFormatSettings = {}, QWidget* parent = nullptr);

  /// Sets caption and prompt for `subject` ("地域メッシュコード",
  /// "MGRS(UTM)", "NAC Address", "MapCode") and lists the columns with no
  /// item chosen. `AskSourceColumn` runs this, then the dialog modally.
  void prepare(const QString& subject, const QStringList& columnItems);

  /// The chosen column (1-based grid column), 0 while none is chosen.
  SourceColumnChoice choice() const;

  /// `AskSourceColumn(subject)`: the chosen column on OK; `chosen()` is
  /// false on Cancel.
  SourceColumnChoice ask(const QString& subject, const grid::TableDocument& document);

  QComboBox* columnBox() const { return combo_; }
  QPushButton* okButton() const { return ok_; }

 private:
  QLabel* prompt_;
  QComboBox* combo_;
  QPushButton* ok_;
};

}  // namespace velmora::app
