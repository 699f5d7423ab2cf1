#pragma once
// The hidden diagnostics panel at the right of the grid (Shift+Ctrl+Alt+F11):
// the undo records, the snapshot text of the newest record and the trace
// lines of column moves.

#include <QWidget>

class QPlainTextEdit;

namespace velmora::grid {
class EditHistory;
}

namespace velmora::app {

class DiagnosticsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DiagnosticsPanel(QWidget* parent = nullptr);
  /// The undo records (Col, Row, CellStr) and the snapshot text of the newest
  /// whole-grid record.
  void showHistory(const grid::EditHistory& history);
  void appendTrace(const QString& line);

 private:
  QPlainTextEdit* history_;
  QPlainTextEdit* snapshot_;
  QPlainTextEdit* trace_;
};

}  // namespace velmora::app
