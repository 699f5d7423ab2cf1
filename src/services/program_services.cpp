/*
 * Sets up, for one program run, what the commands share. The configuration is read when the object
 * is made. openDatabase then starts the database, the history (the team's or the file's), the HTTP
 * client, the cached lookup and the parameter grid, in that order. closeDatabase takes them down
 * in reverse and writes the history back.
 */
#include "services/program_services.h"

#include <utility>

namespace velmora::services {

// An empty factory is replaced by one that makes the libcurl client with default limits.
ProgramServices::ProgramServices(const Folders& folders, std::string_view executableFileName,
                                 HttpClientFactory makeHttpClient)
    : folders_(folders),
      executable_file_name_(executableFileName),
      make_http_client_(makeHttpClient ? std::move(makeHttpClient)
                                       : HttpClientFactory([] { return MakeCurlHttpClient(); })) {
  // A missing file leaves the defaults. Problems are kept for configProblems() rather than thrown,
  // so construction itself does not fail on a bad file.
  ServiceConfigLoad load = LoadServiceConfig(folders_.programFolder() / kServiceConfigFileName);
  config_ = std::move(load.config);
  config_problems_ = std::move(load.problems);
}

ProgramServices::~ProgramServices() { closeDatabase(); }

store::StartupResult ProgramServices::openDatabase() {
  if (db_) {
    store::StartupResult already;
    already.ok = true;
    return already;
  }
  // The database is only kept in db_ once start() reports ok, so a failed start leaves
  // databaseOpen() false and nothing else made.
  auto db = std::make_unique<store::VelmoraDb>(folders_, folders_.identity().user);
  store::StartupResult started = db->start();
  if (!started.ok) return started;
  db_ = std::move(db);
  // The team history must exist before the lookup is made, because history() picks the team's
  // store over the file's.
  openTeamHistory();
  http_ = make_http_client_();
  lookup_ = std::make_unique<CachedLookup>(*db_, *history(), *http_, folders_, config_.hosts,
                                           YahooAppId(config_, executable_file_name_));
  parameter_grid_ = std::make_unique<store::Tky2JgdGridCache>(db_->connection());
  return started;
}

void ProgramServices::openTeamHistory() {
  if (config_.teamHistoryServer.empty()) return;
  const store::PgConnectionStringCheck check = store::CheckPgConnectionString(config_.teamHistoryServer);
  if (!check.problem.empty()) {
    store::TeamHistoryStatus refused;
    refused.serverLabel = check.serverLabel;
    const std::string line = std::string(kServiceConfigFileName) + " の " +
                             std::to_string(config_.teamHistoryServerLine) + " 行目 (Server)";
    refused.message =
        check.holdsPassword
            ? line +
                  " にパスワードが書かれているため、チームの履歴サーバーを使いません。パスワードは "
                  "Services.ini に書かず、PGPASSWORD、PGPASSFILE または ~/.pgpass に置いてください"
            : line + " の接続文字列を読めないため、チームの履歴サーバーを使いません";
    // A refusal for a password gets no detail, only the message naming the line.
    if (!check.holdsPassword) refused.detail = check.problem;
    team_refused_ = std::move(refused);
    return;
  }
  team_history_ = std::make_unique<store::TeamHistory>(
      *db_, store::TeamServerSettings{config_.teamHistoryServer, config_.teamHistoryConnectTimeoutSeconds},
      folders_.identity().user, folders_.userFilePath(""), HistoryKeyColumnsOfService);
  // The notice goes through team_notice_, so a handler set later with setTeamHistoryNotice is
  // still reached.
  team_history_->setNotice([this](const store::TeamHistoryStatus& status) {
    if (team_notice_) team_notice_(status);
  });
  team_history_->connect();
}

store::HistoryStore* ProgramServices::history() {
  if (team_history_) return team_history_.get();
  return db_.get();
}

const store::TeamHistoryStatus* ProgramServices::teamHistoryStatus() const {
  if (team_history_) return &team_history_->status();
  // Null when no server is named; otherwise either the live status or the refusal kept by
  // openTeamHistory.
  return team_refused_ ? &*team_refused_ : nullptr;
}

std::string ProgramServices::teamServerLineForDisplay() const {
  if (config_.teamHistoryServer.empty()) return {};
  // Checked on each call, so the settings window never shows a line holding a password.
  if (store::CheckPgConnectionString(config_.teamHistoryServer).holdsPassword)
    return "(パスワードを含むため表示しません)";
  return config_.teamHistoryServer;
}

store::TeamServerProbe ProgramServices::testTeamServer() const {
  // The empty result has no detail.
  if (config_.teamHistoryServer.empty()) return {false, "チームの履歴サーバーは設定されていません", {}};
  return store::ProbeTeamServer({config_.teamHistoryServer, config_.teamHistoryConnectTimeoutSeconds});
}

void ProgramServices::setTeamHistoryNotice(std::function<void(const store::TeamHistoryStatus&)> notice) {
  team_notice_ = std::move(notice);
}

store::WriteBackResult ProgramServices::closeDatabase() {
  if (!db_) return {};
  // Everything made over the database goes first, the team history last among them. The write-back
  // then runs while db_ is still alive.
  parameter_grid_.reset();
  lookup_.reset();
  http_.reset();
  team_history_.reset();
  store::WriteBackResult written = db_->writeBack();
  db_.reset();
  return written;
}

}  // namespace velmora::services
