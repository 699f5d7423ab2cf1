#pragma once
// The replacement list of the working database (table `AddReplacement`):
// names the geocoders do not know ("通称、外字の地名") and what is sent in
// their place ("検索用読替え地名"). Every function runs on the working copy
// and reports a database failure in its result; none throws SqliteError.

#include <cstdint>
#include <string>
#include <vector>

#include "store/store_result.h"

namespace velmora::store {

class VelmoraDb;

/// One replacement: every `popularName` becomes `replacementName`.
struct Replacement {
  std::string popularName;
  std::string replacementName;
};

/// One row of the list as stored, with its ID.
struct ReplacementRow {
  std::int64_t id = 0;  ///< 0: a row not stored yet
  std::string popularName;
  std::string replacementName;
};

/// The rows in the order the composed addresses apply them: descending
/// `PopularName` (so that a longer name is replaced before a name it starts
/// with). NULL names read as "".
StoreResult<std::vector<Replacement>> ReplacementsInApplyOrder(VelmoraDb& db);

/// Every row in the order of its ID (the list window).
StoreResult<std::vector<ReplacementRow>> ReplacementRowsById(VelmoraDb& db);

/// Adds the row (`id` 0) or changes the row of that ID, in its own
/// transaction; the value is the row's ID (the new one after an add).
StoreResult<std::int64_t> SaveReplacementRow(VelmoraDb& db, const ReplacementRow& row);

/// Deletes the row of that ID, in its own transaction.
StoreStatus DeleteReplacementRow(VelmoraDb& db, std::int64_t id);

}  // namespace velmora::store
