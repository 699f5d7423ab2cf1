#include "app/import_controller.h"

#include <QApplication>
#include <QClipboard>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>

#include "app/message_box.h"

namespace velmora::app {

ImportController::ImportController(grid::TableImporter& importer, const Folders& folders, QWidget* window)
    : QObject(window), importer_(importer), folders_(folders), window_(window) {}

void ImportController::openWithDialog() {
  const QString path = QFileDialog::getOpenFileName(window_, "ファイルを開く");
  if (!path.isEmpty()) openPath(path);
}

void ImportController::openPath(const QString& path) {
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto outcome = importer_.openTableFile(path.toStdString());
  QApplication::restoreOverrideCursor();
  Q_EMIT importFinished(outcome);
}

QStringList ImportController::demoFiles() const {
  const QDir dir(QString::fromStdString(folders_.demoDataFolder().string()));
  return dir.entryList(QDir::Files, QDir::Unsorted);
}

void ImportController::openDemo(const QString& fileName) {
  const QString path = QString::fromStdString((folders_.demoDataFolder() / fileName.toStdString()).string());
  if (QFileInfo(path).suffix().toLower() == "csv") {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto outcome = importer_.openTableFile(path.toStdString(), false);
    QApplication::restoreOverrideCursor();
    Q_EMIT importFinished(outcome);
    return;
  }
  const ShellOpenResult opened = ShellOpen(path.toStdString());
  if (!opened.started)
    ShowMessage(window_, grid::MessageKind::Warning, QString::fromStdString(opened.refusal),
                grid::MessageButtons::Ok);
}

void ImportController::pasteClipboard() {
  const QString text = QApplication::clipboard()->text();
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto outcome = importer_.pasteText(text.toStdString());
  QApplication::restoreOverrideCursor();
  Q_EMIT importFinished(outcome);
}

void ImportController::dropPaths(const QStringList& paths) {
  if (paths.size() != 1) {
    ShowMessage(window_, grid::MessageKind::Warning, "ドロップするファイルは1つにしてください",
                grid::MessageButtons::Ok);
    return;
  }
  QApplication::setOverrideCursor(Qt::WaitCursor);
  const auto outcome = importer_.parseTableFile(paths.front().toStdString());
  QApplication::restoreOverrideCursor();
  Q_EMIT importFinished(outcome);
}

}  // namespace velmora::app
