#pragma once
// TInputBox4col (`AskColumnPair`): two latitude/longitude column pairs typed
// as letters ("AB-CD") and the distance unit ("km" or "m"). Kept for the
// run, so the last answer is offered again.

#include <QDialog>
#include <optional>

#include "commands/geodesic_commands.h"

class QComboBox;
class QLineEdit;

namespace velmora::app {

class ColumnPairDialog : public QDialog {
  Q_OBJECT

 public:
  explicit ColumnPairDialog(QWidget* parent = nullptr);

  QLineEdit* lettersEdit() const { return letters_; }
  QComboBox* unitCombo() const { return unit_; }

  /// The choice; letters as typed, unit 0 km / 1 m.
  commands::ColumnPairChoice choice() const;

 private:
  QLineEdit* letters_;
  QComboBox* unit_;
};

/// Shows the dialog modally: the choice on OK with non-empty letters,
/// nothing on Cancel or an empty answer.
std::optional<commands::ColumnPairChoice> AskColumnPair(ColumnPairDialog& dialog);

}  // namespace velmora::app
