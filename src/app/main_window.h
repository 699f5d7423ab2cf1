#pragma once
// TMainForm: the main window. It lays out the menu tree, the upper panel,
// the title-row strip, the grid, the progress bar and the status bar, and
// wires the actions to the core; the work itself happens in the core.

#include <QMainWindow>
#include <memory>

#include "app/menu_tree.h"
#include "common/folders.h"
#include "grid/document.h"
#include "grid/import.h"

class QCheckBox;
class QLabel;
class QProgressBar;
class QSplitter;

namespace velmora::app {

class DiagnosticsPanel;
class GridModel;
class GridView;
class ImportController;
class QtCommandContext;
class UpperPanel;

/// The state of one run of the program that the main window works on.
struct AppSession {
  Folders folders;
  grid::TableDocument document;
};

class MainWindow : public QMainWindow, private grid::DocumentListener {
  Q_OBJECT

 public:
  explicit MainWindow(AppSession& session, QWidget* parent = nullptr);
  ~MainWindow() override;

  /// For tests and the start sequence.
  const MenuActions& actions() const { return actions_; }
  GridView* gridView() const { return view_; }
  UpperPanel* upperPanel() const { return upper_; }
  ImportController* importController() const { return import_; }
  grid::TableImporter& importer() { return *importer_; }
  QLabel* statusPanel(int i) const { return status_[i]; }
  bool initialising() const { return initialising_; }

  /// The 15 web-service commands switched by the row limit.
  static const QStringList& WebServiceCommandNames();

 protected:
  void closeEvent(QCloseEvent* event) override;
  void dragEnterEvent(QDragEnterEvent* event) override;
  void dropEvent(QDropEvent* event) override;

 private:
  void buildUi();
  void wireActions();
  void wireDesignations();
  void rebuildDemoMenu();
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
  void refreshSamples();
  void refreshColumnLists();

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
  std::unique_ptr<QtCommandContext> context_;
  std::unique_ptr<grid::TableImporter> importer_;
  ImportController* import_ = nullptr;
  bool initialising_ = false;
  bool updating_controls_ = false;
};

}  // namespace velmora::app
