/*
 * Implements VelmoraDb. start copies the database file into an in-memory connection with SQLite's
 * online backup, notes the highest history ID, adds temporary tables and triggers that record
 * deletions and replacement-list changes, and re-inserts rows from journals of ended runs. During
 * the run every query works on that in-memory copy, with statements cached by their SQL text.
 * writeBack attaches the file as DisckDB, gathers the rows above the start ID, runs the delete and
 * insert scripts under one write lock, clears the journals only if the insert script went through,
 * and then closes the copy and vacuums the file. masterReset and saveMunicipalitiesToFile reach
 * the file through the same alias and detach it afterwards.
 */
#include "store/velmora_db.h"

#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <sstream>

namespace velmora::store {

namespace {

// Resolved through folders_.sqlScriptPath; writeBack always runs the delete script before the
// insert script.
constexpr std::string_view kDeleteScript = "Delete_RevGeoMetriHistory.sql";
constexpr std::string_view kInsertScript = "Insert_RevGeoMetriHistory.sql";

// Reads the bytes unchanged and returns nullopt only when the file cannot be opened, so an empty
// script file comes back as an empty string, not as a missing script.
std::optional<std::string> ReadTextFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return std::nullopt;
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

// The path is bound as a parameter, so quotes or spaces in it need no escaping. DisckDB is the
// name every file-side statement here uses. Throws on failure, and the callers catch it.
void AttachDiskFile(SqliteConnection& connection, const std::filesystem::path& path) {
  connection.prepare("ATTACH DATABASE ?1 AS DisckDB").bind(1, path.string()).run();
}

// Errors are swallowed so that cleanup paths can call this whatever state the attach or a failed
// transaction left behind.
void DetachDiskFile(SqliteConnection& connection) {
  try {
    connection.execute("DETACH DATABASE DisckDB");
  } catch (const SqliteError&) {
  }
}

// Accepts both the single shared journal name and the per-run names built from the prefix, so both
// kinds are taken over at start.
bool IsJournalName(const std::string& name) {
  return name == kHistoryJournalName || IsRunJournalName(name, kHistoryJournalPrefix);
}

}  // namespace

// The count is spliced into fixed text; for example, 42 puts "42件" just before the closing
// question.
std::string MasterResetQuestion(std::int64_t count) {
  return "マスタデータベースの履歴を削除すると、すべてのユーザーのインターネットサービス照会履歴のキャッシュ"
         "が削除さ"
         "れ\r\n以後は改めてインターネットサービスにアクセスをします\r\nサーバーへの負荷を避けるため、やむを"
         "得ない場合を"
         "除き、削除しないでください\r\nこのことを理解したうえで" +
         std::to_string(count) + "件の履歴を削除してよろしいですか？";
}

// Nothing is opened here. Only the path of this run's journal is fixed, and it is built from the
// prefix in the per-user folder.
VelmoraDb::VelmoraDb(const Folders& folders, std::string userName, Clock clock, int busyTimeoutMs)
    : folders_(folders),
      userName_(std::move(userName)),
      clock_(std::move(clock)),
      busyTimeoutMs_(busyTimeoutMs),
      journal_(folders.userFilePath(RunJournalName(kHistoryJournalPrefix))) {}

// Cached statements are dropped before the connection they were prepared on.
VelmoraDb::~VelmoraDb() {
  statements_.clear();
  memory_.reset();
}

// Throws SQLITE_MISUSE rather than dereferencing null, both before a successful start and after
// writeBack has closed the copy.
SqliteConnection& VelmoraDb::connection() {
  if (!memory_) throw SqliteError(SQLITE_MISUSE, "the working database is not open");
  return *memory_;
}

// A hit is reset so it can be stepped again from the start. The returned reference stays valid
// only until statements_ is next cleared, which start, writeBack, compact and masterReset all do.
SqliteStatement& VelmoraDb::cached(std::string_view sql) {
  auto it = statements_.find(std::string(sql));
  if (it == statements_.end()) {
    it = statements_.emplace(std::string(sql), std::make_unique<SqliteStatement>(connection().prepare(sql)))
             .first;
  } else {
    it->second->reset();
  }
  return *it->second;
}

// Clearing the cache and the old copy first means a repeated start never mixes statements from two
// connections.
StartupResult VelmoraDb::start() {
  StartupResult result;
  statements_.clear();
  memory_.reset();
  try {
    // Kept local until the copy and the history query both succeed, so any failure leaves memory_
    // null and isWorking false.
    auto memory = std::make_unique<SqliteConnection>(":memory:", OpenMode::ReadWriteCreate);
    memory->execute("PRAGMA temp_store = MEMORY");
    const std::filesystem::path file = folders_.databasePath();
    if (!std::filesystem::is_regular_file(file))
      throw SqliteError(SQLITE_CANTOPEN, "no database file: " + file.string());
    {
      // Read-only and scoped, so the file's handle closes as soon as the copy is made.
      SqliteConnection disk(file.string(), OpenMode::ReadOnly);
      disk.setBusyTimeout(busyTimeoutMs_);
      sqlite3_backup* backup = sqlite3_backup_init(memory->handle(), "main", disk.handle(), "main");
      if (backup == nullptr)
        throw SqliteError(sqlite3_errcode(memory->handle()), sqlite3_errmsg(memory->handle()));
      // A step count of -1 copies every page in one call. finish runs before rc is checked, so the
      // backup object is released on failure too.
      const int rc = sqlite3_backup_step(backup, -1);
      sqlite3_backup_finish(backup);
      if (rc != SQLITE_DONE)
        throw SqliteError(rc, std::string("online backup failed: ") + sqlite3_errstr(rc));
    }
    // A file that is not a database, or one without the history table, is no
    // working database either.
    lastIdAtStart_ = memory->scalar("SELECT coalesce(max(ID), 0) FROM RevGeoMetriHistory");
    memory_ = std::move(memory);
  } catch (const std::exception& e) {
    result.message = std::string(kCannotConnectMessage);
    result.detail = e.what();
    return result;
  }
  createTemporaryTables();
  // Runs after the temporary tables exist. Restored rows get IDs above lastIdAtStart_, so this
  // run's writeBack carries them along with its own rows.
  result.journalRowsRestored = restoreJournal();
  result.ok = true;
  return result;
}

// Each statement gets its own transaction, so one that fails (a missing AddReplacement table, say)
// drops only itself. The delete trigger logs IDs up to the start maximum only. With lastIdAtStart_
// = 120, deleting row 100 is recorded, while deleting row 130, stored this run and never in the
// file, is not. An update logs the old pair as removed and the new pair as added.
void VelmoraDb::createTemporaryTables() {
  // Written into the trigger text, so the threshold stays fixed at its start value.
  const std::string last = std::to_string(lastIdAtStart_);
  const std::vector<std::string> statements = {
      "Create temp Table temp_LatLonDuplicateCheck1\n"
      "(ID Integer, RowNo Integer, PosAdd nvarChar(100), Lat nvarChar(100), Lon nvarChar(100), RCol "
      "nvarChar(5), "
      "PRIMARY KEY(ID AUTOINCREMENT))",
      "Create temp Table temp_LatLonDuplicateCheck2\n"
      "(ID Integer, RowNo Integer, PosAdd nvarChar(100), Lat nvarChar(100), Lon nvarChar(100), RCol "
      "nvarChar(5), "
      "PRIMARY KEY(ID AUTOINCREMENT))",
      // Older database files may lack the lookup indexes.
      "CREATE INDEX IF NOT EXISTS main.RevGeoMetriHistory_ServiceLatLon ON RevGeoMetriHistory (Service, Lat, "
      "Lon)",
      "CREATE INDEX IF NOT EXISTS main.RevGeoMetriHistory_ServicePlaceName ON RevGeoMetriHistory (Service, "
      "PlaceName)",
      "CREATE TEMP TABLE temp_DeletedHistoryIds (ID INTEGER PRIMARY KEY)",
      "CREATE TEMP TRIGGER temp_HistoryDeleted AFTER DELETE ON main.RevGeoMetriHistory WHEN old.ID <= " +
          last + " BEGIN INSERT OR IGNORE INTO temp_DeletedHistoryIds (ID) VALUES (old.ID); END",
      "CREATE TEMP TABLE temp_AddReplacementRemoved (PopularName TEXT, ReplacementName TEXT)",
      "CREATE TEMP TABLE temp_AddReplacementAdded (PopularName TEXT, ReplacementName TEXT)",
      "CREATE TEMP TRIGGER temp_ReplacementInserted AFTER INSERT ON main.AddReplacement BEGIN "
      "INSERT INTO temp_AddReplacementAdded VALUES (new.PopularName, new.ReplacementName); END",
      "CREATE TEMP TRIGGER temp_ReplacementDeleted AFTER DELETE ON main.AddReplacement BEGIN "
      "DELETE FROM temp_AddReplacementAdded WHERE PopularName IS old.PopularName AND ReplacementName IS "
      "old.ReplacementName; "
      "INSERT INTO temp_AddReplacementRemoved VALUES (old.PopularName, old.ReplacementName); END",
      "CREATE TEMP TRIGGER temp_ReplacementUpdated AFTER UPDATE ON main.AddReplacement BEGIN "
      "DELETE FROM temp_AddReplacementAdded WHERE PopularName IS old.PopularName AND ReplacementName IS "
      "old.ReplacementName; "
      "INSERT INTO temp_AddReplacementRemoved VALUES (old.PopularName, old.ReplacementName); "
      "INSERT INTO temp_AddReplacementAdded VALUES (new.PopularName, new.ReplacementName); END",
  };
  for (const std::string& sql : statements) {
    try {
      SqliteTransaction transaction(*memory_);
      memory_->execute(sql);
      transaction.commit();
    } catch (const SqliteError&) {
      // Rolled back; the run goes on without it.
    }
  }
}

// The taken-over journals are kept in taken_over_ until writeBack, which clears their contents
// only after the insert script ran. The return value sums only the rows that were actually
// inserted.
int VelmoraDb::restoreJournal() {
  int restored = 0;
  for (auto& journal : TakeOverEndedJournals(journal_.file().parent_path(), IsJournalName, journal_.file())) {
    restored += restoreRows(journal->read());
    taken_over_.push_back(std::move(journal));
  }
  return restored;
}

// Rows are matched on all eight columns. With three journal rows of which one is already in the
// copy, two are inserted and 2 is returned. Any SQLite error rolls back the whole batch and
// returns 0.
int VelmoraDb::restoreRows(const std::vector<HistoryRow>& rows) {
  if (rows.empty()) return 0;
  int restored = 0;
  try {
    SqliteTransaction transaction(*memory_);
    SqliteStatement exists = memory_->prepare(
        "SELECT 1 FROM RevGeoMetriHistory WHERE Service IS ?1 AND Lat IS ?2 AND Lon IS ?3 AND PlaceName IS "
        "?4 "
        "AND CandidatePlaceName IS ?5 AND Elevation IS ?6 AND InqTime IS ?7 AND UserName IS ?8 LIMIT 1");
    SqliteStatement insert = memory_->prepare(
        "INSERT INTO RevGeoMetriHistory (Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, "
        "InqTime, "
        "UserName) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
    for (const HistoryRow& row : rows) {
      const std::string* values[] = {
          &row.service,   &row.lat,     &row.lon,     &row.placeName, &row.candidatePlaceName,
          &row.elevation, &row.inqTime, &row.userName};
      exists.reset();
      for (int i = 0; i < 8; ++i) exists.bind(i + 1, *values[i]);
      if (exists.step()) continue;  // already in the file: that run's write-back got through
      insert.reset();
      for (int i = 0; i < 8; ++i) insert.bind(i + 1, *values[i]);
      insert.run();
      ++restored;
    }
    transaction.commit();
  } catch (const SqliteError&) {
    return 0;
  }
  return restored;
}

// A savepoint nested inside writeBack's BEGIN IMMEDIATE. On failure, ROLLBACK TO undoes only this
// script and RELEASE pops the savepoint, so the outer transaction stays open for the next script.
// `ran` becomes true only after a clean RELEASE.
void VelmoraDb::runScript(const char* savepoint, std::string_view fileName, bool& ran,
                          WriteBackResult& result) {
  const std::filesystem::path path = folders_.sqlScriptPath(fileName);
  const std::optional<std::string> script = ReadTextFile(path);
  if (!script) {
    result.problems.push_back("missing script: " + path.string());
    return;
  }
  const std::string name(savepoint);
  try {
    memory_->execute("SAVEPOINT " + name);
  } catch (const SqliteError& e) {
    result.problems.push_back(path.string() + ": " + e.what());
    return;
  }
  try {
    memory_->execute(*script);
    memory_->execute("RELEASE " + name);
    ran = true;
  } catch (const SqliteError& e) {
    result.problems.push_back(path.string() + ": " + e.what());
    // Raw calls whose errors are ignored, so this cleanup cannot throw out of the catch block.
    sqlite3_exec(memory_->handle(), ("ROLLBACK TO " + name).c_str(), nullptr, nullptr, nullptr);
    sqlite3_exec(memory_->handle(), ("RELEASE " + name).c_str(), nullptr, nullptr, nullptr);
  }
}

// Replaces every row of the file's Muni table with the copy's rows. On error the transaction is
// rolled back and rethrown to build the message. The detach at the end runs in both outcomes.
std::string VelmoraDb::saveMunicipalitiesToFile() {
  if (!memory_) return "no working database";
  const std::filesystem::path file = folders_.databasePath();
  // Set on the in-memory connection, because the attached file is reached through it.
  memory_->setBusyTimeout(busyTimeoutMs_);
  try {
    AttachDiskFile(*memory_, file);
  } catch (const SqliteError& e) {
    return "attach " + file.string() + ": " + e.what();
  }
  std::string problem;
  try {
    // IMMEDIATE takes the file's write lock before any change, waiting up to the busy timeout.
    memory_->execute("BEGIN IMMEDIATE");
    try {
      memory_->execute("DELETE FROM DisckDB.Muni");
      memory_->execute(
          "INSERT INTO DisckDB.Muni (MuniCD, Prefecture, City) SELECT MuniCD, Prefecture, City FROM "
          "main.Muni");
      memory_->execute("COMMIT");
    } catch (const SqliteError&) {
      sqlite3_exec(memory_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      throw;
    }
  } catch (const SqliteError& e) {
    problem = file.string() + ": " + e.what();
  }
  DetachDiskFile(*memory_);
  return problem;
}

WriteBackResult VelmoraDb::writeBack() {
  WriteBackResult result;
  // With no working copy, every flag stays false and no problem is listed.
  if (!memory_) return result;
  statements_.clear();
  const std::filesystem::path file = folders_.databasePath();
  memory_->setBusyTimeout(busyTimeoutMs_);

  // 1. Attach the file.
  try {
    // With no file, attached stays false, so the lock and both scripts are skipped below.
    if (!std::filesystem::is_regular_file(file)) throw SqliteError(SQLITE_CANTOPEN, "no database file");
    AttachDiskFile(*memory_, file);
    result.attached = true;
  } catch (const std::exception& e) {
    result.problems.push_back("attach " + file.string() + ": " + e.what());
  }

  // 2. This run's history rows.
  try {
    SqliteTransaction transaction(*memory_);
    // Dropped first so that a repeated call does not add to an earlier table.
    memory_->execute("DROP TABLE IF EXISTS temp.temp_RevGeoMetriHistory");
    memory_->execute(
        "CREATE TEMP TABLE temp_RevGeoMetriHistory AS SELECT * FROM main.RevGeoMetriHistory WHERE 0");
    // For example, with 120 as the start maximum and rows 121 to 125 stored this run, five rows
    // are copied and rowsCarried is 5.
    memory_
        ->prepare(
            "INSERT INTO temp.temp_RevGeoMetriHistory SELECT * FROM main.RevGeoMetriHistory WHERE ID > ?1")
        .bind(1, lastIdAtStart_)
        .run();
    transaction.commit();
    result.historyCollected = true;
    result.rowsCarried = memory_->scalar("SELECT count(*) FROM temp.temp_RevGeoMetriHistory");
  } catch (const SqliteError& e) {
    result.problems.push_back("collect history: " + std::string(e.what()));
  }

  // 3./4. The two scripts, each undone on failure, both in one write
  // transaction on the file so that another user's write-back cannot come
  // between them.
  bool outerOpen = false;
  if (result.attached) {
    try {
      // Taken only when the file is attached.
      memory_->execute("BEGIN IMMEDIATE");
      outerOpen = true;
    } catch (const SqliteError& e) {
      result.problems.push_back("lock " + file.string() + ": " + e.what());
    }
  }
  if (outerOpen) {
    runScript("delete_step", kDeleteScript, result.deleteScriptRan, result);
    runScript("insert_step", kInsertScript, result.insertScriptRan, result);
    try {
      memory_->execute("COMMIT");
    } catch (const SqliteError& e) {
      result.problems.push_back("commit " + file.string() + ": " + e.what());
      sqlite3_exec(memory_->handle(), "ROLLBACK", nullptr, nullptr, nullptr);
      // After a failed commit both flags are reset, so the journals are kept and the user message
      // below is set whenever rows were waiting.
      result.deleteScriptRan = result.insertScriptRan = false;
    }
  } else {
    // Without the lock the scripts do not run, but missing script files are still listed as
    // problems.
    for (std::string_view name : {kDeleteScript, kInsertScript}) {
      if (!std::filesystem::exists(folders_.sqlScriptPath(name)))
        result.problems.push_back("missing script: " + folders_.sqlScriptPath(name).string());
    }
  }

  // Journals are emptied only when the insert script committed; otherwise they stay for the next
  // start's restoreJournal.
  if (result.insertScriptRan) {
    journal_.clear();
    for (auto& journal : taken_over_) journal->clear();
    taken_over_.clear();
  } else if (result.rowsCarried > 0) {
    result.userMessage =
        "検索履歴をデータベースファイルに保存できませんでした。\r\n履歴は次回の起動時に改めて保存します\r\n" +
        file.string();
  }

  // The run is over: its journals, saved or not, are free for the next start.
  journal_.release();
  taken_over_.clear();

  // 6. Detach; close the working copy.
  if (result.attached) DetachDiskFile(*memory_);
  // The copy is closed before compaction, which uses its own read-write connection. A failed
  // VACUUM leaves the earlier flags as they are.
  memory_.reset();

  // 7. Compact the file.
  try {
    SqliteConnection disk(file.string(), OpenMode::ReadWrite);
    disk.setBusyTimeout(busyTimeoutMs_);
    disk.execute("VACUUM");
    disk.execute("PRAGMA optimize;");
    result.compacted = true;
  } catch (const SqliteError& e) {
    result.problems.push_back("compact " + file.string() + ": " + e.what());
  }
  return result;
}

// Vacuums the in-memory copy, not the file. Cached statements are cleared first, since VACUUM
// fails while statements are still active. A copy that is not working surfaces as SqliteError from
// connection() and yields false.
bool VelmoraDb::compact() {
  try {
    statements_.clear();
    connection().execute("Vacuum");
    return true;
  } catch (const SqliteError&) {
    return false;
  }
}

MasterResetResult VelmoraDb::masterReset(const std::function<bool(std::string_view question)>& confirm) {
  MasterResetResult result;
  statements_.clear();
  SqliteConnection& db = connection();
  db.setBusyTimeout(busyTimeoutMs_);
  try {
    // If the attach fails, the method returns at once: confirmed stays false and nothing is
    // detached.
    AttachDiskFile(db, folders_.databasePath());
  } catch (const SqliteError& e) {
    result.error = e.what();
    return result;
  }
  try {
    result.rowsInFile = db.scalar("Select Count(*) From DisckDB.RevGeoMetriHistory");
    // The question is asked only after a successful count. A false answer leaves the file
    // untouched, and the working copy is never changed here.
    result.confirmed = confirm(MasterResetQuestion(result.rowsInFile));
    if (result.confirmed) {
      SqliteTransaction transaction(db);
      db.execute("Delete  From DisckDB.RevGeoMetriHistory");
      transaction.commit();
      result.deleted = true;
    }
  } catch (const SqliteError& e) {
    result.error = e.what();
  }
  DetachDiskFile(db);
  return result;
}

}  // namespace velmora::store
