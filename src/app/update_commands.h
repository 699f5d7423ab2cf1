#pragma once
// The program's own update in the main window: the check when the window is
// first shown (it decides whether "(新しいバージョンが利用できます)" is
// visible), "最新バージョンの確認" with its questions, the save dialog for
// the archive, the replacement of a portable install and the restart.
//
// Both checks run on a worker thread (BackgroundVersionCheck) with a time
// limit of their own, so the window never waits for the distribution site:
//   - at start nothing is shown while it runs; when it ends, the item
//     appears if a newer version is published, and "インターネットに接続で
//     きません。" goes to the status bar only (other failures to the trace);
//   - "最新バージョンの確認" shows "最新バージョンを確認しています…" in a
//     modal box with "中止", which cancels the check (nothing more is said).
//     A check that ran out of time says so; the rest is as before.

#include <QObject>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "app/background_version_check.h"
#include "app/session_services.h"
#include "services/http_client.h"

class QAction;
class QWidget;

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

  /// The check at the first showing of the window: started, not waited for.
  void checkAtStart();
  /// The start check is still running (its outcome not yet shown).
  bool checkingAtStart() const;
  /// The time limit of a check (10 s unless changed).
  void setCheckTimeLimit(std::chrono::milliseconds limit) { check_time_limit_ = limit; }
  /// `ActionDownloadNewVer` (and `ActionUpgrade`).
  void downloadNewVersion();

 private:
  /// `SaveArchiveAs`: the save dialog in the Downloads folder, then the
  /// download; the saved path, or empty after "ダウンロードに失敗しました。" or
  /// a cancel.
  std::filesystem::path saveArchiveAs(const update::PublishedArchive& archive);
  std::unique_ptr<services::HttpClient> downloadClient() const;
  bool requireHttps() const;
  BackgroundVersionCheck::Request checkRequest(bool findArchive) const;
  void startCheckEnded();
  /// Runs a check behind the modal "checking" box; empty when cancelled.
  std::optional<BackgroundVersionCheck::Result> checkWithProgress();

  Setup setup_;
  QAction* upgrade_;
  QWidget* window_;
  bool restart_ = false;
  std::chrono::milliseconds check_time_limit_{10'000};
  BackgroundVersionCheck* start_check_ = nullptr;
  bool start_check_ended_ = false;
};

}  // namespace velmora::app
