#pragma once
// What the command-line commands share around a table file: the import (as
// the desktop program's "ファイルを開く" does it), the CSV output, column
// letters in both directions.

#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "grid/command_context.h"
#include "grid/document.h"

namespace velmora::cli {

/// Imports `file` into `document` without the row-limit warning. Temporary files (a converted track) go to
/// a per-user folder below the user's own runtime or cache folder
/// ("velmora-cli", see PrivateUserFolder), so the command line never writes
/// beside itself nor into a folder someone else prepared. False after the
/// reason went to `err` (prefixed with `command`).
bool ImportTableFile(const std::string& file, grid::TableDocument& document, grid::CommandContext& context,
                     std::string_view command, std::ostream& err);

/// True after the row-limit warning (and that `command` does not run) went
/// to `err`, when the table has more rows than the web services allow.
bool ExceedsWebRowLimit(const grid::TableDocument& document, std::string_view command, std::ostream& err);

/// Writes the grid as UTF-8 CSV (the comma-save quoting), replacing `file`
/// whole or not at all (a temporary file beside it, renamed over it after a
/// complete write; through a link, the linked file). False after the reason
/// went to `err`.
bool WriteGridCsv(const grid::Grid& grid, const std::string& file, std::string_view command,
                  std::ostream& err);

/// Text for the terminal: control characters (C0 but tab, DEL, and the C1
/// range U+0080-U+009F) are written as \xNN (C1 as \u0080 …) and a backslash
/// as \\, so that stored answers and cell text cannot drive the terminal.
/// Tabs become spaces when `tabsToSpaces` (tab-separated output).
std::string TerminalSafe(std::string_view text, bool tabsToSpaces = false);

/// The letters of grid column `col`, or "-" for none (col <= 0).
std::string LetterOrDash(int col);

/// The grid column named `letters` (1 … last column), or 0.
int ColumnOfLetters(const grid::Grid& grid, std::string_view letters);

}  // namespace velmora::cli
