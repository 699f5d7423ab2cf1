#pragma once
// What the web commands keep and share, whichever engine holds it: the
// history of web answers (`RevGeoMetriHistory`, the cache in front of every
// web request) and the place-name replacement list (`AddReplacement`).
//
// Two engines answer: the program folder's own SQLite file (VelmoraDb, the
// default) and a team's PostgreSQL server (TeamHistory, when "Services.ini"
// names one). Commands and services see only this interface.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "store/history_row.h"
#include "store/replacement_list.h"
#include "store/store_result.h"

namespace velmora::store {

struct LatLonFromHistory {
  std::string lat;
  std::string lon;
  std::string candidatePlaceName;
};

/// What storing an answer did.
struct HistoryInsertResult {
  /// The row is kept (in the working copy or on the server).
  bool stored = false;
  /// The row is also safe from a crash of this run (journal or server).
  bool journaled = false;
  /// Why not, for diagnostics: the engine's message, or the journal file that
  /// could not be written; empty when both went well.
  std::string error;
};

/// What a history lookup found: a hit (`value`), a miss (no value, no
/// error), or a failed read (no value, `error` holds the engine's message).
template <typename T>
struct HistoryLookup {
  std::optional<T> value;
  std::string error;

  bool hit() const { return value.has_value(); }
  bool failed() const { return !error.empty(); }
};

/// Which columns hold a row's request key (the rest hold the answer).
enum class HistoryKeyColumns {
  LatLon,     ///< Lat and Lon; the answer in PlaceName or Elevation
  PlaceName,  ///< PlaceName; the answer in Lat, Lon and CandidatePlaceName
};

/// A coordinate request key, for batched look-ups.
struct LatLonKey {
  std::string lat;
  std::string lon;
};

/// Whose rows a count or a deletion takes on a shared history.
enum class HistoryOwners {
  Mine,      ///< only the rows of the user who asks
  AllUsers,  ///< every row (the server may still refuse)
};

class HistoryStore {
 public:
  virtual ~HistoryStore() = default;

  // ---- look-ups (never throw; a failed read comes back with `error`) ----

  /// The PlaceName stored for this key when it is not empty.
  virtual HistoryLookup<std::string> findPlaceNameByLatLon(std::string_view service, std::string_view lat,
                                                           std::string_view lon) = 0;
  /// The Elevation stored for this key when it is not empty.
  virtual HistoryLookup<std::string> findElevationByLatLon(std::string_view service, std::string_view lat,
                                                           std::string_view lon) = 0;
  /// The row stored for this key text, whatever its values.
  virtual HistoryLookup<LatLonFromHistory> findLatLonByPlaceName(std::string_view service,
                                                                 std::string_view key) = 0;

  /// True when look-ups are cheaper asked many at once (a server): callers
  /// with a whole table then announce its keys with the two calls below.
  virtual bool prefersBatches() const { return false; }
  /// The keys a table is about to look up; the answers found are kept for
  /// the single look-ups that follow. Never throws; a failure only means the
  /// single look-ups ask themselves.
  virtual void prefetchLatLon(std::string_view service, const std::vector<LatLonKey>& keys) {}
  virtual void prefetchPlaceNames(std::string_view service, const std::vector<std::string>& keys) {}

  // ---- storing ----

  /// Stores one answer (InqTime now, this user). Never throws.
  virtual HistoryInsertResult storeAnswer(HistoryKeyColumns key, std::string_view service,
                                          std::string_view lat, std::string_view lon,
                                          std::string_view reqPosAdd, std::string_view resPosAdd,
                                          std::string_view elevation) = 0;

  // ---- maintenance ----

  /// True when other users' rows live here too (a team's server): the
  /// deletions then take `HistoryOwners`.
  virtual bool shared() const { return false; }
  /// Rows whose service matches the SQL LIKE `pattern` ("" = every row).
  virtual StoreResult<std::int64_t> countHistory(std::string_view pattern,
                                                 HistoryOwners owners = HistoryOwners::Mine) = 0;
  /// Deletes them (in one transaction; on failure nothing changed).
  virtual StoreStatus deleteHistory(std::string_view pattern, HistoryOwners owners = HistoryOwners::Mine) = 0;
  /// Every row in the order stored, optionally of one service (exact).
  virtual StoreResult<std::vector<HistoryRow>> listHistory(std::optional<std::string_view> service) = 0;

  // ---- the replacement list ----

  /// In the order the composed addresses apply them (descending PopularName).
  virtual StoreResult<std::vector<Replacement>> replacementsInApplyOrder() = 0;
  /// Every row in the order of its ID (the list window).
  virtual StoreResult<std::vector<ReplacementRow>> replacementRows() = 0;
  /// Adds (`id` 0) or changes a row; the value is its ID.
  virtual StoreResult<std::int64_t> saveReplacement(const ReplacementRow& row) = 0;
  virtual StoreStatus deleteReplacement(std::int64_t id) = 0;
};

}  // namespace velmora::store
