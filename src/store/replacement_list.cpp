/*
 * Reads and edits the AddReplacement table through the VelmoraDb's SQLite connection; each
 * function catches SqliteError and returns it as a failed result. Two readers return the same rows
 * in different orders: sorted by PopularName descending for applying the pairs, or by ID with the
 * ID included. The two writers each run inside their own transaction.
 */
#include "store/replacement_list.h"

#include "store/sqlite_connection.h"
#include "store/velmora_db.h"

namespace velmora::store {
StoreResult<std::vector<Replacement>> ReplacementsInApplyOrder(VelmoraDb& db) {
  try {
    std::vector<Replacement> list;
    SqliteStatement query = db.connection().prepare(
        "Select PopularName, ReplacementName From AddReplacement Order By PopularName Desc");
    while (query.step()) list.push_back({query.text(0), query.text(1)});
    return StoreResult<std::vector<Replacement>>::Of(std::move(list));
  } catch (const SqliteError& e) {
    return StoreResult<std::vector<Replacement>>::Failed(e.what());
  }
}

StoreResult<std::vector<ReplacementRow>> ReplacementRowsById(VelmoraDb& db) {
  try {
    std::vector<ReplacementRow> rows;
    SqliteStatement query =
        db.connection().prepare("Select ID, PopularName, ReplacementName From AddReplacement Order By ID");
    while (query.step()) rows.push_back({query.integer(0), query.text(1), query.text(2)});
    return StoreResult<std::vector<ReplacementRow>>::Of(std::move(rows));
  } catch (const SqliteError& e) {
    return StoreResult<std::vector<ReplacementRow>>::Failed(e.what());
  }
}

StoreResult<std::int64_t> SaveReplacementRow(VelmoraDb& db, const ReplacementRow& row) {
  try {
    SqliteConnection& c = db.connection();
    SqliteTransaction transaction(c);
    std::int64_t id = row.id;
    // An ID of 0 means a new row, which is inserted and the ID SQLite assigns is returned. Any
    // other ID updates that row and is returned as given.
    if (id == 0) {
      c.prepare("Insert Into AddReplacement (PopularName, ReplacementName) Values (?1, ?2)")
          .bind(1, row.popularName)
          .bind(2, row.replacementName)
          .run();
      // The ID is read right after the insert and inside the same transaction, before any other
      // statement runs on the connection.
      id = c.lastInsertRowId();
    } else {
      c.prepare("Update AddReplacement Set PopularName = ?1, ReplacementName = ?2 Where ID = ?3")
          .bind(1, row.popularName)
          .bind(2, row.replacementName)
          .bind(3, id)
          .run();
    }
    transaction.commit();
    return StoreResult<std::int64_t>::Of(id);
  } catch (const SqliteError& e) {
    return StoreResult<std::int64_t>::Failed(e.what());
  }
}

StoreStatus DeleteReplacementRow(VelmoraDb& db, std::int64_t id) {
  try {
    SqliteConnection& c = db.connection();
    SqliteTransaction transaction(c);
    // Deleting an ID that has no row changes nothing and still reports success.
    c.prepare("Delete From AddReplacement Where ID = ?1").bind(1, id).run();
    transaction.commit();
    return StoreStatus::Of({});
  } catch (const SqliteError& e) {
    return StoreStatus::Failed(e.what());
  }
}

}  // namespace velmora::store
