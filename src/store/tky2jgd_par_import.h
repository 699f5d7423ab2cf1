#pragma once
// Loads the GSI Tokyo-Datum-to-JGD2000 parameter file ("TKY2JGD.par") into
// the table TKY2JGDPara of a database. A maintenance function: run at build
// time or with `velmora-cli import-par FILE`.
//
// File layout: header lines, then one grid point per line: the 8-digit
// third-level mesh code, the latitude shift dB and the longitude shift dL in
// seconds of arc (Tokyo Datum to JGD2000), separated by blanks; CR LF or LF.
//
// The table is replaced only when the whole file was read: the last line
// ends with a line break, every line after the header is a grid point (blank
// lines only at the end), the shifts are finite and within
// kParMaxShiftSeconds, no mesh code repeats, there are at most kParMaxPoints
// points and no line is longer than kParMaxLineBytes. Otherwise nothing
// changes and the result names the first bad line.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "store/sqlite_connection.h"

namespace velmora::store {

inline constexpr double kParMaxShiftSeconds = 60.0;
inline constexpr std::size_t kParMaxPoints = 1'000'000;
inline constexpr std::size_t kParMaxLineBytes = 256;
inline constexpr std::int64_t kParMaxHeaderLines = 16;

struct ParImportResult {
  bool ok = false;
  std::int64_t rowsImported = 0;
  /// 1 when a line refused the file, else 0.
  std::int64_t linesRejected = 0;
  /// 1-based number of the first bad line (0 when none).
  std::int64_t firstRejectedLine = 0;
  std::string error;  ///< why the import failed (file, SQLite message)
};

/// Replaces every row of TKY2JGDPara with the file's grid points, in one
/// transaction, after the whole file passed the checks above: on any failure
/// the table keeps its old rows.
ParImportResult ImportTky2JgdPar(SqliteConnection& database, const std::filesystem::path& parFile);

}  // namespace velmora::store
