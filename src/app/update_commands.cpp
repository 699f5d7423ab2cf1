/*
 * Runs the program's update commands. One is a quiet version check at start on a
 * BackgroundVersionCheck; the other is a user-started check that can save the published archive
 * and replace the program. The start check only toggles the upgrade action and reports through a
 * status line or a message. downloadNewVersion goes through the check, the user's choice, a
 * download to a chosen file, the replacement and a restart question. A restart is not launched at
 * once: restart_ is set, the main window is asked to close, and the destructor launches the
 * program detached if restart_ still holds.
 */
#include "app/update_commands.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
#include <QProgressDialog>
#include <QScopeGuard>

#include "app/message_box.h"
#include "common/shell_open.h"
#include "services/distribution_site.h"
#include "update/self_update.h"
#include "update/version_check.h"

namespace velmora::app {

namespace {

constexpr const char* kDownloadFailed = "ダウンロードに失敗しました。";
constexpr const char* kDownloadOrUpdateFailed = "何らかの理由によりダウンロード・更新に失敗しました。";
constexpr const char* kUpdateFailed = "何らかの理由で更新に失敗しました。";
constexpr const char* kCheckingText = "最新バージョンを確認しています…";

/// A check that ran out of time: the usual failure and why.
std::string TimedOutText(std::chrono::milliseconds limit) {
  // Seconds are rounded up, so a limit of 2500 ms reads 3 and one of 3000 ms also reads 3.
  return std::string(update::kVersionNotFoundMessage) + "\r\n配布サイトが" +
         std::to_string((limit.count() + 999) / 1000) + "秒以内に応答しませんでした。";
}

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The hourglass for the length of a scope.
struct WaitCursor {
  // The cursor is restored when the scope ends, including when an exception leaves it.
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

UpdateCommands::UpdateCommands(Setup setup, QAction* upgrade, QWidget* window)
    : QObject(window), setup_(std::move(setup)), upgrade_(upgrade), window_(window) {}

UpdateCommands::~UpdateCommands() {
  // The launch runs at teardown, after the window has agreed to close.
  if (restart_) LaunchDetached({setup_.program.string()});
}

bool UpdateCommands::requireHttps() const {
  return update::RequiresHttps(setup_.session.services->hosts.distributionSite);
}

std::unique_ptr<services::HttpClient> UpdateCommands::downloadClient() const {
  services::HttpLimits limits;
  // Downloads may take up to 30 minutes in total, with a body of up to 1 GiB (1 << 30 bytes).
  limits.totalTimeoutMs = 30L * 60 * 1000;
  limits.maxBodyBytes = std::size_t{1} << 30;
  return services::MakeDistributionHttpClient(limits);
}

BackgroundVersionCheck::Request UpdateCommands::checkRequest(bool findArchive) const {
  BackgroundVersionCheck::Request request;
  request.hosts = setup_.session.services->hosts;
  request.runningVersion = setup_.runningVersion;
  request.requireHttps = requireHttps();
  request.findArchive = findArchive;
  request.timeLimit = check_time_limit_;
  return request;
}

void UpdateCommands::checkAtStart() {
  // A start check still running is not started again.
  if (checkingAtStart()) return;
  // The previous, finished worker is deleted before its replacement is made.
  delete start_check_;
  start_check_ = new BackgroundVersionCheck(checkRequest(false), this);
  // The flag is cleared before start, so checkingAtStart holds until finished arrives.
  start_check_ended_ = false;
  connect(start_check_, &BackgroundVersionCheck::finished, this, &UpdateCommands::startCheckEnded);
  start_check_->start();
}

bool UpdateCommands::checkingAtStart() const { return start_check_ != nullptr && !start_check_ended_; }

void UpdateCommands::startCheckEnded() {
  start_check_ended_ = true;
  const BackgroundVersionCheck::Result& ended = start_check_->result();
  const update::VersionCheck& check = ended.check;
  if (ended.timedOut) setup_.session.context->trace("version check: no answer within the time limit");
  if (!check.problem.empty()) setup_.session.context->trace("version check: " + check.problem);
  // The upgrade action is shown only when a newer version was found.
  upgrade_->setVisible(check.updateAvailable());
  // At start a missing connection is only mentioned: offices without a
  // route to the internet would see a box at every start.
  if (check.outcome == update::VersionCheck::Outcome::NoInternet && !ended.timedOut)
    setup_.session.context->showStatus(check.failureMessage());
  // A host line the user must mend is worth a box, at start too.
  if (check.outcome == update::VersionCheck::Outcome::NotConfigured)
    setup_.session.context->message(grid::MessageKind::Information, check.failureMessage(),
                                    grid::MessageButtons::Ok);
}

std::optional<BackgroundVersionCheck::Result> UpdateCommands::checkWithProgress() {
  // The worker has no parent and lives only for this call; leaving the box cancels it.
  BackgroundVersionCheck worker(checkRequest(true), nullptr);
  // A range of 0 to 0 shows a busy indicator, minimum duration 0 shows the box at once, and
  // disabling auto reset and auto close keeps it open until finished accepts it.
  QProgressDialog box(kCheckingText, "中止", 0, 0, window_);
  box.setWindowTitle("最新バージョンの確認");
  box.setWindowModality(Qt::WindowModal);
  box.setMinimumDuration(0);
  box.setAutoReset(false);
  box.setAutoClose(false);
  connect(&worker, &BackgroundVersionCheck::finished, &box, &QDialog::accept);
  worker.start();
  // Ends when the worker has finished (accepted) or the user left the box
  // ("中止", Escape, closing it).
  const bool ended = box.exec() == QDialog::Accepted;
  if (!ended) {
    worker.cancel();
    return std::nullopt;
  }
  return worker.result();
}

std::filesystem::path UpdateCommands::saveArchiveAs(const update::PublishedArchive& archive) {
  // An archive that was not found is traced, reported, and answered with an empty path.
  if (!archive.found()) {
    setup_.session.context->trace("archive: " + archive.problem);
    ShowCloseMessage(window_, grid::MessageKind::Warning, kDownloadFailed);
    return {};
  }
  const std::filesystem::path suggested = update::DownloadsFolder() / archive.name;
  const QString chosen = QFileDialog::getSaveFileName(
      window_, "名前を付けて保存", FromUtf8(suggested.string()), "ZIP (*.zip);;すべてのファイル (*)");
  // An empty path tells the caller nothing was saved, whether the user cancelled or the download
  // failed.
  if (chosen.isEmpty()) return {};
  const std::filesystem::path target = chosen.toStdString();
  std::string problem;
  bool saved = false;
  {
    // The cursor and the client live only for the download, so the cursor is back before any
    // message.
    const WaitCursor wait;
    const auto http = downloadClient();
    saved = update::SaveArchive(*http, archive, target, problem);
  }
  if (!saved) {
    setup_.session.context->trace("archive: " + problem);
    ShowCloseMessage(window_, grid::MessageKind::Warning, kDownloadFailed);
    return {};
  }
  return target;
}

void UpdateCommands::downloadNewVersion() {
  const std::optional<BackgroundVersionCheck::Result> ended = checkWithProgress();
  if (!ended) return;  // cancelled: nothing more to say
  const update::VersionCheck& check = ended->check;
  const update::PublishedArchive& archive = ended->archive;
  if (!check.problem.empty()) setup_.session.context->trace("version check: " + check.problem);
  // A timeout is tested before checked(), so it gets the longer text with the time limit.
  if (ended->timedOut) {
    setup_.session.context->message(grid::MessageKind::Information, TimedOutText(check_time_limit_),
                                    grid::MessageButtons::Ok);
    return;
  }
  if (!check.checked()) {
    setup_.session.context->message(grid::MessageKind::Information, check.failureMessage(),
                                    grid::MessageButtons::Ok);
    return;
  }
  upgrade_->setVisible(check.updateAvailable());
  // With no newer version, the second button (index 1, "Download") still offers the published
  // archive.
  if (!check.updateAvailable()) {
    const int chosen = ShowChoice(window_, grid::MessageKind::Information,
                                  FromUtf8(update::NoUpdateText(check)), {"閉じる", "Download"});
    if (chosen == 1) saveArchiveAs(archive);
    return;
  }
  // These indexes follow the order of the three buttons below.
  enum { kDownloadAndUpdate = 0, kCancel = 1, kDownloadOnly = 2 };
  const int chosen = ShowChoice(window_, grid::MessageKind::Confirmation,
                                FromUtf8(update::NewerVersionQuestion(check.running, check.published)),
                                {"Download＋更新", "中止", "Download only"});
  // "中止", or any other answer such as closing the box, ends here.
  if (chosen != kDownloadAndUpdate && chosen != kDownloadOnly) return;
  const std::filesystem::path saved = saveArchiveAs(archive);
  if (saved.empty()) {
    ShowCloseMessage(window_, grid::MessageKind::Warning, kDownloadOrUpdateFailed);
    return;
  }
  if (chosen == kDownloadOnly) {
    setup_.session.context->message(grid::MessageKind::Information, "ダウンロードしました。",
                                    grid::MessageButtons::Ok);
    return;
  }
  update::ProgramReplacement request;
  request.archive = saved;
  request.sha256 = archive.sha256;
  request.program = setup_.program;
  request.runningVersion = setup_.runningVersion;
  request.latestVersion = check.published;
  update::ReplaceResult replaced;
  // The work folder is looked up inside the try, so a failure there also ends up in
  // replaced.problem.
  try {
    request.workFolder = setup_.session.folders->userFilePath("Temp/");
    const WaitCursor wait;
    replaced = update::ReplaceProgram(request);
  } catch (const std::exception& e) {
    replaced.problem = e.what();
  }
  if (!replaced.problem.empty()) setup_.session.context->trace("update: " + replaced.problem);
  if (!replaced.replaced) {
    QString text = kUpdateFailed;
    // The extra explanation, with the downloaded file's path, is added only when
    // ProgramNotReplaceable reports a reason.
    if (!update::ProgramNotReplaceable(setup_.program).empty())
      text +=
          "\r\n\r\nプログラムのフォルダがお使いのユーザーのものでないか、他のユーザーも書き込めるため、"
          "プログラムを置き換えませんでした。\r\nシステムに導入したプログラムはパッケージマネージャーで"
          "更新してください。ダウンロードしたファイル: " +
          FromUtf8(saved.string());
    ShowCloseMessage(window_, grid::MessageKind::Warning, text);
    return;
  }
  const std::string question = "プログラムを更新しました。\r\n次回から Ver." + check.published +
                               " が起動します。\r\n\r\nすぐに再起動しますか？";
  // Any answer other than Yes keeps the running program.
  if (setup_.session.context->message(grid::MessageKind::Information, question,
                                      grid::MessageButtons::YesNo) != grid::MessageAnswer::Yes)
    return;
  // The window may stay (its table is not saved yet): then no restart.
  restart_ = true;
  // close returns false when the window refuses, and then the restart is dropped.
  if (!window_->close()) restart_ = false;
}

}  // namespace velmora::app
