/*
 * Carries out the table commands of the main window. Each method reads the view's selection or
 * asks for a file, calls one core routine on doc_ and history_, and then calls changed() so the
 * undo actions and samples refresh. The sort, find and TKY2JGD windows are created on first use
 * with window_ as parent and are reused afterwards. An event filter on the view handles F2,
 * Ctrl+C, and Ctrl+Insert or Ctrl+Delete (and Ctrl with keypad plus or minus). Insertion and
 * deletion record the scroll position and current cell with viewPlace, edit the grid, and then put
 * the view back with restoreView.
 */
#include "app/table_commands.h"

#include <QApplication>
#include <QClipboard>
#include <QFileDialog>
#include <QKeyEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <algorithm>
#include <climits>
#include <optional>

#include "app/config_form.h"
#include "app/find_window.h"
#include "app/grid_model.h"
#include "app/grid_view.h"
#include "app/message_box.h"
#include "app/sort_dialog.h"
#include "app/tky2jgd_form.h"
#include "app/window_placement.h"
#include "common/shell_open.h"
#include "grid/table_save.h"
#include "grid/text_file.h"
#include "tools/tky2jgd_files.h"
#include "tools/xlsx_export.h"

namespace velmora::app {

TableCommands::TableCommands(grid::TableDocument& document, grid::EditHistory& history,
                             grid::CommandContext& context, GridView& view, ConfigForm& config,
                             const services::ServiceHosts& hosts, QWidget* window, Hooks hooks)
    : QObject(window),
      doc_(document),
      history_(history),
      ctx_(context),
      view_(view),
      config_(config),
      hosts_(hosts),
      window_(window),
      hooks_(std::move(hooks)) {
  // In-place editing starts switched off; F2 switches it on and off.
  view_.setEditTriggers(QAbstractItemView::NoEditTriggers);
  // The filter sees the view's key events first, so any key it handles never reaches the view.
  view_.installEventFilter(this);
}

bool TableCommands::cellEditing() const { return view_.editTriggers() != QAbstractItemView::NoEditTriggers; }

void TableCommands::toggleCellEditing() {
  // Any editing state other than none switches to none, and none switches to double click, click
  // on a selected cell or any key.
  view_.setEditTriggers(cellEditing()
                            ? QAbstractItemView::NoEditTriggers
                            : QAbstractItemView::DoubleClicked | QAbstractItemView::SelectedClicked |
                                  QAbstractItemView::AnyKeyPressed);
}

// The history hook runs before the grid hook, and a hook that is not set is skipped.
void TableCommands::changed() {
  if (hooks_.historyChanged) hooks_.historyChanged();
  if (hooks_.gridReplaced) hooks_.gridReplaced();
}

bool TableCommands::saveWithDialog(char delimiter) {
  QFileDialog dialog(window_, QString(), QString(), "CSVファイル (*.csv);;すべてのファイル (*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  dialog.setDefaultSuffix("csv");
  // A cancelled dialog, or one with no file, returns false and writes nothing.
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return false;
  return saveTo(dialog.selectedFiles().front(), delimiter);
}

bool TableCommands::saveTo(const QString& file, char delimiter) {
  try {
    // The delimiter is passed through unchanged, for example ',' for the comma save and '\t' for
    // the tab save.
    grid::SaveTableFile(doc_.grid(), file.toStdString(), delimiter);
  } catch (const std::exception& e) {
    ShowMessage(window_, grid::MessageKind::Error,
                "ファイルを保存できません: " + file + "\n" + QString::fromUtf8(e.what()),
                grid::MessageButtons::Ok);
    return false;
  }
  // This line is reached only when the save threw nothing.
  doc_.markSaved();
  if (hooks_.recordRecentFile) hooks_.recordRecentFile(file.toStdString());
  return true;
}

void TableCommands::copySelection() {
  // The copied cells are the bounding box that selection() computes.
  const std::string text = grid::SelectionClipboardText(doc_.grid(), selection());
  QApplication::clipboard()->setText(QString::fromStdString(text));
}

void TableCommands::copyAll() {
  QApplication::clipboard()->setText(QString::fromStdString(grid::WholeTableClipboardText(doc_.grid())));
}

void TableCommands::clear() {
  grid::ClearTable(doc_, history_);
  // After clearing, row 0 gets its column letters written again.
  doc_.writeColumnLetters();
  // No file is shown any more: its name and encoding go with it.
  doc_.setEncodingName({});
  doc_.setSourceLabel({}, false);
  if (hooks_.clearStatus) hooks_.clearStatus();
  changed();
}

void TableCommands::number() {
  grid::InsertSerialNumbers(doc_, history_, ctx_);
  changed();
}

void TableCommands::showSortDialog() {
  // Once created, the dialog is kept. prepare runs before every showing so the undo picture and
  // the column names are current.
  if (sort_dialog_ == nullptr) sort_dialog_ = new SortDialog(doc_, history_, window_);
  sort_dialog_->prepare();
  sort_dialog_->exec();
  // The hooks run after every closing, because sorts or undos made inside the dialog may have
  // changed the grid.
  changed();
}

void TableCommands::showFindWindow() {
  if (find_window_ == nullptr) {
    find_window_ = new FindWindow(doc_.grid(), window_);
    connect(find_window_, &FindWindow::cellChosen, this, [this](int col, int row) {
      auto* model = qobject_cast<GridModel*>(view_.model());
      if (model == nullptr) return;
      // The title row stands in the column header: a hit there selects the
      // title cell in the header.
      if (model->modelRow(row) < 0) {
        view_.selectTitleCell(col);
        return;
      }
      // Model columns are one less than grid columns, so grid column 3 is model column 2.
      const QModelIndex index = model->index(model->modelRow(row), col - 1);
      if (!index.isValid()) return;
      view_.setCurrentIndex(index);
    });
  }
  // The window is placed next to the main window at each showing.
  PlaceToolWindow(*find_window_, *window_);
  find_window_->show();
  find_window_->raise();
}

void TableCommands::showTky2jgd() {
  const auto input = tools::BuildTky2jgdInput(doc_, config_.displayFormat(), ctx_);
  // When no input can be built, nothing is shown.
  if (!input) return;
  if (tky2jgd_form_ == nullptr) {
    Tky2jgdForm::Hooks hooks;
    // Rebuilding runs this method again, which resets the text from the current grid.
    hooks.rebuild = [this] { showTky2jgd(); };
    hooks.openWeb = [this] {
      const ShellOpenResult opened = ShellOpen(hosts_.gsiSurveyCalc + std::string(tools::kWebTky2jgdPath));
      if (!opened.started)
        ShowMessage(window_, grid::MessageKind::Warning, QString::fromStdString(opened.refusal),
                    grid::MessageButtons::Ok);
    };
    hooks.merge = [this](const QString& file) { mergeTky2jgd(file); };
    tky2jgd_form_ = new Tky2jgdForm(std::move(hooks), window_);
  }
  // The text area gets plain line feeds; Tky2jgdForm::saveTo turns them back into CRLF when it
  // writes.
  tky2jgd_form_->setText(QString::fromStdString(input->text).replace("\r\n", "\n"));
  PlaceToolWindow(*tky2jgd_form_, *window_);
  tky2jgd_form_->show();
  tky2jgd_form_->raise();
}

void TableCommands::mergeTky2jgd(const QString& file) {
  std::string text;
  try {
    text = tools::ReadTky2jgdResultFile(file.toStdString());
  } catch (const std::exception&) {
    return;  // an unreadable file ends the merge without a message
  }
  // The result text is merged through the edit history, and then the hooks refresh the view.
  tools::MergeTky2jgdResult(doc_, history_, text, config_.displayFormat(), ctx_);
  changed();
}

void TableCommands::exportXlsxWithDialog() {
  const grid::Grid& g = doc_.grid();
  // A grid with no column or no row beyond index 0 has nothing to export, and no dialog appears.
  if (g.colCount() <= 1 || g.rowCount() <= 1) return;
  QFileDialog dialog(window_, QString(), QString(), "エクセル (*.xls*)");
  dialog.setAcceptMode(QFileDialog::AcceptSave);
  // The dialog does not ask about an existing file, so the export call alone decides what happens
  // to it.
  dialog.setOption(QFileDialog::DontConfirmOverwrite);
  if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return;
  exportXlsx(dialog.selectedFiles().front());
}

void TableCommands::exportXlsx(const QString& chosen, bool openAfterwards) {
  // The export lets input run between its rows: other commands wait.
  std::optional<grid::CommandGate::Hold> hold;
  // The gate hold, when there is one, ends when `hold` goes out of scope at either return.
  if (hooks_.gate != nullptr) hold.emplace(*hooks_.gate);
  QApplication::setOverrideCursor(Qt::WaitCursor);
  tools::XlsxExportResult result;
  try {
    result = tools::ExportTableToXlsx(doc_, chosen.toStdString(), ctx_);
  } catch (const std::exception& e) {
    // The cursor is restored before the error box so the box is not shown under the hourglass.
    QApplication::restoreOverrideCursor();
    ShowMessage(window_, grid::MessageKind::Error, QString::fromUtf8(e.what()), grid::MessageButtons::Ok);
    return;
  }
  QApplication::restoreOverrideCursor();
  // The file is opened only when the export reports that it wrote one and the caller asked for it.
  if (result.outcome == tools::XlsxExportResult::Outcome::Written && openAfterwards) ShellOpen(result.file);
}

grid::CellRange TableCommands::selection() const {
  auto* model = qobject_cast<GridModel*>(view_.model());
  const QItemSelectionModel* selected = view_.selectionModel();
  if (model == nullptr || selected == nullptr) return {};
  // The bounding box of the selected ranges (a whole column of a million
  // rows is one range, never a million indexes).
  const QItemSelection ranges = selected->selection();
  // With no selected ranges, the current cell alone gives a one-cell range; with no current cell
  // either, the range is empty.
  if (ranges.isEmpty()) {
    const QModelIndex current = view_.currentIndex();
    if (!current.isValid()) return {};
    const int col = model->gridColumn(current.column());
    const int row = model->gridRow(current.row());
    return {col, row, col, row};
  }
  // The extreme starting values let the first range set all four edges.
  int left = INT_MAX, top = INT_MAX, right = -1, bottom = -1;
  for (const QItemSelectionRange& r : ranges) {
    left = std::min(left, r.left());
    right = std::max(right, r.right());
    top = std::min(top, r.top());
    bottom = std::max(bottom, r.bottom());
  }
  grid::CellRange range{model->gridColumn(left), model->gridRow(top), model->gridColumn(right),
                        model->gridRow(bottom)};
  // When the box spans every model column and each of its rows is fully selected, the range is
  // marked as whole rows by setting left to 0. For example, rows 4 to 6 picked by their headers
  // give left 0.
  bool wholeRows = left == 0 && right == model->columnCount() - 1;
  // The loop stops at the first row that is not fully selected.
  for (int r = top; r <= bottom && wholeRows; ++r) wholeRows = selected->isRowSelected(r, QModelIndex());
  if (wholeRows) range.left = 0;
  return range;
}

TableCommands::ViewPlace TableCommands::viewPlace() const {
  ViewPlace place;
  place.firstRow = view_.verticalScrollBar()->value();
  place.firstColumn = view_.horizontalScrollBar()->value();
  const QModelIndex current = view_.currentIndex();
  auto* model = qobject_cast<GridModel*>(view_.model());
  if (current.isValid() && model != nullptr) {
    place.currentCol = model->gridColumn(current.column());
    place.currentRow = model->gridRow(current.row());
  }
  return place;
}

void TableCommands::restoreView(const ViewPlace& place, const grid::CellRange* selected,
                                grid::SelectionShape shape) {
  auto* model = qobject_cast<GridModel*>(view_.model());
  QItemSelectionModel* selection = view_.selectionModel();
  if (model == nullptr || selection == nullptr) return;
  // Selecting here is no cell edit: the edit history is not fed, and its
  // remembered cell stays forgotten.
  const QSignalBlocker quiet(&view_);
  // The layout runs first so the scroll bars have the changed table's ranges; setting values
  // against the old ranges could clamp them.
  view_.doItemsLayout();  // the scroll ranges of the changed table
  view_.verticalScrollBar()->setValue(place.firstRow);
  view_.horizontalScrollBar()->setValue(place.firstColumn);
  // When no model cell matches the saved place, the index is invalid and no current cell is set.
  const QModelIndex current = model->index(model->modelRow(place.currentRow), place.currentCol - 1);
  if (selected == nullptr) {
    // The current cell alone is selected, as after a click on it.
    if (current.isValid()) selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
  } else {
    // NoUpdate moves the current cell without touching the selection, which is replaced below.
    if (current.isValid()) selection->setCurrentIndex(current, QItemSelectionModel::NoUpdate);
    QItemSelection cells;
    if (shape == grid::SelectionShape::WholeColumns) {
      // Whole columns run from model row 0 to the last row, over grid columns left to right less
      // one.
      cells.select(model->index(0, selected->left - 1),
                   model->index(model->rowCount() - 1, selected->right - 1));
      selection->select(cells, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Columns);
    } else {
      // Whole rows run over every model column, from the model rows of top to bottom.
      cells.select(model->index(model->modelRow(selected->top), 0),
                   model->index(model->modelRow(selected->bottom), model->columnCount() - 1));
      selection->select(cells, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
  }
  history_.forgetRememberedCell();
}

void TableCommands::insertAtSelection() {
  const grid::CellRange range = selection();
  const grid::SelectionShape shape = grid::ShapeOfSelection(doc_, range);
  ViewPlace place = viewPlace();
  // Any result other than Done leaves the view as it is.
  if (grid::InsertAtSelection(doc_, history_, range) != grid::KeyEditResult::Done) return;
  // The selection and the current cell move with their columns (or rows):
  // each edge at or after the insertion moves one on.
  grid::CellRange moved = range;
  // Here is a worked trace: columns 3 to 5 give at = 5, so left stays 3 and right becomes 6, and a
  // current column of 5 becomes 6.
  if (shape == grid::SelectionShape::WholeColumns) {
    const int at = range.right;
    if (moved.left >= at) ++moved.left;
    ++moved.right;
    if (place.currentCol >= at) ++place.currentCol;
  } else {
    // Rows 4 to 6 give at = 4, so the range becomes 5 to 7, and a current row of 4 becomes 5.
    const int at = range.top;
    ++moved.top;
    ++moved.bottom;
    if (place.currentRow >= at) ++place.currentRow;
  }
  restoreView(place, &moved, shape);
  changed();
}

void TableCommands::deleteSelection() {
  const grid::CellRange range = selection();
  const grid::SelectionShape shape = grid::ShapeOfSelection(doc_, range);
  // Only whole rows or whole columns are deleted; any other selection does nothing.
  if (shape == grid::SelectionShape::Other) return;
  // The top visible row is the same before and after. Nothing is painted
  // in between: the deletion and the restoring run without the event loop.
  ViewPlace place = viewPlace();
  if (grid::DeleteSelection(doc_, history_, range, ctx_) != grid::KeyEditResult::Done) return;
  if (shape == grid::SelectionShape::WholeRows) {
    // Column 1 of the row above becomes current (the first data row when
    // the rows above are fixed).
    place.currentCol = 1;
    // Deleting from row 10 makes row 9 current; if the first data row is 2 and the deletion starts
    // there, row 2 stays current.
    place.currentRow = std::max(range.top - 1, doc_.firstDataRow());
  } else {
    // The column now standing where the first deleted one stood.
    place.currentCol = std::min(range.left, doc_.grid().colCount() - 1);
  }
  // A null selection leaves only the current cell selected.
  restoreView(place, nullptr, shape);
  changed();
}

bool TableCommands::eventFilter(QObject* watched, QEvent* event) {
  if (watched != &view_) return false;
  // Toggling on a release that is not auto-repeat means holding F2 down switches editing once.
  if (event->type() == QEvent::KeyRelease && static_cast<QKeyEvent*>(event)->key() == Qt::Key_F2 &&
      !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
    toggleCellEditing();
    return true;
  }
  if (event->type() != QEvent::KeyPress) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() == Qt::Key_F2) return true;  // the release switches editing
  // Keys without Ctrl pass on to the view untouched.
  if (!(key->modifiers() & Qt::ControlModifier)) return false;
  // The keypad flag separates keypad plus and minus from the main keyboard's keys.
  const bool keypad = key->modifiers() & Qt::KeypadModifier;
  if (key->key() == Qt::Key_C) {
    copySelection();
    return true;
  }
  if (key->key() == Qt::Key_Insert || (keypad && key->key() == Qt::Key_Plus)) {
    insertAtSelection();
    return true;
  }
  if (key->key() == Qt::Key_Delete || (keypad && key->key() == Qt::Key_Minus)) {
    deleteSelection();
    return true;
  }
  return false;
}

}  // namespace velmora::app
