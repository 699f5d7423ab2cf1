#pragma once
// The program's own update in the main window: the check when the window is
// first shown (it decides whether "(新しいバージョンが利用できます)" is
// visible), "最新バージョンの確認" with its questions, the save dialog for
// the archive, the replacement of a portable install and the restart.

#include <QObject>
#include <filesystem>
#include <memory>
#include <string>

#include "app/session_services.h"
#include "services/http_client.h"

class QAction;
class QWidget;

namespace velmora::update {
struct PublishedArchive;
}

namespace velmora::app {

class UpdateCommands : public QObject {
  Q_OBJECT

 public:
  struct Setup {
    SessionServices session;
    std::filesystem::path program;  ///< the running program's file
    std::string runningVersion;
  };
  /// `upgrade` is `ActionUpgrade`, shown only when a newer version exists.
  UpdateCommands(Setup setup, QAction* upgrade, QWidget* window);
  /// Starts the new program when a restart was chosen; it runs after the
  /// window has written back its database and settings.
  ~UpdateCommands() override;

  /// The check at the first showing of the window.
  void checkAtStart();
  /// `ActionDownloadNewVer` (and `ActionUpgrade`).
  void downloadNewVersion();

 private:
  /// `SaveArchiveAs`: the save dialog in the Downloads folder, then the
  /// download; the saved path, or empty after "ダウンロードに失敗しました。" or
  /// a cancel.
  std::filesystem::path saveArchiveAs(const update::PublishedArchive& archive);
  std::unique_ptr<services::HttpClient> downloadClient() const;
  bool requireHttps() const;

  Setup setup_;
  QAction* upgrade_;
  QWidget* window_;
  bool restart_ = false;
};

}  // namespace velmora::app
