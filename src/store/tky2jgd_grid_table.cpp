/*
 * Reads the TKY2JGDPara table into an in-memory Tky2JgdGrid; Tky2JgdGridCache does the read once
 * and hands out a pointer to its own copy.
 */
#include "store/tky2jgd_grid_table.h"

#include "store/sqlite_connection.h"

namespace velmora::store {

StoreResult<Tky2JgdGrid> LoadTky2JgdGrid(SqliteConnection& database) {
  try {
    Tky2JgdGrid grid;
    const std::int64_t rows = database.scalar("SELECT count(*) FROM TKY2JGDPara");
    // Reserves for the row count, and a negative count is treated as zero.
    grid.reserve(static_cast<std::size_t>(rows > 0 ? rows : 0));
    SqliteStatement select = database.prepare("SELECT MeshCode, db, dl FROM TKY2JGDPara");
    while (select.step()) grid.add(select.text(0), select.real(1), select.real(2));
    return StoreResult<Tky2JgdGrid>::Of(std::move(grid));
  } catch (const SqliteError& e) {
    return StoreResult<Tky2JgdGrid>::Failed(e.what());
  }
}

StoreResult<const Tky2JgdGrid*> Tky2JgdGridCache::grid() {
  if (!loaded_) {
    StoreResult<Tky2JgdGrid> loaded = LoadTky2JgdGrid(database_);
    if (!loaded.ok()) return StoreResult<const Tky2JgdGrid*>::Failed(std::move(loaded.error));
    grid_ = std::move(loaded.value);
    // Set only after a successful read, so a failed load is retried at the next call.
    loaded_ = true;
  }
  return StoreResult<const Tky2JgdGrid*>::Of(&grid_);
}

}  // namespace velmora::store
