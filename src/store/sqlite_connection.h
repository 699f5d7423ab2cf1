#pragma once
// A thin owner of one SQLite connection and its prepared statements. Every
// value reaches SQL as a bound parameter; statement texts are fixed by the
// callers. Failures throw SqliteError carrying SQLite's message. SQLite's
// own header stays inside the store: no other folder reaches it.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace velmora::store {

/// The busy timeout every connection starts with.
inline constexpr int kDefaultBusyTimeoutMs = 10000;

class SqliteError : public std::runtime_error {
 public:
  SqliteError(int code, const std::string& message) : std::runtime_error(message), code_(code) {}
  /// SQLite's primary result code (SQLITE_BUSY, SQLITE_READONLY, ...).
  int code() const { return code_; }

 private:
  int code_;
};

/// A prepared statement; move-only. Parameters are numbered from 1.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(SqliteStatement&& other) noexcept;
  SqliteStatement& operator=(SqliteStatement&&) = delete;
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  SqliteStatement& bind(int index, std::string_view text);
  SqliteStatement& bind(int index, std::int64_t value);
  SqliteStatement& bind(int index, double value);

  /// Advances to the next row; false when the statement is done.
  bool step();
  /// Runs a statement that returns no rows (or ignores them).
  void run();
  /// Resets the statement so it can run again with new bindings.
  void reset();

  /// Column values of the current row (0-based). NULL reads as "" or 0.
  std::string text(int column) const;
  std::int64_t integer(int column) const;
  double real(int column) const;
  bool isNull(int column) const;

 private:
  sqlite3* db_;
  sqlite3_stmt* stmt_ = nullptr;
};

enum class OpenMode { ReadOnly, ReadWrite, ReadWriteCreate };

/// One connection. Opened in defensive mode with untrusted schema content
/// (no schema-defined SQL functions or virtual tables run with side effects).
class SqliteConnection {
 public:
  /// ":memory:" opens a private in-memory database.
  SqliteConnection(const std::string& path, OpenMode mode);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  sqlite3* handle() const { return db_; }

  /// Runs one or more statements separated by ";" (no parameters).
  void execute(std::string_view sql);
  SqliteStatement prepare(std::string_view sql) { return SqliteStatement(db_, sql); }

  /// Waits up to this long for a locked database file before SQLITE_BUSY.
  /// How long a statement waits for a busy database; kDefaultBusyTimeoutMs
  /// from the start.
  void setBusyTimeout(int milliseconds);

  /// The rowid of the row the last successful INSERT on this connection added.
  std::int64_t lastInsertRowId() const;

  /// The single integer of a one-row, one-column query with optional text
  /// parameters.
  std::int64_t scalar(std::string_view sql, const std::vector<std::string>& params = {});

 private:
  sqlite3* db_ = nullptr;
};

/// A transaction that rolls back unless committed (also on exceptions).
class SqliteTransaction {
 public:
  explicit SqliteTransaction(SqliteConnection& connection, bool immediate = false);
  ~SqliteTransaction();
  SqliteTransaction(const SqliteTransaction&) = delete;
  SqliteTransaction& operator=(const SqliteTransaction&) = delete;
  void commit();

 private:
  SqliteConnection& connection_;
  bool open_ = true;
};

}  // namespace velmora::store
