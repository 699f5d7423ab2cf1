/*
 * Reads history rows from the SQLite connection in ID order, filtering on one exact service when
 * it is given. The two statements differ only in their WHERE clause, and ?1 is bound only when
 * that clause exists.
 */
#include "store/history_query.h"

namespace velmora::store {

std::vector<HistoryRow> SelectHistoryRows(SqliteConnection& db, std::optional<std::string_view> service) {
  std::vector<HistoryRow> rows;
  SqliteStatement select = db.prepare(
      service ? "SELECT Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, UserName "
                "FROM RevGeoMetriHistory WHERE Service = ?1 ORDER BY ID"
              : "SELECT Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, UserName "
                "FROM RevGeoMetriHistory ORDER BY ID");
  if (service) select.bind(1, *service);
  while (select.step()) {
    // Columns are read by position, in the same order as HistoryRow's fields.
    rows.push_back(HistoryRow{select.text(0), select.text(1), select.text(2), select.text(3), select.text(4),
                              select.text(5), select.text(6), select.text(7)});
  }
  return rows;
}

}  // namespace velmora::store
