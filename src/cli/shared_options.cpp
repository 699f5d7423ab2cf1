/*
 * Declares the option tables that several verbs share, together with the readers that turn a
 * parsed line back into settings. The tables are constant arrays handed out as spans. The readers
 * look up options by key in the line's parsed options, then either apply them to a document or
 * build a DisplayFormatSettings. Column options are checked against the imported grid, so
 * ApplyTableDesignations is meaningful only after an import.
 */
#include "cli/shared_options.h"

#include <ostream>

#include "cli/table_file.h"
#include "common/folders.h"
#include "grid/column_letters.h"

namespace velmora::cli {
namespace {

using commands::OptionKind;

// ApplyTableDesignations reads --title as an integer and takes 1 as on, which matches on being
// second in the off,on list.
constexpr VerbOption kTableDesignationOptions[] = {
    {{"lat", OptionKind::Column, "C", "latitude column (default: as the import guessed)"}},
    {{"lon", OptionKind::Column, "D", "longitude column (default: as the import guessed)"}},
    {{"title", OptionKind::Choice, "on|off", "first row is a title row (default: as the import guessed)", 0,
      1, "off,on"}},
};

constexpr VerbOption kProgramFolderOption[] = {
    {{"program-folder", OptionKind::Text, "DIR",
      "the program folder: its database (history), Services.ini and programs (default: beside velmora-cli)"}},
};

// --style must stay the first entry, because DisplayFormatOptions drops it by starting the span at
// index 1 when the verb has no default-style choice.
constexpr VerbOption kDisplayFormatOptions[] = {
    {{"style", OptionKind::Integer, "S", "default style: 0 decimal, 1 sexagesimal", 0,
      DisplayFormatRanges::kLatLonStyleMax},
     "0"},
    {{"digits", OptionKind::Integer, "N", "decimals of decimal degrees", 0,
      DisplayFormatRanges::kDecimalDigitsMax},
     "8"},
    {{"zero-fill", OptionKind::Flag, "", "decimal degrees with exactly N decimals in 20 characters"}},
    {{"sec-digits", OptionKind::Integer, "N", "decimals of the seconds", 0,
      DisplayFormatRanges::kSecondDigitsMax},
     "4"},
    {{"sexa-style", OptionKind::Integer, "K", "sexagesimal style", 0,
      DisplayFormatRanges::kSexagesimalStyleMax},
     "0"},
};

constexpr VerbOption kCsvOutputOption[] = {
    {{"-o", OptionKind::Text, "OUT", "write the resulting grid as UTF-8 CSV"}},
};

}  // namespace

std::span<const VerbOption> TableDesignationOptions() { return kTableDesignationOptions; }
std::span<const VerbOption> ProgramFolderOption() { return kProgramFolderOption; }
std::span<const VerbOption> DisplayFormatOptions(bool withStyle) {
  return std::span<const VerbOption>(kDisplayFormatOptions).subspan(withStyle ? 0 : 1);
}
std::span<const VerbOption> CsvOutputOption() { return kCsvOutputOption; }

std::string ColumnBeyondTableMessage(std::string_view option, std::string_view column,
                                     const grid::Grid& grid) {
  // Column 0 carries no letters (ColumnOfLetters uses 0 for none), so with colCount 5 the last
  // column is 4, named D. The range is added only when the table has at least column A.
  const int last = grid.colCount() - 1;
  std::string message = std::string(option) + ": 列 " + std::string(column) + " はありません";
  if (last >= 1) message += " (表は A から " + grid::ColumnName(last) + " まで)";
  return message;
}

bool ApplyTableDesignations(const VerbLine& line, grid::TableDocument& document, std::string_view command,
                            std::ostream& err) {
  // --title goes straight to the document. The lat and lon changes are gathered in a copy and
  // stored with one setDesignations call.
  if (line.options.has("title")) document.setTitleRow(line.options.integer("title") == 1);
  grid::Designations designations = document.designations();
  // Each key is paired with the field it sets, so one loop checks and applies both.
  for (const auto& [key, target] :
       {std::pair{"lat", &designations.latCol}, std::pair{"lon", &designations.lonCol}}) {
    if (!line.options.has(key)) continue;
    const int col = line.options.column(key);
    // A column past the end returns before setDesignations, so neither --lat nor --lon is stored
    // when either fails, though --title has already been applied.
    if (col >= document.grid().colCount()) {
      err << command << ": "
          << TerminalSafe(ColumnBeyondTableMessage(OptionWord(key), grid::ColumnName(col), document.grid()))
          << "\n";
      return false;
    }
    *target = col;
  }
  document.setDesignations(designations);
  return true;
}

std::filesystem::path ProgramFolderOf(const VerbLine& line) {
  return line.options.has("program-folder") ? std::filesystem::path(line.options.text("program-folder"))
                                            : Folders::ExecutableFolder();
}

DisplayFormatSettings DisplayFormatOf(const VerbLine& line,
                                      std::span<const commands::OptionSpec> declaredElsewhere) {
  DisplayFormatSettings settings;
  // A key that the verb declares in declaredElsewhere belongs to that declaration, so it is not
  // read as a display setting and keeps its default.
  const auto has = [&](std::string_view key) {
    return line.options.has(key) && commands::FindOption(declaredElsewhere, key) == nullptr;
  };
  const commands::CommandOptions& o = line.options;
  if (has("zero-fill")) settings.zeroFill = true;
  if (has("digits")) settings.decimalDigits = o.integer("digits");
  if (has("sec-digits")) settings.secondDigits = o.integer("sec-digits");
  if (has("style")) settings.latLonStyle = LatLonStyleFromIndex(o.integer("style"));
  if (has("sexa-style")) settings.sexagesimalStyle = SexagesimalStyleFromIndex(o.integer("sexa-style"));
  return settings;
}

const std::string& OutputOf(const VerbLine& line) { return line.options.text("-o"); }

}  // namespace velmora::cli
