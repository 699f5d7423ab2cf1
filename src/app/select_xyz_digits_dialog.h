#pragma once
// TSelectXYZKetaForm "XYZ変換": the decimals of geocentric X, Y, Z, asked by
// the geocentric XYZ command. The caller starts it from the settings and
// copies `options()` back to them on OK.

#include <QDialog>
#include <optional>

#include "coords/latlon_format_options.h"

class QSpinBox;

namespace velmora::app {

inline constexpr const char* kXyzNoteText =
    "地点ごとの楕円体高が必要なため、標高とジオイド高を求めた後に処理されます。";

class SelectXyzDigitsDialog : public QDialog {
  Q_OBJECT

 public:
  explicit SelectXyzDigitsDialog(QWidget* parent = nullptr);

  void setOptions(const XyzDigitsOptions& options);
  XyzDigitsOptions options() const;

  QSpinBox* digitsSpin() const { return digits_; }

 private:
  QSpinBox* digits_;
};

/// Starts the dialog from `settings` and shows it modally: the choice on OK
/// (the caller copies it into the settings), nothing on Cancel.
std::optional<XyzDigitsOptions> AskXyzDigitsOptions(SelectXyzDigitsDialog& dialog,
                                                    const DisplayFormatSettings& settings);

}  // namespace velmora::app
