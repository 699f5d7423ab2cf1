#pragma once
// Wires the import commands of the main window to the core importer: the
// file-open dialog, the demo entries, the clipboard paste and dropped files.

#include <QObject>
#include <QStringList>
#include <functional>

#include "grid/import.h"

class QWidget;

namespace velmora::app {

class ImportController : public QObject {
  Q_OBJECT

 public:
  ImportController(grid::TableImporter& importer, const Folders& folders, QWidget* window);

  /// Asked before every load below replaces the table (before the file
  /// dialog of "ファイルを開く"): false keeps the table and loads nothing.
  /// The window asks there whether unsaved changes are to be saved.
  void setReplaceCheck(std::function<bool()> mayReplaceTable) { may_replace_ = std::move(mayReplaceTable); }

  /// "ファイルを開く": a file dialog without a type filter, then the front door.
  void openWithDialog();
  void openPath(const QString& path);
  /// A demo entry: opens through the front door like "ファイルを開く" (a GPX
  /// track converted, a binary file to the desktop), never recorded as
  /// recent.
  void openDemo(const QString& fileName);
  /// The files of the program folder's "DemoData", in the order the folder
  /// lists them.
  QStringList demoFiles() const;
  void pasteClipboard();
  /// Dropped paths: exactly one, routed like "ファイルを開く" but without the
  /// row limit and without a recent-files entry.
  void dropPaths(const QStringList& paths);

 Q_SIGNALS:
  /// After any import attempt, so that the window can refresh what depends
  /// on the row limit and the recent files.
  void importFinished(const grid::ImportOutcome& outcome);

 private:
  /// Runs one load with the hourglass cursor and reports its outcome.
  void importWithWaitCursor(const std::function<grid::ImportOutcome()>& load);
  bool mayReplaceTable() const { return !may_replace_ || may_replace_(); }
  void loadPath(const QString& path);

  grid::TableImporter& importer_;
  const Folders& folders_;
  QWidget* window_;
  std::function<bool()> may_replace_;
};

}  // namespace velmora::app
