#pragma once
// TInputBox4col "列指定": two latitude/longitude column pairs written as
// "AB-CD" and a unit, asked by the distance and difference commands
// (`AskColumnPair`). Created on first use and kept, so the last entry stays.

#include <QDialog>
#include <QString>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

namespace velmora::app {

struct ColumnPairAnswer {
  QString letters;  ///< the four letters, the dash left out ("ABCD")
  int unitIndex = 0;
};

class ColumnPairDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ColumnPairDialog(QWidget* parent = nullptr);

  /// Caption, prompt, entry text, the comma-separated unit choices (the first
  /// selected) and the unit label.
  void prepare(const QString& caption, const QString& prompt, const QString& initialText,
               const QString& unitChoices, const QString& unitLabel);
  /// Characters 1-2 and 4-5 of the entry, and the unit.
  ColumnPairAnswer answer() const;

  QLineEdit* entry() const { return entry_; }
  QComboBox* unitBox() const { return units_; }

 private:
  QLabel* prompt_;
  QLineEdit* entry_;
  QLabel* unit_label_;
  QComboBox* units_;
};

/// `AskColumnPair`: prepares the dialog and shows it modally; nothing on Cancel.
std::optional<ColumnPairAnswer> AskColumnPair(ColumnPairDialog& dialog, const QString& caption,
                                              const QString& prompt, const QString& initialText,
                                              const QString& unitChoices, const QString& unitLabel);

}  // namespace velmora::app
