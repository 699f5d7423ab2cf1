#pragma once
// The hidden diagnostics panel at the right of the grid (Shift+Ctrl+Alt+F11):
// the undo records, the snapshot text of the newest record and the trace
// lines of column moves.

#include <QWidget>

class QPlainTextEdit;

namespace velmora::app {

class DiagnosticsPanel : public QWidget {
  Q_OBJECT

 public:
  explicit DiagnosticsPanel(QWidget* parent = nullptr);
  void setHistoryText(const QString& text);
  void setSnapshotText(const QString& text);
  void appendTrace(const QString& line);

 private:
  QPlainTextEdit* history_;
  QPlainTextEdit* snapshot_;
  QPlainTextEdit* trace_;
};

}  // namespace velmora::app
