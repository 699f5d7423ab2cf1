/*
 * Decides whether to reload the last-state file at start, parses it into the document, and writes
 * the grid back at exit; load and save turn every exception into false.
 */
#include "grid/last_state.h"

#include "grid/csv_writer.h"
#include "grid/import.h"
#include "grid/table_parser.h"
#include "grid/table_save.h"

namespace velmora::grid {
namespace fs = std::filesystem;

bool ShouldLoadLastState(const fs::path& file, bool reopenSettingOn) {
  if (!reopenSettingOn) return false;
  std::error_code ec;
  const auto size = fs::file_size(file, ec);
  // A missing or unreadable file sets ec and so is not loaded.
  return !ec && size < kLastStateSizeLimit;
}

bool LoadLastState(TableDocument& doc, const fs::path& file) {
  try {
    ParsedTable table = ParseTableFile(file.string());
    // An undecodable parse (codePage 0) with no record rows leaves the document untouched.
    if (table.codePage == 0 && table.rowCount <= 1) return false;
    ApplyParsedTable(doc, std::move(table), file.string());
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

bool SaveLastState(const Grid& grid, const fs::path& file) {
  try {
    SaveTableFile(grid, file.string(), kCommaDelimiter);
    return true;
  } catch (const std::exception&) {
    return false;
  }
}

}  // namespace velmora::grid
