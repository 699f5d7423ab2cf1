/*
 * Imports a folder of photos into the grid and checks the ExifTool program that the import runs.
 * chooseFolder asks for a folder and hands it to openFolder. openFolder locates ExifTool, runs
 * tools::OpenPhotoFolder with the shared folders, context and importer_, and on success records
 * the folder as a recent file and emits photosLoaded. showExifTool checks Internet access, asks
 * for confirmation, queries the tool's version behind a notice, and reports the result. All three
 * use the services held in setup_.
 */
#include "app/photo_import.h"

#include <QApplication>
#include <QFileDialog>
#include <QScopeGuard>

#include "services/first_run_repair.h"
#include "services/web_request.h"
#include "tools/exiftool_version.h"
#include "tools/photo_folder.h"

namespace velmora::app {

// The object is parented to `window`, so it lives as long as the window and uses the window as the
// parent of its dialogs.
PhotoImport::PhotoImport(SessionServices session, std::function<void(const std::string&)> recordRecent,
                         QWidget* window)
    : QObject(window), setup_(session), record_recent_(std::move(recordRecent)), window_(window) {}

void PhotoImport::chooseFolder() {
  const QString folder = QFileDialog::getExistingDirectory(window_, "画像のExif抽出(フォルダ指定)");
  // A cancelled dialog returns an empty string, and nothing is opened.
  if (!folder.isEmpty()) openFolder(folder.toStdString());
}

void PhotoImport::openFolder(const std::filesystem::path& folder) {
  // Without an importer nothing happens: no wait cursor, no recent entry, no signal.
  if (importer_ == nullptr) return;
  QApplication::setOverrideCursor(Qt::WaitCursor);
  // The guard restores the cursor on every way out, including the early return below and
  // exceptions.
  const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
  tools::ExifToolSetup tool;
  tool.program = tools::FindExifTool(setup_.folders->programFolder());
  // The same per-program time limit bounds ExifTool here and in the version check below.
  tool.timeLimit = std::chrono::seconds(setup_.services->programTimeLimitSeconds);
  const tools::PhotoFolderResult result =
      tools::OpenPhotoFolder(folder, *setup_.folders, tool, *importer_, *setup_.context);
  // Only a loaded result is recorded and announced; any other result returns quietly.
  if (!result.loaded()) return;
  std::error_code ec;
  const std::filesystem::path absolute = std::filesystem::absolute(folder, ec);
  // The recent entry is the absolute, normalised path, so "/data/./photos" is recorded as
  // "/data/photos". If making the path absolute fails, the folder as given is normalised instead.
  if (record_recent_) record_recent_((ec ? folder : absolute).lexically_normal().string());
  Q_EMIT photosLoaded();
}

void PhotoImport::showExifTool() {
  grid::CommandContext& ctx = *setup_.context;
  bool reachable = false;
  {
    // The wait cursor covers only the reachability probe and is restored before either message box
    // appears.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const auto restore = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    const auto http = services::MakeCurlHttpClient();
    reachable = services::IsInternetReachable(*http, setup_.services->hosts.reachabilityProbe);
  }
  if (!reachable) {
    ctx.message(grid::MessageKind::Warning, services::kNoInternetMessage, grid::MessageButtons::Ok);
    return;
  }
  // Anything other than OK, including closing the box, ends the check before the tool is run.
  if (ctx.message(grid::MessageKind::Information, tools::kExifToolCheckQuestion,
                  grid::MessageButtons::OkCancel) != grid::MessageAnswer::Ok)
    return;
  const std::filesystem::path program = tools::FindExifTool(setup_.folders->programFolder());
  std::string version;
  {
    ctx.showNotice(tools::kExifToolCheckNotice);
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The notice and the cursor are both undone when the block ends, so the report below is shown
    // without them.
    const auto restore = qScopeGuard([&ctx] {
      ctx.closeNotice();
      QApplication::restoreOverrideCursor();
    });
    try {
      version = tools::ExifToolVersion(program, setup_.folders->userFilePath("Temp/"),
                                       std::chrono::seconds(setup_.services->programTimeLimitSeconds));
    } catch (const std::exception&) {
      // The per-user folder cannot be used: the version stays unknown.
    }
  }
  // An empty program path makes the report a warning; otherwise it is information.
  ctx.message(program.empty() ? grid::MessageKind::Warning : grid::MessageKind::Information,
              tools::ExifToolReport(program, setup_.folders->programFolder(), version),
              grid::MessageButtons::Ok);
}

}  // namespace velmora::app
