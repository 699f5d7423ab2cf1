#pragma once
// Reading the web-answer history of a database, in the order it was stored.

#include <optional>
#include <string_view>
#include <vector>

#include "store/history_row.h"
#include "store/sqlite_connection.h"

namespace velmora::store {

/// Every row of `RevGeoMetriHistory` in `db`, or only those of `service`,
/// ordered by ID. Throws SqliteError when the table cannot be read.
std::vector<HistoryRow> SelectHistoryRows(SqliteConnection& db, std::optional<std::string_view> service);

}  // namespace velmora::store
