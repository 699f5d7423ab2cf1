#pragma once
// The table family of commands in the desktop program: the comma and tab
// saves, the clipboard copies, clear, numbering, the sort dialog, the search
// window, the TKY2JGD window, the spreadsheet export, and the insertion and
// deletion keys of the grid. Each gathers what the user chose and makes one
// call into the core.

#include <QObject>
#include <functional>

#include "grid/command_context.h"
#include "grid/command_frame.h"
#include "grid/document.h"
#include "grid/edit_history.h"
#include "grid/table_edit.h"
#include "services/service_config.h"

class QWidget;

namespace velmora::app {

class ConfigForm;
class FindWindow;
class GridView;
class SortDialog;
class Tky2jgdForm;

class TableCommands : public QObject {
  Q_OBJECT

 public:
  struct Hooks {
    std::function<void(const std::string& file)> recordRecentFile;
    std::function<void()> historyChanged;  ///< the undo/redo actions need refreshing
    std::function<void()> gridReplaced;    ///< the samples need refreshing
    std::function<void()> clearStatus;     ///< the status panels emptied
    grid::CommandGate* gate = nullptr;     ///< held while the export runs
  };
  TableCommands(grid::TableDocument& document, grid::EditHistory& history, grid::CommandContext& context,
                GridView& view, ConfigForm& config, const services::ServiceHosts& hosts, QWidget* window,
                Hooks hooks);

  /// "CSVファイルに保存(カンマ区切り)" / "(タブ区切り)": the save dialog, then
  /// saveTo. True when the table was saved.
  bool saveWithDialog(char delimiter);
  /// The save itself; the saved cells count as saved for the question
  /// before another table replaces them. A failure is told with the file
  /// and the reason, and the recent-files list is then left alone.
  bool saveTo(const QString& file, char delimiter);
  void copySelection();
  void copyAll();
  void clear();
  void number();
  void showSortDialog();
  void showFindWindow();
  /// `ActionForTKY2JGD`: builds the input text and shows the window.
  void showTky2jgd();
  void mergeTky2jgd(const QString& file);
  /// "Excelに出力": the save dialog, then exportXlsx.
  void exportXlsxWithDialog();
  void exportXlsx(const QString& chosen, bool openAfterwards = true);

  /// F2: in-place cell editing on or off (off at start).
  bool cellEditing() const;
  void toggleCellEditing();

  /// The view's selection in grid cells.
  grid::CellRange selection() const;
  void insertAtSelection();
  void deleteSelection();

  SortDialog* sortDialog() const { return sort_dialog_; }
  FindWindow* findWindow() const { return find_window_; }
  Tky2jgdForm* tky2jgdForm() const { return tky2jgd_form_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  /// Where the view stands: its first visible row and column (the scroll
  /// positions) and the current cell in grid numbering (-1 when none).
  struct ViewPlace {
    int firstRow = 0;
    int firstColumn = 0;
    int currentCol = -1;
    int currentRow = -1;
  };
  ViewPlace viewPlace() const;
  /// After an insertion or deletion: the same first visible row and column,
  /// the current cell, and `selected` as a whole-column or whole-row
  /// selection (`shape`), or only the current cell when null.
  void restoreView(const ViewPlace& place, const grid::CellRange* selected, grid::SelectionShape shape);
  void changed();

  grid::TableDocument& doc_;
  grid::EditHistory& history_;
  grid::CommandContext& ctx_;
  GridView& view_;
  ConfigForm& config_;
  const services::ServiceHosts& hosts_;
  QWidget* window_;
  Hooks hooks_;
  SortDialog* sort_dialog_ = nullptr;
  FindWindow* find_window_ = nullptr;
  Tky2jgdForm* tky2jgd_form_ = nullptr;
};

}  // namespace velmora::app
