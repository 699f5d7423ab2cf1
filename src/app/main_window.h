#pragma once
// TMainForm: the main window. It lays out the menu tree, the upper panel,
// the title-row strip, the grid, the progress bar and the status bar, and
// wires the actions to the core; the work itself happens in the core.

#include <QMainWindow>
#include <memory>

#include "app/menu_tree.h"
#include "commands/geocode_commands.h"
#include "common/folders.h"
#include "common/recent_files.h"
#include "common/settings.h"
#include "grid/command_frame.h"
#include "grid/document.h"
#include "grid/edit_history.h"
#include "grid/import.h"
#include "services/program_services.h"
#include "store/store_result.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QSplitter;

namespace velmora::app {

class ConfigForm;
class ColumnCommandRunner;
class DatabaseCommands;
class DuplicateListWindow;
class ReplacementListWindow;
class DiagnosticsPanel;
class FileMenus;
class GridModel;
class GridView;
class ImportController;
class MapCommands;
class PhotoImport;
class UpdateCommands;
class TableCommands;
class QtCommandContext;
class UpperPanel;

/// The state of one run of the program that the main window works on.
struct AppSession {
  AppSession(Folders folders);
  Folders folders;
  grid::TableDocument document;
  grid::EditHistory history{document};
  grid::CommandGate gate;
  SettingsFile settingsFile;
  Settings settings;  ///< loaded at start, written at shutdown
  RecentFiles recent;
  /// The program folder's "Services.ini" (read at once) and, once
  /// MainWindow::openDatabase has started it, the working database with
  /// the lookup and the parameter grid over it.
  services::ProgramServices services;
};

class MainWindow : public QMainWindow, private grid::DocumentListener {
  Q_OBJECT

 public:
  explicit MainWindow(AppSession& session, QWidget* parent = nullptr);
  /// Writes the settings and the recent-files list (unless "初期化して終了" ran).
  ~MainWindow() override;

  /// Starts the data module: the database file copied into memory. On
  /// failure the user is told and the program must end (false).
  bool openDatabase();

  /// Runs a user command unless another one is running: an exception ends
  /// it where it was, and a close asked for meanwhile happens afterwards.
  /// While it runs, other input to the windows is dropped
  /// (CommandInputGuard).
  void runCommand(const std::function<void()>& command);

  /// Before the table is replaced or the window closes: with unsaved changes
  /// asks "変更を保存しますか" ("保存する" runs the comma save's dialog,
  /// "保存しない" goes on, "キャンセル" stops). True when the table may go.
  bool mayDiscardTable();

  /// For tests and the start sequence.
  const MenuActions& actions() const { return actions_; }
  GridView* gridView() const { return view_; }
  UpperPanel* upperPanel() const { return upper_; }
  ImportController* importController() const { return import_; }
  PhotoImport* photoImport() const { return photo_import_; }
  UpdateCommands* updateCommands() const { return update_commands_; }
  grid::TableImporter& importer() { return *importer_; }
  QLabel* statusPanel(int i) const { return status_[i]; }
  ConfigForm* configForm() const { return config_form_; }
  bool initialising() const { return initialising_; }

  ColumnCommandRunner* columnCommands() const { return column_commands_; }
  /// The duplicate list, created at start (hidden until asked for).
  DuplicateListWindow* duplicateList() const { return duplicate_list_; }
  /// The replacement list, once "地名の読替えList" has run.
  ReplacementListWindow* replacementList() const { return replacement_list_; }
  TableCommands* tableCommands() const { return table_commands_; }
  MapCommands* mapCommands() const { return map_commands_; }
  /// What the window's commands run with: its document, history, gate and
  /// its Qt context.
  grid::CommandEnvironment commandEnvironment();

 protected:
  void showEvent(QShowEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildUi();
  void wireActions();
  void wireColumnCommands();
  void wireWebServiceTools();
  void wireMaps();
  void selectGridRow(int row);
  /// An action for a command without a menu item, disabled until wired.
  void addHiddenAction(const QString& name);
  void wireDesignations();
  void applyStoredSettings();
  void storeSettings();
  // The status bar's team history panel and the user told of its problems.
  void showTeamHistory();
  void chooseColour(ColourValue& colour);
  void afterImport(const grid::ImportOutcome& outcome);
  void applyWebServiceLimit();
  void initializeAndExit();
  void toggleDiagnostics();
  void changeFontSize(int step);

  // Document changes.
  void titleRowChanged() override;
  void designationsChanged() override;
  void sourceChanged() override;
  void tableLoaded() override;
  void columnWidthsChanged() override;
  void columnLettersChanged() override;
  void refreshHistoryActions();
  void undo();
  void redo();
  void refreshSamples();
  void refreshColumnLists();
  /// The replacement list of the working database (none before it has
  /// started), or why it cannot be read.
  store::StoreResult<std::vector<commands::Replacement>> replacements();
  /// Empties the database's file-usage table; a refusal is told.
  void clearUsedFileList();

  AppSession& session_;
  MenuActions actions_;
  UpperPanel* upper_ = nullptr;
  QCheckBox* title_check_ = nullptr;
  QLabel* file_label_ = nullptr;
  QSplitter* splitter_ = nullptr;
  GridView* view_ = nullptr;
  GridModel* model_ = nullptr;
  DiagnosticsPanel* diagnostics_ = nullptr;
  QProgressBar* progress_ = nullptr;
  QLabel* status_[3] = {};
  QLabel* team_status_ = nullptr;  // whether the team history server is in use
  std::unique_ptr<QtCommandContext> context_;
  DuplicateListWindow* duplicate_list_ = nullptr;
  ReplacementListWindow* replacement_list_ = nullptr;
  std::unique_ptr<grid::TableImporter> importer_;
  ImportController* import_ = nullptr;
  PhotoImport* photo_import_ = nullptr;        ///< the photo folder commands
  UpdateCommands* update_commands_ = nullptr;  ///< the program's own update
  FileMenus* file_menus_ = nullptr;
  ConfigForm* config_form_ = nullptr;  ///< the live display settings of the run
  ColumnCommandRunner* column_commands_ = nullptr;
  TableCommands* table_commands_ = nullptr;
  MapCommands* map_commands_ = nullptr;
  DatabaseCommands* database_commands_ = nullptr;  ///< once the database has started
  bool initialising_ = false;
  bool shown_once_ = false;
  bool close_after_command_ = false;
  bool guarding_input_ = false;  ///< a command's input guard is in place
  bool updating_controls_ = false;
};

}  // namespace velmora::app
