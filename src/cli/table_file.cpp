/*
 * Helpers the command-line verbs share around a table: importing a file through the desktop
 * importer, saving the grid as CSV, refusing tables over the web row limit, escaping text for the
 * terminal and converting column letters. Failures go to err with the command name in front and
 * are reported by a false return. Exceptions from the folder lookup and the CSV writer are caught
 * here.
 */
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
  std::filesystem::path programFolder;
  try {
    // The folder lookup can throw; its reason is reported like any other import failure instead of
    // leaving this function.
    programFolder = PrivateUserFolder(UserRuntimeBase(), "velmora-cli");
  } catch (const std::exception& e) {
    err << command << ": " << TerminalSafe(e.what()) << "\n";
    return false;
  }
  // Folders is built over the private folder, so the importer's temporary files land there.
  const Folders folders(programFolder, MachineIdentity::Current());
  grid::TableImporter importer(document, folders, context, {});
  // Routed as the menu's open routes a file, but without the row-limit
  // warning: the limit protects the web services, so the web commands check
  // it themselves (`ExceedsWebRowLimit`).
  const grid::ImportOutcome outcome = importer.openDroppedFile(file);
  if (outcome.loaded) return true;
  // The importer's own message has gone through the context already.
  if (outcome.error.empty()) err << command << ": 何も読み込めませんでした: " << TerminalSafe(file) << "\n";
  return false;
}

bool WriteGridCsv(const grid::Grid& grid, const std::string& file, std::string_view command,
                  std::ostream& err) {
  try {
    grid::WriteCsvFile(grid, file, ',');
    return true;
  } catch (const grid::TextFileError& e) {
    // "cannot write file: OUT (File too large)"; the file that was there is kept.
    err << command << ": " << TerminalSafe(e.what()) << "\n";
    return false;
  }
}

bool ExceedsWebRowLimit(const grid::TableDocument& document, std::string_view command, std::ostream& err) {
  // A table with exactly kRowLimit rows still runs; only more rows are refused.
  if (document.grid().rowCount() <= grid::kRowLimit) return false;
  err << grid::RowLimitWarning(grid::kRowLimit) << "\n"
      << command << ": " << grid::kRowLimit << " 行を超える表では実行しません\n";
  return true;
}

std::string TerminalSafe(std::string_view text, bool tabsToSpaces) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    const auto c = static_cast<unsigned char>(text[i]);
    if (c == '\t' && tabsToSpaces) {
      out += ' ';
    } else if (c == '\\') {
      out += "\\\\";
    } else if ((c < 0x20 && c != '\t') || c == 0x7F) {
      out += "\\x";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
    } else if (c == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
               static_cast<unsigned char>(text[i + 1]) <= 0x9F) {
      const auto low = static_cast<unsigned char>(text[++i]);
      out += "\\u00";
      out += kHex[low >> 4];
      out += kHex[low & 0xF];
    } else {
      out += static_cast<char>(c);
    }
  }
  return out;
}

std::string LetterOrDash(int col) { return col > 0 ? grid::ColumnName(col) : "-"; }

int ColumnOfLetters(const grid::Grid& grid, std::string_view letters) {
  const int col = grid::ColumnOfName(letters);
  // A name at or past colCount gives 0, the same value that means no column.
  return col < grid.colCount() ? col : 0;
}

}  // namespace velmora::cli
