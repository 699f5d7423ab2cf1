#include "cli/table_file.h"

#include <ostream>

#include "common/folders.h"
#include "grid/column_letters.h"
#include "grid/csv_writer.h"
#include "grid/import.h"
#include "grid/text_file.h"

namespace velmora::cli {

bool ImportTableFile(const std::string& file, grid::TableDocument& document, grid::CommandContext& context,
                     std::string_view command, std::ostream& err) {
  const Folders folders(std::filesystem::temp_directory_path() / "velmora-cli", MachineIdentity::Current());
  grid::TableImporter importer(document, folders, context, {});
  // Routed as the menu's open routes a file, but without the row-limit
  // warning: the limit protects the web services, so the web commands check
  // it themselves (`ExceedsWebRowLimit`).
  const grid::ImportOutcome outcome = importer.openDroppedFile(file);
  if (outcome.loaded) return true;
  // The importer's own message has gone through the context already.
  if (outcome.error.empty()) err << command << ": nothing was loaded from " << file << "\n";
  return false;
}

bool WriteGridCsv(const grid::Grid& grid, const std::string& file, std::string_view command,
                  std::ostream& err) {
  try {
    grid::WriteCsvFile(grid, file, ',');
    return true;
  } catch (const grid::TextFileError&) {
    err << command << ": cannot write " << file << "\n";
    return false;
  }
}

bool ExceedsWebRowLimit(const grid::TableDocument& document, std::string_view command, std::ostream& err) {
  if (document.grid().rowCount() <= grid::kRowLimit) return false;
  err << grid::RowLimitWarning(grid::kRowLimit) << "\n"
      << command << ": not run on more than " << grid::kRowLimit << " rows\n";
  return true;
}

std::string LetterOrDash(int col) { return col > 0 ? grid::ColumnName(col) : "-"; }

int ColumnOfLetters(const grid::Grid& grid, std::string_view letters) {
  for (int col = 1; col < grid.colCount(); ++col)
    if (grid::ColumnName(col) == letters) return col;
  return 0;
}

bool TakeProgramFolder(const std::vector<std::string>& args, std::size_t& i, std::filesystem::path& folder) {
  if (args[i] != "--program-folder" || i + 1 >= args.size()) return false;
  folder = args[++i];
  return true;
}

}  // namespace velmora::cli
