#pragma once
// A team's history on a PostgreSQL server: the web answers
// (`RevGeoMetriHistory`, with the UserName of whoever asked) and the
// place-name replacement list (`AddReplacement`), shared by every program
// folder that names the server.
//
// Schema (created when missing, in one transaction under an advisory lock so
// that two first runs do not race; `VelmoraSchema` holds its version):
//   RevGeoMetriHistory (ID bigserial, Service text, KeyColumns smallint,
//     LookupKey text, Lat, Lon, PlaceName, CandidatePlaceName, Elevation
//     bytea, InqTime text, UserName bytea), UNIQUE (Service, LookupKey)
//   AddReplacement (ID bigserial, PopularName bytea, ReplacementName bytea)
// Texts are kept as bytea so that every value comes back byte for byte (a
// text column refuses NUL). LookupKey is md5(Lat) || md5(Lon) for a
// coordinate key and md5(PlaceName) for a key text: one row per request
// key, whoever asks and however many ask at once (ON CONFLICT); a later
// answer replaces a stored empty coordinate answer, which is no hit.
//
// Every function throws PgError; TeamHistory decides what a failure means
// for the run.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "store/history_store.h"
#include "store/pg_connection.h"

namespace velmora::store {

/// The schema version this program creates and reads.
inline constexpr int kTeamSchemaVersion = 1;

/// Which key columns a service's rows use (the services know; the store
/// only asks).
using KeyColumnsOfService = std::function<HistoryKeyColumns(std::string_view service)>;

/// Why the schema cannot be used, for the user (Japanese) and as the server
/// said it.
struct TeamSchemaProblem {
  std::string message;
  std::string detail;
};

class ServerHistory {
 public:
  /// Connects (throws PgError(Connect) with libpq's message).
  ServerHistory(std::string_view connectionString, int connectTimeoutSeconds);

  /// Creates the tables when missing and checks their version; the problem
  /// when they cannot be used (no right to create them, a newer version).
  std::optional<TeamSchemaProblem> prepareSchema();

  // ---- the history ----

  /// The stored values of a coordinate key: PlaceName and Elevation.
  struct LatLonAnswer {
    std::string placeName;
    std::string elevation;
  };
  std::optional<LatLonAnswer> findByLatLon(std::string_view service, std::string_view lat,
                                           std::string_view lon);
  std::optional<LatLonFromHistory> findByPlaceName(std::string_view service, std::string_view key);

  /// Many keys in few round trips; the values found, by key.
  std::vector<std::pair<LatLonKey, LatLonAnswer>> findManyByLatLon(std::string_view service,
                                                                   const std::vector<LatLonKey>& keys);
  std::vector<std::pair<std::string, LatLonFromHistory>> findManyByPlaceName(
      std::string_view service, const std::vector<std::string>& keys);

  /// Stores one row: true when it added a row or filled an empty coordinate
  /// answer, false when the key was answered already.
  bool insert(const HistoryRow& row, HistoryKeyColumns key);
  /// Stores many rows in one transaction (the rows of `history push` and of
  /// runs that could not reach the server); the number of rows that changed
  /// the server. Running it twice changes nothing the second time.
  std::int64_t insertAll(const std::vector<HistoryRow>& rows, const KeyColumnsOfService& keyColumnsOf);

  /// Rows whose service matches the LIKE `pattern` ("" every row), of
  /// `userName` only unless `allUsers`.
  std::int64_t count(std::string_view pattern, std::string_view userName, bool allUsers);
  std::int64_t remove(std::string_view pattern, std::string_view userName, bool allUsers);
  std::vector<HistoryRow> rows(std::optional<std::string_view> service);

  // ---- the replacement list ----

  std::vector<Replacement> replacementsInApplyOrder();
  std::vector<ReplacementRow> replacementRows();
  std::int64_t saveReplacement(const ReplacementRow& row);
  void deleteReplacement(std::int64_t id);
  /// Adds the rows the server does not hold yet (same two names); the number
  /// added.
  std::int64_t addMissingReplacements(const std::vector<Replacement>& rows);

 private:
  PgConnection connection_;
};

}  // namespace velmora::store
