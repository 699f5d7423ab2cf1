/*
 * Turns the main window's open, demo, paste and drop actions into calls on the table importer.
 * Each call runs behind a wait cursor, and every outcome is reported through importFinished.
 * openWithDialog and openPath check mayReplaceTable before calling loadPath, and the other actions
 * check it themselves before importing.
 */
#include "app/import_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QScopeGuard>

#include "app/message_box.h"

namespace velmora::app {

ImportController::ImportController(grid::TableImporter& importer, const Folders& folders, QWidget* window)
    : QObject(window), importer_(importer), folders_(folders), window_(window) {}

void ImportController::openWithDialog() {
  if (!mayReplaceTable()) return;
  const QString path = QFileDialog::getOpenFileName(window_, "ファイルを開く");
  if (!path.isEmpty()) loadPath(path);
}

void ImportController::importWithWaitCursor(const std::function<grid::ImportOutcome()>& load) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard restores the cursor when the function returns, after importFinished's handlers have
  // run, and also if load throws.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  const grid::ImportOutcome outcome = load();
  Q_EMIT importFinished(outcome);
}

void ImportController::openPath(const QString& path) {
  if (mayReplaceTable()) loadPath(path);
}

void ImportController::loadPath(const QString& path) {
  importWithWaitCursor([&] { return importer_.openTableFile(path.toStdString()); });
}

QStringList ImportController::demoFiles() const {
  const QDir dir(QString::fromStdString(folders_.demoDataFolder().string()));
  // Lists only plain files, unsorted, by name within the demo folder.
  return dir.entryList(QDir::Files, QDir::Unsorted);
}

void ImportController::openDemo(const QString& fileName) {
  if (!mayReplaceTable()) return;
  const std::filesystem::path path = folders_.demoDataFolder() / fileName.toStdString();
  importWithWaitCursor([&] { return importer_.openTableFile(path, false); });
}

void ImportController::pasteClipboard() {
  if (!mayReplaceTable()) return;
  const QString text = QApplication::clipboard()->text();
  importWithWaitCursor([&] { return importer_.pasteText(text.toStdString()); });
}

void ImportController::dropPaths(const QStringList& paths) {
  // Zero or several files are refused with a warning before the replace check, so the user is not
  // asked about a drop that would fail anyway.
  if (paths.size() != 1) {
    ShowMessage(window_, grid::MessageKind::Warning, "ドロップするファイルは1つにしてください",
                grid::MessageButtons::Ok);
    return;
  }
  if (!mayReplaceTable()) return;
  importWithWaitCursor([&] { return importer_.openDroppedFile(paths.front().toStdString()); });
}

}  // namespace velmora::app
