// The history operations of VelmoraDb: storing web answers and looking them up.
#include <exception>

#include "store/history_query.h"
#include "store/velmora_db.h"

namespace velmora::store {

namespace {

/// Resets a cached statement when the caller is done with its row, so that no
/// statement stays active across other operations (VACUUM, DETACH).
class StatementUse {
 public:
  explicit StatementUse(SqliteStatement& statement) : statement_(statement) {}
  // The reset runs on every exit, including an exception from bind, step or run, so the cached
  // statement is always left reset.
  ~StatementUse() { statement_.reset(); }
  SqliteStatement& operator*() { return statement_; }
  SqliteStatement* operator->() { return &statement_; }

 private:
  // Holds a reference, so the cached statement must outlive this guard.
  SqliteStatement& statement_;
};

/// SQLite's message, never empty.
std::string Message(const SqliteError& e) {
  const std::string what = e.what();
  // An empty what() is replaced by "SQLite error " followed by the numeric result code.
  return what.empty() ? "SQLite error " + std::to_string(e.code()) : what;
}

}  // namespace

HistoryInsertResult VelmoraDb::requestHistoryInsert(std::string_view service, std::string_view lat,
                                                    std::string_view lon, std::string_view reqPosAdd,
                                                    std::string_view resPosAdd, std::string_view elevation) {
  HistoryInsertResult result;
  // Returns before any row is built, so neither the database nor the journal is touched.
  if (!memory_) {
    result.error = "the working database is closed";
    return result;
  }
  // The aggregate is positional: reqPosAdd lands in placeName and resPosAdd in candidatePlaceName,
  // matching columns 4 and 5 of the insert. The database and the journal receive the same values,
  // including a single clock reading for InqTime.
  HistoryRow row{std::string(service),
                 std::string(lat),
                 std::string(lon),
                 std::string(reqPosAdd),
                 std::string(resPosAdd),
                 std::string(elevation),
                 FormatLocalDateTime(clock_()),
                 userName_};
  try {
    SqliteTransaction transaction(*memory_);
    StatementUse insert(
        cached("Insert into RevGeoMetriHistory(\n"
               "Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, UserName)\n"
               "Values (\n?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8\n)"));
    insert->bind(1, row.service).bind(2, row.lat).bind(3, row.lon).bind(4, row.placeName);
    insert->bind(5, row.candidatePlaceName).bind(6, row.elevation).bind(7, row.inqTime).bind(8, row.userName);
    insert->run();
    transaction.commit();
  } catch (const SqliteError& e) {
    result.error = Message(e);  // rolled back
    return result;
  }
  // stored is set only after the commit. If the journal append then fails, the row stays in the
  // database while journaled is false and an error is set, so callers must check both flags.
  result.stored = true;
  result.journaled = journal_.append(row);
  if (!result.journaled) result.error = "cannot write " + journal_.file().string();
  return result;
}

StoreResult<std::int64_t> VelmoraDb::numOfTodayUsage(std::string_view serviceName) {
  try {
    // The first ten characters of the formatted time are compared with date(InqTime). A row is
    // counted only when that prefix has the same form that SQLite's date() returns.
    const std::string today = FormatLocalDateTime(clock_()).substr(0, 10);
    StatementUse count(
        cached("SELECT Count(*) AS NTU\nFROM RevGeoMetriHistory\nWHERE (date(InqTime) = ?1)\nand (Service "
               "like ?2 || '%')"));
    count->bind(1, today).bind(2, serviceName);
    // Count(*) always yields a row; the 0 fallback applies only if step reports none.
    return StoreResult<std::int64_t>::Of(count->step() ? count->integer(0) : 0);
  } catch (const SqliteError& e) {
    return StoreResult<std::int64_t>::Failed(e.what());
  }
}

HistoryLookup<std::string> VelmoraDb::findPlaceNameByLatLon(std::string_view service, std::string_view lat,
                                                            std::string_view lon) {
  try {
    StatementUse find(cached(
        "Select PlaceName From RevGeoMetriHistory\nWhere (Service = ?1) and\n(Lat = ?2) and\n(Lon = ?3) and\n"
        "(PlaceName <> '')\nOrder By ID\nLimit 1"));
    find->bind(1, service).bind(2, lat).bind(3, lon);
    // When no row matches, control falls through to an empty lookup with no value and no message,
    // distinct from the error case.
    if (find->step()) return {find->text(0), {}};
  } catch (const SqliteError& e) {
    return {std::nullopt, Message(e)};
  }
  return {};
}

HistoryLookup<std::string> VelmoraDb::findElevationByLatLon(std::string_view service, std::string_view lat,
                                                            std::string_view lon) {
  try {
    StatementUse find(cached(
        "Select Elevation From RevGeoMetriHistory\nWhere (Service = ?1) and\n(Lat = ?2) and\n(Lon = ?3) and\n"
        "(Elevation <> '')\nOrder By ID\nLimit 1"));
    find->bind(1, service).bind(2, lat).bind(3, lon);
    if (find->step()) return {find->text(0), {}};
  } catch (const SqliteError& e) {
    return {std::nullopt, Message(e)};
  }
  return {};
}

// Matches PlaceName, the column filled from reqPosAdd, and the oldest row wins. Unlike the two
// finders above, rows with an empty CandidatePlaceName are not filtered out.
HistoryLookup<LatLonFromHistory> VelmoraDb::findLatLonByPlaceName(std::string_view service,
                                                                  std::string_view key) {
  try {
    StatementUse find(
        cached("Select Lat, Lon, CandidatePlaceName From RevGeoMetriHistory\nWhere (Service = ?1) "
               "and\n(PlaceName = ?2)\n"
               "Order By ID\nLimit 1"));
    find->bind(1, service).bind(2, key);
    if (find->step()) return {LatLonFromHistory{find->text(0), find->text(1), find->text(2)}, {}};
  } catch (const SqliteError& e) {
    return {std::nullopt, Message(e)};
  }
  return {};
}

// The HistoryKeyColumns argument is ignored; every call stores the same columns through
// requestHistoryInsert.
HistoryInsertResult VelmoraDb::storeAnswer(HistoryKeyColumns, std::string_view service, std::string_view lat,
                                           std::string_view lon, std::string_view reqPosAdd,
                                           std::string_view resPosAdd, std::string_view elevation) {
  return requestHistoryInsert(service, lat, lon, reqPosAdd, resPosAdd, elevation);
}

// An empty pattern counts all rows. Otherwise the pattern is used as a LIKE expression exactly as
// given, so callers supply their own % wildcards. HistoryOwners is ignored.
StoreResult<std::int64_t> VelmoraDb::countHistory(std::string_view pattern, HistoryOwners) {
  try {
    if (pattern.empty())
      return StoreResult<std::int64_t>::Of(connection().scalar("Select Count(ID) From RevGeoMetriHistory"));
    return StoreResult<std::int64_t>::Of(connection().scalar(
        "Select Count(*) From RevGeoMetriHistory where Service like ?1", {std::string(pattern)}));
  } catch (const SqliteError& e) {
    return StoreResult<std::int64_t>::Failed(e.what());
  }
}

// An empty pattern deletes every row. HistoryOwners is ignored in both branches, and a failure
// before the commit leaves the transaction uncommitted.
StoreStatus VelmoraDb::deleteHistory(std::string_view pattern, HistoryOwners) {
  try {
    SqliteTransaction transaction(connection());
    if (pattern.empty()) {
      connection().execute("Delete  From RevGeoMetriHistory");
    } else {
      connection().prepare("Delete  From RevGeoMetriHistory where Service like ?1").bind(1, pattern).run();
    }
    transaction.commit();
    return StoreStatus::Of({});
  } catch (const SqliteError& e) {
    return StoreStatus::Failed(e.what());
  }
}

StoreResult<std::vector<VelmoraDb::PlaneSystemRow>> VelmoraDb::planeSystemRows() {
  try {
    std::vector<PlaneSystemRow> rows;
    SqliteStatement select =
        connection().prepare("Select KeiNo, Lat0, Lon0, Hani From Zahyoukei Order By cast(KeiNo as integer)");
    while (select.step()) rows.push_back({select.text(0), select.text(1), select.text(2), select.text(3)});
    return StoreResult<std::vector<PlaneSystemRow>>::Of(std::move(rows));
  } catch (const SqliteError& e) {
    return StoreResult<std::vector<PlaneSystemRow>>::Failed(e.what());
  }
}

// Unlike listHistory below, this lets a SqliteError propagate to the caller.
std::vector<HistoryRow> VelmoraDb::historyRows(std::optional<std::string_view> service) {
  return SelectHistoryRows(connection(), service);
}

StoreResult<std::vector<HistoryRow>> VelmoraDb::listHistory(std::optional<std::string_view> service) {
  try {
    return StoreResult<std::vector<HistoryRow>>::Of(SelectHistoryRows(connection(), service));
  } catch (const SqliteError& e) {
    return StoreResult<std::vector<HistoryRow>>::Failed(Message(e));
  }
}

StoreResult<std::vector<Replacement>> VelmoraDb::replacementsInApplyOrder() {
  return ReplacementsInApplyOrder(*this);
}
StoreResult<std::vector<ReplacementRow>> VelmoraDb::replacementRows() { return ReplacementRowsById(*this); }
StoreResult<std::int64_t> VelmoraDb::saveReplacement(const ReplacementRow& row) {
  return SaveReplacementRow(*this, row);
}
StoreStatus VelmoraDb::deleteReplacement(std::int64_t id) { return DeleteReplacementRow(*this, id); }

// Empties UsedFileList inside a transaction and reports any SQLite error as a failed status.
StoreStatus VelmoraDb::clearUsedFileListTable() {
  try {
    SqliteTransaction transaction(connection());
    connection().execute("Delete  From UsedFileList");
    transaction.commit();
    return StoreStatus::Of({});
  } catch (const SqliteError& e) {
    return StoreStatus::Failed(e.what());
  }
}

}  // namespace velmora::store
