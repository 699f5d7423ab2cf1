#pragma once
// The datum parameter grid as the database keeps it: the table TKY2JGDPara
// (filled from the GSI parameter file with `velmora-cli import-par`), read
// into a `Tky2JgdGrid` in memory, once per run.

#include "coords/tky2jgd_grid.h"
#include "store/store_result.h"

namespace velmora::store {

class SqliteConnection;

/// Every row of TKY2JGDPara as a grid point; rows whose MeshCode is not 8
/// digits naming a cell are skipped. Fails when the table cannot be read.
StoreResult<Tky2JgdGrid> LoadTky2JgdGrid(SqliteConnection& database);

/// The grid of a database, read at its first use and kept for the run. A
/// read that failed is tried again at the next use.
class Tky2JgdGridCache {
 public:
  /// Keeps a reference: `database` must outlive the cache.
  explicit Tky2JgdGridCache(SqliteConnection& database) : database_(database) {}

  /// The loaded grid (valid while the cache lives), or why the table could
  /// not be read.
  StoreResult<const Tky2JgdGrid*> grid();
  /// Reads the table again at the next use (after `import-par`).
  void forget() { loaded_ = false; }

 private:
  SqliteConnection& database_;
  Tky2JgdGrid grid_;
  bool loaded_ = false;
};

}  // namespace velmora::store
