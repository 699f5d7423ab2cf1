/*
 * Keeps the run's history on a team's PostgreSQL server when one can be reached, and falls back to
 * the local VelmoraDb when it cannot. Every server call goes through onServer, which separates a
 * refused statement (rethrown, so the caller reports it) from a broken connection (one
 * reconnection, then lose()). After lose(), server_ stays null and each method falls through to
 * `local_`. Prefetch maps sit in front of the single look-ups. Rows written locally while the
 * server is away go to the `pending_` journal, which the next run's connect() sends first.
 */
#include "store/team_history.h"

#include "store/velmora_db.h"

namespace velmora::store {

namespace {

// Appended to every failure message from open() and lose(), so the user always learns that the run
// goes on with local history.
constexpr std::string_view kGoesOnLocally =
    "この実行ではこのプログラムフォルダーの履歴を使い、新しい履歴は次にサーバーに接続できたときに送ります";

/// The prefetch maps' key: the service and both key texts, each
/// length-prefixed so that no two keys read alike.
std::string CacheKey(std::string_view service, std::string_view a, std::string_view b = {}) {
  // The length prefixes keep parts from running together. Service "gsi", a "35.1", b "" gives
  // "3:gsi4:35.10:".
  std::string key;
  // The extra 24 bytes leave room for the three length prefixes and colons.
  key.reserve(service.size() + a.size() + b.size() + 24);
  for (std::string_view part : {service, a, b}) {
    key += std::to_string(part.size());
    key += ':';
    key += part;
  }
  return key;
}

template <typename T>
StoreResult<T> Failed(const PgError& e) {
  // Turns a PgError into a failed StoreResult carrying libpq's message, for any result type.
  return StoreResult<T>::Failed(e.what());
}

}  // namespace

// Opens one short-lived connection and runs one query, without touching the schema or the pending
// journal.
TeamServerProbe ProbeTeamServer(const TeamServerSettings& settings) {
  const PgConnectionStringCheck check = CheckPgConnectionString(settings.connectionString);
  TeamServerProbe probe;
  if (!check.problem.empty()) {
    // The detail is filled only for a string without a password, so the checker's problem text is
    // not shown for one that holds a password.
    probe.message = check.holdsPassword ? "接続文字列にパスワードが書かれています" : "接続文字列を読めません";
    if (!check.holdsPassword) probe.detail = check.problem;
    return probe;
  }
  try {
    PgConnection connection(settings.connectionString, settings.connectTimeoutSeconds);
    // Column 0 is the login role, column 1 the server version (kept as detail), and column 2 is 1
    // when the VelmoraSchema relation exists.
    const PgResult found = connection.run(
        "SELECT current_user::text, version(), (to_regclass('VelmoraSchema') IS NOT NULL)::int4");
    probe.ok = true;
    probe.message = "チームの履歴サーバー (" + check.serverLabel + ") に " + found.text(0, 0) +
                    " として接続できました" +
                    (found.integer(0, 2) != 0 ? "" : "。履歴のテーブルはまだなく、最初の実行で作成します");
    probe.detail = found.text(0, 1);
  } catch (const PgError& e) {
    probe.message = "チームの履歴サーバー (" + check.serverLabel + ") に接続できません";
    probe.detail = e.what();
  }
  return probe;
}

TeamHistory::TeamHistory(VelmoraDb& local, TeamServerSettings settings, std::string userName,
                         std::filesystem::path userFolder, KeyColumnsOfService keyColumnsOf, Clock clock)
    : local_(local),
      settings_(std::move(settings)),
      user_name_(std::move(userName)),
      user_folder_(std::move(userFolder)),
      key_columns_of_(std::move(keyColumnsOf)),
      clock_(std::move(clock)),
      pending_(user_folder_ / RunJournalName(kTeamPendingJournalPrefix)) {
  // Worked out once here, so messages can name the server even when connect() never succeeds.
  status_.serverLabel = CheckPgConnectionString(settings_.connectionString).serverLabel;
}

TeamHistory::~TeamHistory() = default;

// Writes into the status it is given, not into `status_`, so onServer can reconnect with a scratch
// copy. server_ is set only after prepareSchema succeeds, so a schema problem leaves the server
// unused.
bool TeamHistory::open(TeamHistoryStatus& status) {
  try {
    auto server =
        std::make_unique<ServerHistory>(settings_.connectionString, settings_.connectTimeoutSeconds);
    if (const std::optional<TeamSchemaProblem> problem = server->prepareSchema()) {
      status.message = problem->message + "。" + std::string(kGoesOnLocally);
      status.detail = problem->detail;
      return false;
    }
    server_ = std::move(server);
    return true;
  } catch (const PgError& e) {
    status.message =
        "チームの履歴サーバー (" + status.serverLabel + ") に接続できません。" + std::string(kGoesOnLocally);
    status.detail = e.what();
    return false;
  }
}

// Clears any earlier message, so a later call reports only its own outcome. Pending rows are sent
// only when the server came up.
const TeamHistoryStatus& TeamHistory::connect() {
  status_.message.clear();
  status_.detail.clear();
  status_.inUse = open(status_);
  if (status_.inUse) sendPending();
  return status_;
}

void TeamHistory::sendPending() {
  const auto isPending = [](const std::string& name) {
    return IsRunJournalName(name, kTeamPendingJournalPrefix);
  };
  // Passes the current run's own journal file along with the prefix test. Each journal handed over
  // is sent as a whole.
  for (auto& journal : TakeOverEndedJournals(user_folder_, isPending, pending_.file())) {
    const std::vector<HistoryRow> rows = journal->read();
    try {
      // Calls the server directly rather than through onServer, so a connection error here gets no
      // reconnection attempt.
      server_->insertAll(rows, key_columns_of_);
      status_.pendingRowsSent += static_cast<std::int64_t>(rows.size());
      // Cleared only after the server took every row. A failed journal keeps its rows for a later
      // run.
      journal->clear();
    } catch (const PgError& e) {
      if (e.kind() != PgError::Kind::Statement) {
        // A broken connection ends the loop, and the remaining journals stay untouched.
        lose(e);
        return;
      }
      // A row the server refuses: the journal waits for a later run.
      status_.detail = e.what();
    }
  }
}

void TeamHistory::lose(const PgError& error) {
  // The prefetched answers came from the server, so they are dropped with it. From now on every
  // look-up falls through to `local_`.
  server_.reset();
  prefetched_lat_lon_.clear();
  prefetched_place_names_.clear();
  status_.inUse = false;
  status_.message = "チームの履歴サーバー (" + status_.serverLabel + ") との接続が切れました。" +
                    std::string(kGoesOnLocally);
  status_.detail = error.what();
  if (notice_) notice_(status_);
}

bool TeamHistory::onServer(const std::function<void(ServerHistory&)>& work) {
  if (!server_) return false;
  try {
    work(*server_);
    return true;
  } catch (const PgError& e) {
    // Refused statements reach the caller, which turns them into a look-up error or a failed
    // result.
    if (e.kind() == PgError::Kind::Statement) throw;
    // One new connection (bounded by the connect time-out), then give up.
    server_.reset();
    // Reconnects with a copy, so open()'s message for the retry never reaches `status_`. lose()
    // reports the first error instead. Because `work` may run twice, the callers' lambdas assign
    // their results rather than add to them.
    TeamHistoryStatus retry = status_;
    if (!open(retry)) {
      lose(e);
      return false;
    }
    try {
      work(*server_);
      return true;
    } catch (const PgError& again) {
      if (again.kind() == PgError::Kind::Statement) throw;
      lose(again);
      return false;
    }
  }
}

std::optional<HistoryLookup<std::string>> TeamHistory::findAnswerByLatLon(
    std::string_view service, std::string_view lat, std::string_view lon,
    std::string ServerHistory::LatLonAnswer::*answer) {
  // A cached entry whose wanted field is empty does not count as an answer: the server is asked
  // anyway.
  if (!prefetched_lat_lon_.empty()) {
    const auto it = prefetched_lat_lon_.find(CacheKey(service, lat, lon));
    if (it != prefetched_lat_lon_.end() && !(it->second.*answer).empty())
      return HistoryLookup<std::string>{it->second.*answer, {}};
  }
  try {
    std::optional<ServerHistory::LatLonAnswer> found;
    // Returns nullopt only when the server is not in use. The callers take that as the sign to ask
    // the local file.
    if (!onServer([&](ServerHistory& s) { found = s.findByLatLon(service, lat, lon); })) return std::nullopt;
    if (found && !((*found).*answer).empty())
      return HistoryLookup<std::string>{std::move((*found).*answer), {}};
    // The server answered but holds nothing: an empty lookup, with no fall back to the local file.
    return HistoryLookup<std::string>{};
  } catch (const PgError& e) {
    // A refused statement becomes an error lookup, and the local file is not consulted.
    return HistoryLookup<std::string>{std::nullopt, e.what()};
  }
}

HistoryLookup<std::string> TeamHistory::findPlaceNameByLatLon(std::string_view service, std::string_view lat,
                                                              std::string_view lon) {
  if (auto found = findAnswerByLatLon(service, lat, lon, &ServerHistory::LatLonAnswer::placeName))
    return *found;
  return local_.findPlaceNameByLatLon(service, lat, lon);
}

HistoryLookup<std::string> TeamHistory::findElevationByLatLon(std::string_view service, std::string_view lat,
                                                              std::string_view lon) {
  if (auto found = findAnswerByLatLon(service, lat, lon, &ServerHistory::LatLonAnswer::elevation))
    return *found;
  return local_.findElevationByLatLon(service, lat, lon);
}

HistoryLookup<LatLonFromHistory> TeamHistory::findLatLonByPlaceName(std::string_view service,
                                                                    std::string_view key) {
  if (!prefetched_place_names_.empty()) {
    const auto it = prefetched_place_names_.find(CacheKey(service, key));
    // Unlike the coordinate look-up, any prefetched entry is returned as it stands.
    if (it != prefetched_place_names_.end()) return {it->second, {}};
  }
  try {
    std::optional<LatLonFromHistory> found;
    if (onServer([&](ServerHistory& s) { found = s.findByPlaceName(service, key); })) return {found, {}};
  } catch (const PgError& e) {
    return {std::nullopt, e.what()};
  }
  // Reached only when the server is not in use.
  return local_.findLatLonByPlaceName(service, key);
}

void TeamHistory::prefetchLatLon(std::string_view service, const std::vector<LatLonKey>& keys) {
  // Cleared first, so a batch for another service or key set never answers.
  prefetched_lat_lon_.clear();
  try {
    onServer([&](ServerHistory& s) {
      for (auto& [key, answer] : s.findManyByLatLon(service, keys))
        prefetched_lat_lon_.insert_or_assign(CacheKey(service, key.lat, key.lon), std::move(answer));
    });
  } catch (const PgError&) {
    // Partial results are thrown away. Each single look-up then queries the server itself and
    // reports its own error.
    prefetched_lat_lon_.clear();  // the single look-ups ask, and tell
  }
}

void TeamHistory::prefetchPlaceNames(std::string_view service, const std::vector<std::string>& keys) {
  prefetched_place_names_.clear();
  try {
    onServer([&](ServerHistory& s) {
      for (auto& [key, answer] : s.findManyByPlaceName(service, keys))
        prefetched_place_names_.insert_or_assign(CacheKey(service, key), std::move(answer));
    });
  } catch (const PgError&) {
    prefetched_place_names_.clear();
  }
}

HistoryInsertResult TeamHistory::storeAnswer(HistoryKeyColumns key, std::string_view service,
                                             std::string_view lat, std::string_view lon,
                                             std::string_view reqPosAdd, std::string_view resPosAdd,
                                             std::string_view elevation) {
  const HistoryRow row{std::string(service),
                       std::string(lat),
                       std::string(lon),
                       std::string(reqPosAdd),
                       std::string(resPosAdd),
                       std::string(elevation),
                       FormatLocalDateTime(clock_()),
                       user_name_};
  std::string refused;
  try {
    if (onServer([&](ServerHistory& s) { s.insert(row, key); })) {
      // Keeps the prefetch map in step with the server, so a repeated key later in the run is
      // answered from memory.
      if (key == HistoryKeyColumns::LatLon)
        prefetched_lat_lon_.insert_or_assign(CacheKey(service, lat, lon),
                                             ServerHistory::LatLonAnswer{row.placeName, row.elevation});
      return {true, true, {}};
    }
  } catch (const PgError& e) {
    refused = std::string("the team's server refused the row: ") + e.what();
  }
  // Kept in this program folder's history for the run (and its file at
  // exit); rows the server did not refuse wait for the next run that
  // reaches it.
  HistoryInsertResult kept = local_.requestHistoryInsert(service, lat, lon, reqPosAdd, resPosAdd, elevation);
  // Only rows the server never saw are journaled for the next run. A refused row would be refused
  // again, so it stays local only.
  if (refused.empty() && !pending_.append(row)) {
    kept.journaled = false;
    kept.error = "cannot write " + pending_.file().string();
  }
  // A refusal is reported alongside any journal error, joined by "; ".
  if (!refused.empty()) kept.error = kept.error.empty() ? refused : kept.error + "; " + refused;
  return kept;
}

StoreResult<std::int64_t> TeamHistory::countHistory(std::string_view pattern, HistoryOwners owners) {
  try {
    std::int64_t count = 0;
    if (onServer([&](ServerHistory& s) {
          count = s.count(pattern, user_name_, owners == HistoryOwners::AllUsers);
        }))
      return StoreResult<std::int64_t>::Of(count);
  } catch (const PgError& e) {
    return Failed<std::int64_t>(e);
  }
  // Server and local counts are not combined: the local file answers only when the server is not
  // in use.
  return local_.countHistory(pattern, owners);
}

StoreStatus TeamHistory::deleteHistory(std::string_view pattern, HistoryOwners owners) {
  // Deleted rows may sit in either map, so both are cleared before the deletion runs, whichever
  // store takes it.
  prefetched_lat_lon_.clear();
  prefetched_place_names_.clear();
  try {
    if (onServer([&](ServerHistory& s) { s.remove(pattern, user_name_, owners == HistoryOwners::AllUsers); }))
      return StoreStatus::Of({});
  } catch (const PgError& e) {
    return Failed<StoreDone>(e);
  }
  return local_.deleteHistory(pattern, owners);
}

StoreResult<std::vector<HistoryRow>> TeamHistory::listHistory(std::optional<std::string_view> service) {
  try {
    std::vector<HistoryRow> rows;
    if (onServer([&](ServerHistory& s) { rows = s.rows(service); }))
      return StoreResult<std::vector<HistoryRow>>::Of(std::move(rows));
  } catch (const PgError& e) {
    return Failed<std::vector<HistoryRow>>(e);
  }
  return local_.listHistory(service);
}

StoreResult<std::vector<Replacement>> TeamHistory::replacementsInApplyOrder() {
  try {
    std::vector<Replacement> rows;
    if (onServer([&](ServerHistory& s) { rows = s.replacementsInApplyOrder(); }))
      return StoreResult<std::vector<Replacement>>::Of(std::move(rows));
  } catch (const PgError& e) {
    return Failed<std::vector<Replacement>>(e);
  }
  return local_.replacementsInApplyOrder();
}

StoreResult<std::vector<ReplacementRow>> TeamHistory::replacementRows() {
  try {
    std::vector<ReplacementRow> rows;
    if (onServer([&](ServerHistory& s) { rows = s.replacementRows(); }))
      return StoreResult<std::vector<ReplacementRow>>::Of(std::move(rows));
  } catch (const PgError& e) {
    return Failed<std::vector<ReplacementRow>>(e);
  }
  return local_.replacementRows();
}

StoreResult<std::int64_t> TeamHistory::saveReplacement(const ReplacementRow& row) {
  try {
    std::int64_t id = 0;
    if (onServer([&](ServerHistory& s) { id = s.saveReplacement(row); }))
      return StoreResult<std::int64_t>::Of(id);
  } catch (const PgError& e) {
    return Failed<std::int64_t>(e);
  }
  return local_.saveReplacement(row);
}

StoreStatus TeamHistory::deleteReplacement(std::int64_t id) {
  try {
    if (onServer([&](ServerHistory& s) { s.deleteReplacement(id); })) return StoreStatus::Of({});
  } catch (const PgError& e) {
    return Failed<StoreDone>(e);
  }
  return local_.deleteReplacement(id);
}

TeamPushResult TeamHistory::pushLocal() {
  TeamPushResult result;
  // Both local lists are read before the server is touched. If either read fails, nothing is sent
  // and the history error is reported first.
  const StoreResult<std::vector<HistoryRow>> rows = local_.listHistory(std::nullopt);
  const StoreResult<std::vector<Replacement>> replacements = local_.replacementsInApplyOrder();
  if (!rows.ok() || !replacements.ok()) {
    result.error = rows.ok() ? replacements.error : rows.error;
    return result;
  }
  result.historyRows = static_cast<std::int64_t>(rows.value.size());
  result.replacementRows = static_cast<std::int64_t>(replacements.value.size());
  try {
    const bool reached = onServer([&](ServerHistory& s) {
      result.historyAdded = s.insertAll(rows.value, key_columns_of_);
      result.replacementsAdded = s.addMissingReplacements(replacements.value);
    });
    // With the server unreachable, the error repeats the status message, with the detail on a
    // second line.
    if (!reached) result.error = status_.message + (status_.detail.empty() ? "" : "\n" + status_.detail);
  } catch (const PgError& e) {
    result.error = e.what();
  }
  return result;
}

}  // namespace velmora::store
