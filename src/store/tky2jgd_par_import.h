#pragma once
// Loads the GSI Tokyo-Datum-to-JGD2000 parameter file ("TKY2JGD.par") into
// the table TKY2JGDPara of a database. A maintenance function: run at build
// time or with `velmora-cli import-par FILE`.
//
// File layout: header lines, then one grid point per line: the 8-digit
// third-level mesh code, the latitude shift dB and the longitude shift dL in
// seconds of arc (Tokyo Datum to JGD2000), separated by blanks; CR LF or LF.

#include <cstdint>
#include <filesystem>
#include <string>

#include "store/sqlite_connection.h"

namespace velmora::store {

struct ParImportResult {
  bool ok = false;
  std::int64_t rowsImported = 0;
  /// Lines that are neither header nor a valid grid point (after the first
  /// grid point).
  std::int64_t linesRejected = 0;
  /// 1-based number of the first rejected line (0 when none).
  std::int64_t firstRejectedLine = 0;
  std::string error;  ///< why the import failed (file, SQLite message)
};

/// Replaces every row of TKY2JGDPara with the file's grid points, in one
/// transaction: on failure the table keeps its old rows.
ParImportResult ImportTky2JgdPar(SqliteConnection& database, const std::filesystem::path& parFile);

}  // namespace velmora::store
