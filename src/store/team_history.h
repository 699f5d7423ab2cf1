#pragma once
// The history when "Services.ini" names a team's server: look-ups ask the
// server (a table's keys in batches, see HistoryStore::prefetchLatLon), and
// each new answer is written to the server as it arrives, so a teammate's run
// sees it at once.
//
// When the server cannot be reached (down, wrong name, refused login, the
// connection dropped midway) the run goes on with the program folder's own
// history (VelmoraDb's working copy): the user is told once, in Japanese with
// libpq's words as the detail (`status`, and the notice for a loss midway).
// From then on this run's answers go to the working copy and its journal as
// without a server, and also to a per-user "TeamHistoryPending_" journal;
// the next run that reaches the server sends those rows first, so nothing is
// lost. A loss midway tries one reconnection before it gives up for the run,
// so no look-up waits longer than the connect time-out.
//
// The master reset ("マスターSqliteDBの検索履歴削除") stays VelmoraDb's and
// clears the local file only; nothing here ever empties the server, and a
// deletion takes only the asking user's rows unless told otherwise.
//
// One object per run, used from one thread; `local` must outlive it.

#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>

#include "store/history_journal.h"
#include "store/history_store.h"
#include "store/server_history.h"
#include "store/sql_time.h"

namespace velmora::store {

class VelmoraDb;

/// The prefix of the journals of rows still to be sent to the server.
inline constexpr std::string_view kTeamPendingJournalPrefix = "TeamHistoryPending_";

struct TeamServerSettings {
  /// libpq connection string (keyword/value or postgresql:// URI), no password.
  std::string connectionString;
  int connectTimeoutSeconds = 5;
};

struct TeamHistoryStatus {
  /// The server answers this run.
  bool inUse = false;
  /// Host, port and database as named (never the password).
  std::string serverLabel;
  /// For the user, in Japanese; empty while all is well.
  std::string message;
  /// libpq's (or the server's) words behind `message`.
  std::string detail;
  /// Rows of earlier runs that had waited for the server and were sent now.
  std::int64_t pendingRowsSent = 0;
};

/// What `velmora-cli history push` copied.
struct TeamPushResult {
  std::int64_t historyRows = 0;   ///< rows of the local file's history
  std::int64_t historyAdded = 0;  ///< of them, rows that changed the server
  std::int64_t replacementRows = 0;
  std::int64_t replacementsAdded = 0;
  std::string error;  ///< empty when all went well
};

/// "接続テスト": connects once (nothing is created or sent) and says how it
/// went, in Japanese, with libpq's words in `detail`.
struct TeamServerProbe {
  bool ok = false;
  std::string message;
  std::string detail;
};
TeamServerProbe ProbeTeamServer(const TeamServerSettings& settings);

class TeamHistory : public HistoryStore {
 public:
  TeamHistory(VelmoraDb& local, TeamServerSettings settings, std::string userName,
              std::filesystem::path userFolder, KeyColumnsOfService keyColumnsOf,
              Clock clock = SystemClock());
  ~TeamHistory() override;

  /// Connects, prepares the schema and sends the rows earlier runs left
  /// waiting. The status says whether the server is in use.
  const TeamHistoryStatus& connect();
  const TeamHistoryStatus& status() const { return status_; }
  /// Called when the server is lost during the run (with the new status).
  void setNotice(std::function<void(const TeamHistoryStatus&)> notice) { notice_ = std::move(notice); }

  /// Copies the local file's history and replacement list to the server
  /// (rows it holds already are left alone).
  TeamPushResult pushLocal();

  HistoryLookup<std::string> findPlaceNameByLatLon(std::string_view service, std::string_view lat,
                                                   std::string_view lon) override;
  HistoryLookup<std::string> findElevationByLatLon(std::string_view service, std::string_view lat,
                                                   std::string_view lon) override;
  HistoryLookup<LatLonFromHistory> findLatLonByPlaceName(std::string_view service,
                                                         std::string_view key) override;
  bool prefersBatches() const override { return server_ != nullptr; }
  void prefetchLatLon(std::string_view service, const std::vector<LatLonKey>& keys) override;
  void prefetchPlaceNames(std::string_view service, const std::vector<std::string>& keys) override;
  HistoryInsertResult storeAnswer(HistoryKeyColumns key, std::string_view service, std::string_view lat,
                                  std::string_view lon, std::string_view reqPosAdd,
                                  std::string_view resPosAdd, std::string_view elevation) override;
  bool shared() const override { return server_ != nullptr; }
  StoreResult<std::int64_t> countHistory(std::string_view pattern, HistoryOwners owners) override;
  StoreStatus deleteHistory(std::string_view pattern, HistoryOwners owners) override;
  StoreResult<std::vector<HistoryRow>> listHistory(std::optional<std::string_view> service) override;
  StoreResult<std::vector<Replacement>> replacementsInApplyOrder() override;
  StoreResult<std::vector<ReplacementRow>> replacementRows() override;
  StoreResult<std::int64_t> saveReplacement(const ReplacementRow& row) override;
  StoreStatus deleteReplacement(std::int64_t id) override;

 private:
  /// Runs `work` on the server; on a broken connection reconnects once and
  /// runs it again, else gives the server up for the run. False when the
  /// server is not (or no longer) in use; a refused statement throws PgError.
  bool onServer(const std::function<void(ServerHistory&)>& work);
  bool open(TeamHistoryStatus& status);
  /// A coordinate key's `answer` (PlaceName or Elevation) from the server;
  /// nullopt when the server is not in use (the caller asks the file).
  std::optional<HistoryLookup<std::string>> findAnswerByLatLon(
      std::string_view service, std::string_view lat, std::string_view lon,
      std::string ServerHistory::LatLonAnswer::*answer);
  void lose(const PgError& error);
  void sendPending();

  VelmoraDb& local_;
  TeamServerSettings settings_;
  std::string user_name_;
  std::filesystem::path user_folder_;
  KeyColumnsOfService key_columns_of_;
  Clock clock_;
  TeamHistoryStatus status_;
  std::function<void(const TeamHistoryStatus&)> notice_;
  std::unique_ptr<ServerHistory> server_;
  HistoryJournal pending_;
  /// Answers of the last prefetch, by service and key.
  std::unordered_map<std::string, ServerHistory::LatLonAnswer> prefetched_lat_lon_;
  std::unordered_map<std::string, LatLonFromHistory> prefetched_place_names_;
};

}  // namespace velmora::store
