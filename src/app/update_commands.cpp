#include "app/update_commands.h"

#include <QAction>
#include <QApplication>
#include <QFileDialog>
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

QString FromUtf8(const std::string& text) {
  return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

/// The hourglass for the length of a scope.
struct WaitCursor {
  WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
  ~WaitCursor() { QApplication::restoreOverrideCursor(); }
  WaitCursor(const WaitCursor&) = delete;
  WaitCursor& operator=(const WaitCursor&) = delete;
};

}  // namespace

UpdateCommands::UpdateCommands(Setup setup, QAction* upgrade, QWidget* window)
    : QObject(window), setup_(std::move(setup)), upgrade_(upgrade), window_(window) {}

UpdateCommands::~UpdateCommands() {
  if (restart_) LaunchDetached({setup_.program.string()});
}

bool UpdateCommands::requireHttps() const {
  return update::RequiresHttps(setup_.session.services->hosts.distributionSite);
}

std::unique_ptr<services::HttpClient> UpdateCommands::downloadClient() const {
  services::HttpLimits limits;
  limits.totalTimeoutMs = 30L * 60 * 1000;
  limits.maxBodyBytes = std::size_t{1} << 30;
  return services::MakeDistributionHttpClient(limits);
}

void UpdateCommands::checkAtStart() {
  update::VersionCheck check;
  {
    const WaitCursor wait;
    const auto http = services::MakeDistributionHttpClient();
    const auto probe = services::MakeCurlHttpClient();
    check = update::CheckPublishedVersion(*http, setup_.session.services->hosts, setup_.runningVersion,
                                          requireHttps(), probe.get());
  }
  if (!check.problem.empty()) setup_.session.context->trace("version check: " + check.problem);
  upgrade_->setVisible(check.updateAvailable());
  if (check.outcome == update::VersionCheck::Outcome::NoInternet ||
      check.outcome == update::VersionCheck::Outcome::NotConfigured)
    setup_.session.context->message(grid::MessageKind::Information, check.failureMessage(),
                                    grid::MessageButtons::Ok);
}

std::filesystem::path UpdateCommands::saveArchiveAs(const update::PublishedArchive& archive) {
  if (!archive.found()) {
    setup_.session.context->trace("archive: " + archive.problem);
    ShowCloseMessage(window_, grid::MessageKind::Warning, kDownloadFailed);
    return {};
  }
  const std::filesystem::path suggested = update::DownloadsFolder() / archive.name;
  const QString chosen = QFileDialog::getSaveFileName(
      window_, "名前を付けて保存", FromUtf8(suggested.string()), "ZIP (*.zip);;すべてのファイル (*)");
  if (chosen.isEmpty()) return {};
  const std::filesystem::path target = chosen.toStdString();
  std::string problem;
  bool saved = false;
  {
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
  update::VersionCheck check;
  update::PublishedArchive archive;
  {
    const WaitCursor wait;
    const auto http = services::MakeDistributionHttpClient();
    const auto probe = services::MakeCurlHttpClient();
    check = update::CheckPublishedVersion(*http, setup_.session.services->hosts, setup_.runningVersion,
                                          requireHttps(), probe.get());
    if (check.checked())
      archive = update::FindPublishedArchive(*http, setup_.session.services->hosts, check.downloadPage,
                                             requireHttps());
  }
  if (!check.problem.empty()) setup_.session.context->trace("version check: " + check.problem);
  if (!check.checked()) {
    setup_.session.context->message(grid::MessageKind::Information, check.failureMessage(),
                                    grid::MessageButtons::Ok);
    return;
  }
  upgrade_->setVisible(check.updateAvailable());
  if (!check.updateAvailable()) {
    const int chosen = ShowChoice(window_, grid::MessageKind::Information,
                                  FromUtf8(update::NoUpdateText(check)), {"閉じる", "Download"});
    if (chosen == 1) saveArchiveAs(archive);
    return;
  }
  enum { kDownloadAndUpdate = 0, kCancel = 1, kDownloadOnly = 2 };
  const int chosen = ShowChoice(window_, grid::MessageKind::Confirmation,
                                FromUtf8(update::NewerVersionQuestion(check.running, check.published)),
                                {"Download＋更新", "中止", "Download only"});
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
  if (setup_.session.context->message(grid::MessageKind::Information, question,
                                      grid::MessageButtons::YesNo) != grid::MessageAnswer::Yes)
    return;
  restart_ = true;
  window_->close();
}

}  // namespace velmora::app
