#pragma once
// The program's data store: the database file "DataBase/GeoCoder.Sqlite"
// copied into an in-memory SQLite database at start, worked on in memory
// during the run, and at exit this run's history rows carried back into the
// file through the two scripts of "DataBase/SQL/", after which the file is
// compacted.
//
// What is carried back at exit (the scripts decide how):
// - the history rows stored during this run (every row whose ID is above the
//   highest ID the file held at start), in temp_RevGeoMetriHistory, without
//   their IDs;
// - the IDs of history rows from the file that were deleted during the run,
//   in temp_DeletedHistoryIds;
// - the replacement-list rows removed (temp_AddReplacementRemoved) and added
//   (temp_AddReplacementAdded) during the run; a change counts as both.
//
// History rows are also appended to the run's own journal in the per-user
// folder as they are stored; the rows of a run that ended without its
// write-back (crash, kill, locked file) are read back into the working copy
// at the next start and carried back at that run's exit. A journal whose run
// is still going is left alone (see HistoryJournal).
//
// The first-run repair (downloading missing program files) is not part of
// this class: it needs the web layer and runs before `start`.
//
// One object per program run, used from one thread.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "common/folders.h"
#include "store/history_journal.h"
#include "store/history_row.h"
#include "store/history_store.h"
#include "store/sql_time.h"
#include "store/sqlite_connection.h"
#include "store/store_result.h"

namespace velmora::store {

/// Message of a failed start (no working database): the program ends.
inline constexpr std::string_view kCannotConnectMessage =
    "データベースに接続できません！！\r\nプログラムを終了します";
/// Message of a failed "DB最適化".
inline constexpr std::string_view kCompactFailedMessage = "最適化に失敗しました．";
/// Name of the history journal of an earlier version (one file shared by all
/// runs); still read back at start.
inline constexpr std::string_view kHistoryJournalName = "HistoryJournal.txt";
/// Each run's journal in the per-user folder: this prefix, the run's own
/// part, ".txt".
inline constexpr std::string_view kHistoryJournalPrefix = "HistoryJournal_";

/// The question of "マスターSqliteDBの検索履歴削除" naming `count` rows.
std::string MasterResetQuestion(std::int64_t count);

struct StartupResult {
  bool ok = false;
  /// The message to show when !ok (kCannotConnectMessage).
  std::string message;
  /// The underlying SQLite or file error, for diagnostics.
  std::string detail;
  /// History rows of an earlier, unfinished run read back from the journal.
  int journalRowsRestored = 0;
};

struct WriteBackResult {
  bool attached = false;
  bool historyCollected = false;  ///< temp_RevGeoMetriHistory filled
  bool deleteScriptRan = false;
  bool insertScriptRan = false;
  bool compacted = false;  ///< VACUUM and "PRAGMA optimize;" on the file
  std::int64_t rowsCarried = 0;
  /// One line per failed step (file, SQLite message); empty when all went well.
  std::vector<std::string> problems;
  /// A message for the user when history rows could not reach the file (they
  /// stay in the journal for the next start); empty otherwise.
  std::string userMessage;
};

struct MasterResetResult {
  std::int64_t rowsInFile = 0;  ///< the count the question named
  bool confirmed = false;
  bool deleted = false;
  /// Why the file could not be opened, counted or cleared (nothing was
  /// deleted then); empty when nothing failed.
  std::string error;
};

class VelmoraDb : public HistoryStore {
 public:
  /// `userName` goes into every stored history row. `busyTimeoutMs`: how long
  /// write-back and master reset wait for a database file another program
  /// (another user's run) holds locked.
  VelmoraDb(const Folders& folders, std::string userName, Clock clock = SystemClock(),
            int busyTimeoutMs = 10000);
  ~VelmoraDb() override;
  VelmoraDb(const VelmoraDb&) = delete;
  VelmoraDb& operator=(const VelmoraDb&) = delete;

  /// Start-up: copies the database file into memory with SQLite's online
  /// backup, creates the temporary tables and restores an unfinished run's
  /// journal. On failure (missing or unreadable file) the result carries
  /// kCannotConnectMessage and the object must not be used further.
  /// This run's history journal (created with the first stored row).
  const std::filesystem::path& journalFile() const { return journal_.file(); }

  StartupResult start();
  bool isWorking() const { return memory_ != nullptr; }

  /// Write-back at exit (see the header comment); closes the working copy.
  /// Every step runs even when an earlier one failed.
  WriteBackResult writeBack();

  /// The working copy's `Muni` table written into the database file in one
  /// transaction (the command line's "都道府県市区町村Table再作成", whose
  /// rebuilt list would otherwise end with the run). Empty on success, else
  /// the reason; the file is then unchanged.
  std::string saveMunicipalitiesToFile();

  /// "DB最適化": VACUUM of the working copy. False on failure (show
  /// kCompactFailedMessage).
  bool compact();

  /// "マスターSqliteDBの検索履歴削除": counts the history rows of the database
  /// file, asks `confirm` with MasterResetQuestion(count) and on true deletes
  /// them from the file. The working copy is not touched. A file that cannot
  /// be opened, counted or cleared is reported in `error` (no question is
  /// asked when it cannot be counted).
  MasterResetResult masterReset(const std::function<bool(std::string_view question)>& confirm);

  // ---- history (the web-answer cache) ----

  /// `RequestHistryInsert`: appends one row (InqTime now, this user) to the
  /// working copy, in its own transaction, and then to the journal. A failed
  /// insert is rolled back (nothing stored) and reported in the result, as is
  /// a row that reached the working copy but not the journal. Never throws
  /// SqliteError.
  HistoryInsertResult requestHistoryInsert(std::string_view service, std::string_view lat,
                                           std::string_view lon, std::string_view reqPosAdd,
                                           std::string_view resPosAdd, std::string_view elevation);

  /// `NumOfTodayUseg`: rows stored today (local date) whose service name
  /// starts with `serviceName`.
  StoreResult<std::int64_t> numOfTodayUsage(std::string_view serviceName);

  // The lookups never throw SqliteError: a failed read comes back as a
  // HistoryLookup with `error` set, so that callers can tell it from a miss.

  /// `FindPlaceNameByLatLon`: the PlaceName of the first row (natural order)
  /// of `service` with exactly these Lat and Lon texts whose PlaceName is not
  /// empty; no value on a miss.
  HistoryLookup<std::string> findPlaceNameByLatLon(std::string_view service, std::string_view lat,
                                                   std::string_view lon) override;
  /// `FindElevationByLatLon`: the same for a non-empty Elevation.
  HistoryLookup<std::string> findElevationByLatLon(std::string_view service, std::string_view lat,
                                                   std::string_view lon) override;
  /// `FindLatLonByPlaceName`: the first row of `service` whose PlaceName is
  /// exactly `key`, whatever its values (an empty stored answer is a hit).
  HistoryLookup<LatLonFromHistory> findLatLonByPlaceName(std::string_view service,
                                                         std::string_view key) override;

  /// `requestHistoryInsert` (the key columns need no telling here).
  HistoryInsertResult storeAnswer(HistoryKeyColumns key, std::string_view service, std::string_view lat,
                                  std::string_view lon, std::string_view reqPosAdd,
                                  std::string_view resPosAdd, std::string_view elevation) override;

  /// Rows whose service matches the SQL LIKE `pattern` ("" = every row).
  /// The file is one program folder's own: every row counts, whoever asked
  /// (`owners` makes no difference).
  StoreResult<std::int64_t> countHistory(std::string_view pattern,
                                         HistoryOwners owners = HistoryOwners::Mine) override;
  /// Deletes them (in one transaction; on failure nothing changed).
  StoreStatus deleteHistory(std::string_view pattern, HistoryOwners owners = HistoryOwners::Mine) override;
  StoreResult<std::vector<HistoryRow>> listHistory(std::optional<std::string_view> service) override;

  StoreResult<std::vector<Replacement>> replacementsInApplyOrder() override;
  StoreResult<std::vector<ReplacementRow>> replacementRows() override;
  StoreResult<std::int64_t> saveReplacement(const ReplacementRow& row) override;
  StoreStatus deleteReplacement(std::int64_t id) override;

  /// One row of `Zahyoukei`: a plane rectangular system, its origin and the
  /// area it covers, all as stored.
  struct PlaneSystemRow {
    std::string keiNo, lat0, lon0, hani;
  };
  /// The systems in the order of their numbers, or why the table cannot be
  /// read (also when the database is not working).
  StoreResult<std::vector<PlaneSystemRow>> planeSystemRows();

  /// Every history row, in natural order, optionally of one service (exact).
  std::vector<HistoryRow> historyRows(std::optional<std::string_view> service = std::nullopt);

  /// "Delete  From UsedFileList" (the file-usage table of the database).
  StoreStatus clearUsedFileListTable();

  /// The working connection, for the queries of other modules. Valid between
  /// a successful start() and writeBack().
  SqliteConnection& connection();

  const Folders& folders() const { return folders_; }

 private:
  SqliteStatement& cached(std::string_view sql);
  void createTemporaryTables();
  int restoreJournal();
  int restoreRows(const std::vector<HistoryRow>& rows);
  void runScript(const char* savepoint, std::string_view fileName, bool& ran, WriteBackResult& result);

  const Folders& folders_;
  std::string userName_;
  Clock clock_;
  int busyTimeoutMs_;
  HistoryJournal journal_;
  std::vector<std::unique_ptr<HistoryJournal>> taken_over_;  // journals of ended runs, locked
  std::unique_ptr<SqliteConnection> memory_;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> statements_;
  std::int64_t lastIdAtStart_ = 0;
};

}  // namespace velmora::store
