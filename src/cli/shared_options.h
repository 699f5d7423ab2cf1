#pragma once
// The options several verbs share, declared once, each group with its one
// reader: the table's designations (--lat, --lon, --title), the program
// folder, the display settings and the output file.

#include <filesystem>
#include <iosfwd>
#include <span>
#include <string>
#include <string_view>

#include "cli/verb_line.h"
#include "common/display_format_settings.h"
#include "grid/document.h"

namespace velmora::cli {

/// --lat C, --lon D, --title on|off: override what the import guessed.
std::span<const VerbOption> TableDesignationOptions();
/// --program-folder DIR (default: the folder of velmora-cli).
std::span<const VerbOption> ProgramFolderOption();
/// --digits N, --zero-fill, --sec-digits N, --sexa-style K; with the
/// default-style choice --style S when `withStyle`.
std::span<const VerbOption> DisplayFormatOptions(bool withStyle);
/// -o OUT, optional: the resulting grid as UTF-8 CSV.
std::span<const VerbOption> CsvOutputOption();

/// Applies --title, --lat and --lon to an imported table. False after the
/// reason (a column past the table's end, named) went to `err`.
bool ApplyTableDesignations(const VerbLine& line, grid::TableDocument& document, std::string_view command,
                            std::ostream& err);

/// The program folder the line names, or the executable's folder.
std::filesystem::path ProgramFolderOf(const VerbLine& line);

/// The display settings the line gives (the first-run settings otherwise);
/// keys that `declaredElsewhere` holds are left at the first-run settings.
DisplayFormatSettings DisplayFormatOf(const VerbLine& line,
                                      std::span<const commands::OptionSpec> declaredElsewhere = {});

/// The line's -o, "" when none.
const std::string& OutputOf(const VerbLine& line);

/// The name of grid column `col` and the table's last column, for a message
/// that a column lies beyond the table: "列 Z はありません (表は A から D まで)".
std::string ColumnBeyondTableMessage(std::string_view option, std::string_view column,
                                     const grid::Grid& grid);

}  // namespace velmora::cli
