#include "app/diagnostics_panel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

namespace velmora::app {

DiagnosticsPanel::DiagnosticsPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  auto make = [&](const QString& caption, const QString& name) {
    layout->addWidget(new QLabel(caption));
    auto* edit = new QPlainTextEdit;
    edit->setObjectName(name);
    edit->setReadOnly(true);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    layout->addWidget(edit, 1);
    return edit;
  };
  history_ = make("EditHistoryT (Col, Row, CellStr)", "EditHistoryGrid");
  snapshot_ = make("GridString", "GridStringMemo");
  trace_ = make("Trace", "TraceMemo");
  setMinimumWidth(260);
}

void DiagnosticsPanel::setHistoryText(const QString& text) { history_->setPlainText(text); }
void DiagnosticsPanel::setSnapshotText(const QString& text) { snapshot_->setPlainText(text); }
void DiagnosticsPanel::appendTrace(const QString& line) { trace_->appendPlainText(line); }

}  // namespace velmora::app
