/*
 * Stacks three read-only, non-wrapping text areas with equal stretch. They show the undo records
 * as tab-separated column, row and text lines, the snapshot text when the newest undo record
 * covers the whole grid, and an append-only trace.
 */
#include "app/diagnostics_panel.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

#include "grid/edit_history.h"

namespace velmora::app {

DiagnosticsPanel::DiagnosticsPanel(QWidget* parent) : QWidget(parent) {
  auto* layout = new QVBoxLayout(this);
  // Adding the caption and the edit to the layout parents them to the panel.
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

void DiagnosticsPanel::showHistory(const grid::EditHistory& history) {
  QString records;
  // A cell record prints its column, row and text; a whole-grid record prints only a placeholder
  // in the third field.
  for (const auto& r : history.undoRecords())
    if (r.kind == grid::EditRecord::Kind::Cell)
      records += QString("%1\t%2\t%3\n").arg(r.col).arg(r.row).arg(QString::fromStdString(r.cellText));
    else
      records += "\t\t(GridString)\n";
  history_->setPlainText(records);
  const auto& undo = history.undoRecords();
  // The snapshot area is cleared unless the last undo record is a whole-grid one; an empty history
  // also clears it.
  const bool whole = !undo.empty() && undo.back().kind == grid::EditRecord::Kind::WholeGrid;
  snapshot_->setPlainText(whole ? QString::fromStdString(grid::GridToSnapshot(undo.back().grid)) : QString());
}
// Lines are appended and are never cleared here.
void DiagnosticsPanel::appendTrace(const QString& line) { trace_->appendPlainText(line); }

}  // namespace velmora::app
