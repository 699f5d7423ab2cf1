/*
 * Wraps libpq. PgConnection opens one connection with default time-outs and runs statements whose
 * parameters and results travel in binary form; check turns every failed result into a PgError of
 * the matching kind. PgResult owns a result and decodes its binary values. PgTransaction brackets
 * statements with BEGIN and COMMIT, and rolls back when it is destroyed uncommitted.
 * CheckPgConnectionString parses a connection string locally, without connecting, to flag an
 * embedded password and build a label for display.
 */
#include "store/pg_connection.h"

#include <libpq-fe.h>

#include <cstring>

namespace velmora::store {

namespace {

// Strips the trailing newlines and spaces from libpq messages; a null or blank message becomes a
// fixed text, so a PgError never carries an empty message.
std::string Trimmed(const char* message) {
  std::string text = message == nullptr ? "" : message;
  while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "unknown libpq error" : text;
}

}  // namespace

void PgResult::Free::operator()(pg_result* r) const { PQclear(r); }

int PgResult::rows() const { return PQntuples(result_.get()); }

std::string PgResult::text(int row, int column) const {
  // NULL gives "", so callers cannot tell NULL apart from an empty text. The explicit length keeps
  // any NUL bytes inside binary values.
  if (PQgetisnull(result_.get(), row, column)) return {};
  return std::string(PQgetvalue(result_.get(), row, column),
                     static_cast<std::size_t>(PQgetlength(result_.get(), row, column)));
}

std::int64_t PgResult::integer(int row, int column) const {
  if (PQgetisnull(result_.get(), row, column)) return 0;
  const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(result_.get(), row, column));
  const int length = PQgetlength(result_.get(), row, column);
  std::uint64_t value = 0;
  // Bytes arrive big-endian, so each one shifts the total left by eight. A four-byte int4 is
  // sign-extended, e.g. FF FF FF FE gives 0xFFFFFFFE and then -2; an eight-byte value is cast
  // directly.
  for (int i = 0; i < length; ++i) value = (value << 8) | bytes[i];
  if (length == 4) return static_cast<std::int32_t>(static_cast<std::uint32_t>(value));
  return static_cast<std::int64_t>(value);
}

std::int64_t PgResult::affected() const {
  const char* n = PQcmdTuples(result_.get());
  // PQcmdTuples gives an empty string for commands that report no count, which maps to 0.
  return n == nullptr || *n == '\0' ? 0 : std::stoll(n);
}

PgConnectionStringCheck CheckPgConnectionString(std::string_view connectionString) {
  PgConnectionStringCheck check;
  char* error = nullptr;
  const std::string text(connectionString);
  // c_str() would end the text at an embedded NUL, so libpq would parse a shorter string than the
  // one given.
  if (text.find('\0') != std::string::npos) {
    check.problem = "the connection string contains a NUL character";
    return check;
  }
  PQconninfoOption* options = PQconninfoParse(text.c_str(), &error);
  if (options == nullptr) {
    check.problem = Trimmed(error);
    PQfreemem(error);
    return check;
  }
  std::string host, port, dbname;
  for (PQconninfoOption* o = options; o->keyword != nullptr; ++o) {
    if (o->val == nullptr) continue;
    if (std::strcmp(o->keyword, "password") == 0) check.holdsPassword = true;
    if (std::strcmp(o->keyword, "host") == 0) host = o->val;
    // hostaddr fills the label only while no host has been seen, and a later host overwrites it,
    // so host wins in either order.
    if (std::strcmp(o->keyword, "hostaddr") == 0 && host.empty()) host = o->val;
    if (std::strcmp(o->keyword, "port") == 0) port = o->val;
    if (std::strcmp(o->keyword, "dbname") == 0) dbname = o->val;
  }
  PQconninfoFree(options);
  if (check.holdsPassword) check.problem = "the connection string holds a password";
  // E.g. host db1, port 5433 and dbname hist give "db1:5433/hist"; with no host the label starts
  // with "localhost". The label is built even when a problem was found.
  check.serverLabel = host.empty() ? "localhost" : host;
  if (!port.empty()) check.serverLabel += ":" + port;
  if (!dbname.empty()) check.serverLabel += "/" + dbname;
  return check;
}

PgConnection::PgConnection(std::string_view connectionString, int connectTimeoutSeconds) {
  // A time-out of zero or less falls back to 5 seconds; tcp_user_timeout takes milliseconds, so 5
  // becomes 5000.
  const int seconds = connectTimeoutSeconds > 0 ? connectTimeoutSeconds : 5;
  const std::string timeout = std::to_string(seconds);
  // A server that stops answering over TCP (a cable pulled, a machine gone)
  // breaks the connection after the same time instead of holding a command.
  const std::string unacknowledged = std::to_string(seconds * 1000);
  const std::string text(connectionString);
  // Later keywords win over the expanded string, earlier ones give way to it:
  // the time-out settings are defaults the string may override.
  const char* keywords[] = {"connect_timeout", "tcp_user_timeout", "fallback_application_name", "dbname",
                            nullptr};
  const char* values[] = {timeout.c_str(), unacknowledged.c_str(), "velmora", text.c_str(), nullptr};
  connection_ = PQconnectdbParams(keywords, values, /*expand_dbname=*/1);
  if (connection_ == nullptr) throw PgError(PgError::Kind::Connect, "out of memory");
  if (PQstatus(connection_) != CONNECTION_OK) {
    const std::string message = Trimmed(PQerrorMessage(connection_));
    // The message is copied before PQfinish frees it. connection_ is cleared because a constructor
    // that throws never runs its destructor.
    PQfinish(connection_);
    connection_ = nullptr;
    throw PgError(PgError::Kind::Connect, message);
  }
  PQsetErrorVerbosity(connection_, PQERRORS_DEFAULT);
}

PgConnection::~PgConnection() {
  if (connection_ != nullptr) PQfinish(connection_);
}

PgResult PgConnection::check(pg_result* result) {
  const ExecStatusType status = result == nullptr ? PGRES_FATAL_ERROR : PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return PgResult(result);
  std::string message =
      Trimmed(result != nullptr ? PQresultErrorMessage(result) : PQerrorMessage(connection_));
  const char* state = result != nullptr ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
  std::string sqlState = state == nullptr ? "" : state;
  // The SQLSTATE and message are copied out first because PQclear frees the strings they point
  // into.
  if (result != nullptr) PQclear(result);
  // A broken connection or a missing SQLSTATE counts as ConnectionLost; only a SQLSTATE reported
  // by the server yields Statement.
  if (PQstatus(connection_) == CONNECTION_BAD || sqlState.empty())
    throw PgError(PgError::Kind::ConnectionLost, message);
  throw PgError(PgError::Kind::Statement, message, std::move(sqlState));
}

PgResult PgConnection::run(std::string_view sql, const std::vector<PgParam>& params) {
  const std::string statement(sql);
  std::vector<const char*> values(params.size());
  std::vector<int> lengths(params.size());
  std::vector<int> formats(params.size(), 1);
  for (std::size_t i = 0; i < params.size(); ++i) {
    values[i] = params[i].null ? nullptr : params[i].bytes.data();
    lengths[i] = static_cast<int>(params[i].bytes.size());
    // An empty string_view may have a null data pointer, which libpq would read as SQL NULL; ""
    // keeps it an empty value.
    if (!params[i].null && values[i] == nullptr) values[i] = "";
  }
  // Parameter types are left null so the server infers them, and results are requested in binary.
  return check(PQexecParams(connection_, statement.c_str(), static_cast<int>(params.size()), nullptr,
                            values.data(), lengths.data(), formats.data(), /*resultFormat=*/1));
}

void PgConnection::execute(std::string_view sql) {
  const std::string statement(sql);
  check(PQexec(connection_, statement.c_str()));
}

std::string PgConnection::serverUser() const {
  const char* user = PQuser(connection_);
  return user == nullptr ? "" : user;
}

PgTransaction::PgTransaction(PgConnection& connection) : connection_(connection) {
  connection_.execute("BEGIN");
}

PgTransaction::~PgTransaction() {
  // done_ is set only after COMMIT succeeds, so a failed commit still ends in a ROLLBACK here.
  if (done_) return;
  try {
    // Errors from ROLLBACK are swallowed because a destructor that throws during stack unwinding
    // would terminate the program.
    connection_.execute("ROLLBACK");
  } catch (const PgError&) {
  }
}

void PgTransaction::commit() {
  connection_.execute("COMMIT");
  done_ = true;
}

}  // namespace velmora::store
