#pragma once
// A thin owner of one PostgreSQL connection (libpq). Every value reaches SQL
// as a parameter sent apart from the statement, and every result comes back
// in binary form, so that texts travel byte for byte (quotes, ';', NUL).
// Failures throw PgError carrying libpq's message. libpq's own header stays
// inside the store: no other folder reaches it.
//
// The password never comes from the program's configuration: libpq finds it
// itself (PGPASSWORD, PGPASSFILE, ~/.pgpass), as it finds sslmode and the
// other PG* settings of the environment.

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

struct pg_conn;
struct pg_result;

namespace velmora::store {

class PgError : public std::runtime_error {
 public:
  enum class Kind {
    Connect,         ///< no connection (server down, wrong name, refused login)
    ConnectionLost,  ///< the connection broke while a statement ran
    Statement,       ///< the server refused the statement (see `sqlState`)
  };
  PgError(Kind kind, const std::string& message, std::string sqlState = {})
      : std::runtime_error(message), kind_(kind), sql_state_(std::move(sqlState)) {}
  Kind kind() const { return kind_; }
  /// The five-character SQLSTATE of a refused statement ("42501": no right).
  const std::string& sqlState() const { return sql_state_; }

 private:
  Kind kind_;
  std::string sql_state_;
};

/// One statement parameter: `bytes` are sent as they are (binary format),
/// or SQL NULL when `null`.
struct PgParam {
  std::string_view bytes;
  bool null = false;
};

/// A statement's rows; move-only. Values are the binary forms: text and
/// bytea as their bytes, bigint as eight big-endian bytes (see `integer`).
class PgResult {
 public:
  explicit PgResult(pg_result* result) : result_(result) {}
  PgResult(PgResult&&) noexcept = default;
  PgResult& operator=(PgResult&&) noexcept = default;

  int rows() const;
  /// The bytes of a value; "" for NULL.
  std::string text(int row, int column) const;
  /// A bigint (int8) or integer (int4) value; 0 for NULL.
  std::int64_t integer(int row, int column) const;
  /// Rows changed by an INSERT, UPDATE or DELETE.
  std::int64_t affected() const;

 private:
  struct Free {
    void operator()(pg_result* r) const;
  };
  std::unique_ptr<pg_result, Free> result_;
};

/// What a connection string names, checked before anything is sent.
struct PgConnectionStringCheck {
  /// Empty when the string can be used; else why not (libpq's words, or that
  /// it holds a password).
  std::string problem;
  bool holdsPassword = false;
  /// Host (or socket folder), port and database, for the status line; never
  /// the password.
  std::string serverLabel;
};
PgConnectionStringCheck CheckPgConnectionString(std::string_view connectionString);

class PgConnection {
 public:
  /// Connects, waiting at most `connectTimeoutSeconds` (the string's own
  /// connect_timeout wins). Throws PgError(Connect) with libpq's message.
  PgConnection(std::string_view connectionString, int connectTimeoutSeconds);
  ~PgConnection();
  PgConnection(const PgConnection&) = delete;
  PgConnection& operator=(const PgConnection&) = delete;

  /// Runs one statement with its parameters ($1, $2, ...). Throws PgError:
  /// ConnectionLost when the connection broke, Statement otherwise.
  PgResult run(std::string_view sql, const std::vector<PgParam>& params = {});
  /// Several statements without parameters (schema set-up).
  void execute(std::string_view sql);

  /// The user name the server knows this connection by.
  std::string serverUser() const;

 private:
  PgResult check(pg_result* result);
  pg_conn* connection_ = nullptr;
};

/// BEGIN on construction; ROLLBACK in the destructor unless committed.
class PgTransaction {
 public:
  explicit PgTransaction(PgConnection& connection);
  ~PgTransaction();
  PgTransaction(const PgTransaction&) = delete;
  PgTransaction& operator=(const PgTransaction&) = delete;
  void commit();

 private:
  PgConnection& connection_;
  bool done_ = false;
};

}  // namespace velmora::store
