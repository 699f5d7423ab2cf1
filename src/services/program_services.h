#pragma once
// What both front ends (the desktop program and velmora-cli) set up from the
// program folder for their commands, in one place so that they cannot drift
// apart:
//
// - the service configuration of the folder's "Services.ini" (hosts, the
//   Yahoo! JAPAN application id of the running executable, the time limit of
//   external programs), read when the object is made;
// - the working database (`openDatabase`: the database file copied into
//   memory), with the HTTP client, the history-first lookup over both and
//   the TKY2JGD parameter grid, all made once the database has started;
// - the pace of the GSI TKY2JGD service, shared by every command of the run.
//
// - the history the commands use: the database file's, or, when
//   "Services.ini" names a team's server (`[TeamHistory] Server`), the
//   team's (store::TeamHistory), connected when the database opens. A
//   connection string holding a password is refused (the run then uses the
//   file's history) and the message names its line.
//
// `closeDatabase` writes this run's history back into the database file and
// ends the database (the destructor does it when the owner did not, and then
// the result is lost: front ends call it themselves to tell the user).
//
// One object per program run, used from one thread; `folders` must outlive it.

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/folders.h"
#include "services/cached_lookup.h"
#include "services/http_client.h"
#include "services/request_pacer.h"
#include "services/service_config.h"
#include "store/team_history.h"
#include "store/tky2jgd_grid_table.h"
#include "store/velmora_db.h"

namespace velmora::services {

/// Makes the HTTP client the lookups use (a seam for tests).
using HttpClientFactory = std::function<std::unique_ptr<HttpClient>()>;

class ProgramServices {
 public:
  /// Reads "Services.ini" of `folders.programFolder()`. `executableFileName`
  /// picks the Yahoo! JAPAN application id (see YahooAppId); `makeHttpClient`
  /// defaults to MakeCurlHttpClient().
  ProgramServices(const Folders& folders, std::string_view executableFileName,
                  HttpClientFactory makeHttpClient = {});
  /// closeDatabase() when the database is still open.
  ~ProgramServices();
  ProgramServices(const ProgramServices&) = delete;
  ProgramServices& operator=(const ProgramServices&) = delete;

  const Folders& folders() const { return folders_; }
  const ServiceConfig& config() const { return config_; }
  /// "line N: ..." for each line of Services.ini that was ignored.
  const std::vector<std::string>& configProblems() const { return config_problems_; }
  /// How long an external program (the geoid program, ExifTool) may run.
  std::chrono::seconds programTimeLimit() const {
    return std::chrono::seconds(config_.programTimeLimitSeconds);
  }
  /// The GSI TKY2JGD service's pace (3 requests in 10 s) for the whole run.
  RequestPacer& tky2jgdPacer() { return tky2jgd_pacer_; }

  /// Starts the working database and what works on it. When the result is
  /// not ok nothing was started (`db()` stays null) and its message is for
  /// the user. Calling it again while open does nothing and reports ok.
  store::StartupResult openDatabase();
  bool databaseOpen() const { return db_ != nullptr; }

  /// Null until openDatabase() succeeded and after closeDatabase().
  store::VelmoraDb* db() { return db_.get(); }
  /// The web answers and the replacement list the commands use: the team's
  /// server when one is named and usable, else the database file's (db()).
  store::HistoryStore* history();
  /// The team's history; null when no usable server is named.
  store::TeamHistory* teamHistory() { return team_history_.get(); }
  /// Whether a team server is named, in use, and what to tell the user
  /// (after openDatabase(); null when no server is named).
  const store::TeamHistoryStatus* teamHistoryStatus() const;
  /// The "Server" line as the settings window shows it: empty when none is
  /// named; a line holding a password is not shown.
  std::string teamServerLineForDisplay() const;
  /// "接続テスト" of the named server (nothing is created or sent).
  store::TeamServerProbe testTeamServer() const;
  /// Told when the team's server is lost during the run.
  void setTeamHistoryNotice(std::function<void(const store::TeamHistoryStatus&)> notice);
  CachedLookup* lookup() { return lookup_.get(); }
  store::Tky2JgdGridCache* parameterGrid() { return parameter_grid_.get(); }

  /// Writes this run's history back and ends the database and what works on
  /// it; nothing (a default result) when it was not open.
  store::WriteBackResult closeDatabase();

 private:
  void openTeamHistory();

  const Folders& folders_;
  std::string executable_file_name_;
  HttpClientFactory make_http_client_;
  ServiceConfig config_;
  std::vector<std::string> config_problems_;
  RequestPacer tky2jgd_pacer_{kTky2JgdRequestsPerWindow, kTky2JgdWindow};
  std::unique_ptr<store::VelmoraDb> db_;
  std::unique_ptr<store::TeamHistory> team_history_;
  std::optional<store::TeamHistoryStatus> team_refused_;
  std::function<void(const store::TeamHistoryStatus&)> team_notice_;
  std::unique_ptr<HttpClient> http_;
  std::unique_ptr<CachedLookup> lookup_;
  std::unique_ptr<store::Tky2JgdGridCache> parameter_grid_;
};

}  // namespace velmora::services
