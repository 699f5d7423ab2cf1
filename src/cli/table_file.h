#pragma once
// What the command-line commands share around a table file: the import (as
// the desktop program's "ファイルを開く" does it), the CSV output, column
// letters in both directions, and the --program-folder option.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"
#include "grid/document.h"

namespace velmora::cli {

/// Imports `file` into `document` without the row-limit warning. Exchange files (TempGpx.csv,
/// tempClipboard.txt) go to a per-user folder below a temporary program
/// folder, so the command line never writes beside itself. False after the
/// reason went to `err` (prefixed with `command`).
bool ImportTableFile(const std::string& file, grid::TableDocument& document, grid::CommandContext& context,
                     std::string_view command, std::ostream& err);

/// True after the row-limit warning (and that `command` does not run) went
/// to `err`, when the table has more rows than the web services allow.
bool ExceedsWebRowLimit(const grid::TableDocument& document, std::string_view command, std::ostream& err);

/// Writes the grid as UTF-8 CSV (the comma-save quoting). False after the
/// reason went to `err`.
bool WriteGridCsv(const grid::Grid& grid, const std::string& file, std::string_view command,
                  std::ostream& err);

/// The letters of grid column `col`, or "-" for none (col <= 0).
std::string LetterOrDash(int col);

/// The grid column named `letters` (1 … last column), or 0.
int ColumnOfLetters(const grid::Grid& grid, std::string_view letters);

/// Reads "--program-folder DIR" at args[i] into `folder` (i then on DIR);
/// false when args[i] is not that option.
bool TakeProgramFolder(const std::vector<std::string>& args, std::size_t& i, std::filesystem::path& folder);

}  // namespace velmora::cli
