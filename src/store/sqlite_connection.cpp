/*
 * Wraps the SQLite C API. SqliteConnection opens and owns the handle and prepares SqliteStatement
 * objects, each of which owns its sqlite3_stmt and is stepped row by row. SqliteTransaction sends
 * BEGIN and COMMIT, and its destructor rolls back when commit was not reached. Every failing call
 * throws SqliteError with the primary result code. The connection closes with sqlite3_close_v2,
 * which waits to close until the statements are finalized.
 */
#include "store/sqlite_connection.h"

#include <sqlite3.h>

namespace velmora::store {

namespace {

// The handle's message is more specific than the generic code text. & 0xff keeps the primary code,
// so SQLITE_BUSY_SNAPSHOT (517) becomes 5, SQLITE_BUSY.
[[noreturn]] void Fail(sqlite3* db, int code) {
  std::string message = db != nullptr ? sqlite3_errmsg(db) : sqlite3_errstr(code);
  throw SqliteError(code & 0xff, message);
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : db_(db) {
  // Passing the size means the view need not be NUL-terminated; the unused tail argument means
  // only the first statement is compiled.
  const int rc = sqlite3_prepare_v2(db, sql.data(), static_cast<int>(sql.size()), &stmt_, nullptr);
  if (rc != SQLITE_OK) {
    // Finalizing null is a no-op, and clearing stmt_ leaves nothing to the destructor.
    sqlite3_finalize(stmt_);
    stmt_ = nullptr;
    Fail(db, rc);
  }
}

SqliteStatement::~SqliteStatement() { sqlite3_finalize(stmt_); }

SqliteStatement::SqliteStatement(SqliteStatement&& other) noexcept : db_(other.db_), stmt_(other.stmt_) {
  // The moved-from object keeps a null statement, so only one destructor finalizes it.
  other.stmt_ = nullptr;
}

SqliteStatement& SqliteStatement::bind(int index, std::string_view text) {
  const int rc =
      sqlite3_bind_text(stmt_, index, text.data(), static_cast<int>(text.size()), SQLITE_TRANSIENT);
  if (rc != SQLITE_OK) Fail(db_, rc);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, std::int64_t value) {
  const int rc = sqlite3_bind_int64(stmt_, index, value);
  if (rc != SQLITE_OK) Fail(db_, rc);
  return *this;
}

SqliteStatement& SqliteStatement::bind(int index, double value) {
  const int rc = sqlite3_bind_double(stmt_, index, value);
  if (rc != SQLITE_OK) Fail(db_, rc);
  return *this;
}

bool SqliteStatement::step() {
  const int rc = sqlite3_step(stmt_);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  // Fail never returns, so no value is needed after it.
  Fail(db_, rc);
}

void SqliteStatement::run() {
  while (step()) {
  }
}

void SqliteStatement::reset() {
  // Clearing the bindings as well means a rerun starts with every parameter NULL instead of the
  // old values.
  sqlite3_reset(stmt_);
  sqlite3_clear_bindings(stmt_);
}

std::string SqliteStatement::text(int column) const {
  const auto* p = sqlite3_column_text(stmt_, column);
  // A NULL column gives a null pointer and reads as "". The length comes from column_bytes, so
  // embedded NUL bytes are kept.
  if (p == nullptr) return {};
  return std::string(reinterpret_cast<const char*>(p),
                     static_cast<std::size_t>(sqlite3_column_bytes(stmt_, column)));
}

std::int64_t SqliteStatement::integer(int column) const { return sqlite3_column_int64(stmt_, column); }
double SqliteStatement::real(int column) const { return sqlite3_column_double(stmt_, column); }
bool SqliteStatement::isNull(int column) const { return sqlite3_column_type(stmt_, column) == SQLITE_NULL; }

SqliteConnection::SqliteConnection(const std::string& path, OpenMode mode) {
  // NOFOLLOW refuses a path that is a symbolic link.
  int flags = SQLITE_OPEN_NOFOLLOW;
  switch (mode) {
    case OpenMode::ReadOnly:
      flags |= SQLITE_OPEN_READONLY;
      break;
    case OpenMode::ReadWrite:
      flags |= SQLITE_OPEN_READWRITE;
      break;
    case OpenMode::ReadWriteCreate:
      flags |= SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
      break;
  }
  // The flags are replaced whole, so ":memory:" opens writable even in ReadOnly mode and without
  // NOFOLLOW.
  if (path == ":memory:") flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE;
  const int rc = sqlite3_open_v2(path.c_str(), &db_, flags, nullptr);
  if (rc != SQLITE_OK) {
    const std::string message = db_ != nullptr ? sqlite3_errmsg(db_) : sqlite3_errstr(rc);
    // open_v2 can hand back a handle even when it fails, so it is closed here; closing null is
    // harmless.
    sqlite3_close(db_);
    db_ = nullptr;
    throw SqliteError(rc & 0xff, message + ": " + path);
  }
  // With extended codes off, rc and the statement errors carry primary codes.
  sqlite3_extended_result_codes(db_, 0);
  // Every reader and writer waits for a database another run holds briefly
  // instead of failing with "database is locked".
  sqlite3_busy_timeout(db_, kDefaultBusyTimeoutMs);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
  sqlite3_db_config(db_, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
}

SqliteConnection::~SqliteConnection() { sqlite3_close_v2(db_); }

void SqliteConnection::execute(std::string_view sql) {
  const std::string text(sql);
  char* error = nullptr;
  const int rc = sqlite3_exec(db_, text.c_str(), nullptr, nullptr, &error);
  if (rc != SQLITE_OK) {
    std::string message = error != nullptr ? error : sqlite3_errstr(rc);
    sqlite3_free(error);
    throw SqliteError(rc & 0xff, message);
  }
}

void SqliteConnection::setBusyTimeout(int milliseconds) { sqlite3_busy_timeout(db_, milliseconds); }

std::int64_t SqliteConnection::scalar(std::string_view sql, const std::vector<std::string>& params) {
  SqliteStatement statement = prepare(sql);
  for (std::size_t i = 0; i < params.size(); ++i) statement.bind(static_cast<int>(i + 1), params[i]);
  // No row gives 0, and so does a NULL value.
  return statement.step() ? statement.integer(0) : 0;
}

SqliteTransaction::SqliteTransaction(SqliteConnection& connection, bool immediate) : connection_(connection) {
  connection_.execute(immediate ? "BEGIN IMMEDIATE" : "BEGIN");
}

SqliteTransaction::~SqliteTransaction() {
  // Uses the raw exec so the destructor never throws; a rollback failure is ignored.
  if (open_) sqlite3_exec(connection_.handle(), "ROLLBACK", nullptr, nullptr, nullptr);
}

void SqliteTransaction::commit() {
  connection_.execute("COMMIT");
  // open_ is cleared only after COMMIT succeeds, so a failed commit is still rolled back by the
  // destructor.
  open_ = false;
}

std::int64_t SqliteConnection::lastInsertRowId() const { return sqlite3_last_insert_rowid(db_); }

}  // namespace velmora::store
