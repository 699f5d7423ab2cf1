/*
 * Reads and rewrites the Muni table through the VelmoraDb's SQLite connection. Each SqliteError is
 * turned into a failed StoreResult or StoreStatus instead of propagating.
 */
#include "store/municipality_table.h"

#include "store/sqlite_connection.h"
#include "store/velmora_db.h"

namespace velmora::store {

StoreResult<std::int64_t> MunicipalityCount(VelmoraDb& db) {
  try {
    return StoreResult<std::int64_t>::Of(db.connection().scalar("Select Count(*) From Muni"));
  } catch (const SqliteError& e) {
    return StoreResult<std::int64_t>::Failed(e.what());
  }
}

StoreResult<MunicipalityNames> MunicipalityNamesByCode(VelmoraDb& db) {
  try {
    MunicipalityNames names;
    SqliteStatement query =
        db.connection().prepare("Select MuniCD, Prefecture || City From Muni Where MuniCD Is Not Null");
    while (query.step()) names.emplace(query.text(0), query.text(1));
    return StoreResult<MunicipalityNames>::Of(std::move(names));
  } catch (const SqliteError& e) {
    return StoreResult<MunicipalityNames>::Failed(e.what());
  }
}

StoreStatus ReplaceMunicipalities(VelmoraDb& db, const std::vector<MunicipalityRow>& rows,
                                  const std::function<void()>& afterRow) {
  try {
    SqliteConnection& c = db.connection();
    SqliteTransaction transaction(c);
    // The delete and every insert share one transaction, and commit is reached only after the last
    // insert has run.
    c.execute("Delete  From Muni");
    SqliteStatement insert = c.prepare("Insert Into Muni (MuniCD, Prefecture, City) Values (?1, ?2, ?3)");
    for (const MunicipalityRow& row : rows) {
      insert.bind(1, row.muniCd).bind(2, row.prefecture).bind(3, row.city);
      insert.run();
      // Resetting lets the same prepared insert be bound and run again for the next row.
      insert.reset();
      // afterRow is called once per inserted row, before the commit.
      if (afterRow) afterRow();
    }
    transaction.commit();
    return StoreStatus::Of({});
  } catch (const SqliteError& e) {
    return StoreStatus::Failed(e.what());
  }
}

}  // namespace velmora::store
