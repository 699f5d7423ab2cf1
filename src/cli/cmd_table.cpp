// The table commands of the command line: `run sort`, `run number` (whole-
// grid operations reached through `run`), `save`, `find`, `tky2jgd-in`,
// `tky2jgd-merge` and `xlsx`. Each imports FILE as the desktop program opens
// it; --title on|off and --lat C --lon D override what the import guessed.

#include <algorithm>
#include <initializer_list>
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/scripted_answers.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/display_format_settings.h"
#include "grid/column_letters.h"
#include "grid/edit_history.h"
#include "grid/table_edit.h"
#include "grid/table_save.h"
#include "grid/text_file.h"
#include "tools/tky2jgd_files.h"
#include "tools/xlsx_export.h"

namespace velmora::cli {
namespace {

using commands::OptionKind;

// Imports the verb's FILE and applies --title, --lat and --lon; an exit code
// after the reason went to err.
std::optional<int> Load(const VerbLine& line, grid::TableDocument& doc, grid::CommandContext& ctx,
                        std::string_view name, std::ostream& err) {
  // The import comes first so that --title, --lat and --lon can override what it guessed. A failed
  // import exits with kExitFailure, while designation options the table refuses exit with
  // kExitUsage. nullopt means the document is ready.
  if (!ImportTableFile(line.operands[0], doc, ctx, name, err)) return kExitFailure;
  if (!ApplyTableDesignations(line, doc, name, err)) return kExitUsage;
  return std::nullopt;
}

// True without writing anything when -o was not given, so the verb only prints its counts.
// Otherwise this is the result of writing the grid as UTF-8 CSV to the -o path.
bool WriteOut(const grid::Grid& grid, const VerbLine& line, std::string_view name, std::ostream& err) {
  return OutputOf(line).empty() || WriteGridCsv(grid, OutputOf(line), name, err);
}

// --key is Repeated. SortKeys reads the option's text as comma-joined, so "A,B:desc" gives two
// keys, in the order written.
constexpr VerbOption kSortOptions[] = {
    {{"key", OptionKind::Text, "C[:desc]", "a sort key: column letter, then :asc (default) or :desc"},
     {},
     OptionPresence::Repeated},
    {{"numeric", OptionKind::Flag, "", "numbers by value (below)"}},
    {{"ignore-case", OptionKind::Flag, "", "letters compared without regard to case"}},
};

// Splits "A,B:desc" (the --key values) at the commas.
std::vector<std::string> SortKeys(const std::string& joined) {
  std::vector<std::string> keys;
  // The joined.empty() test yields no keys for an empty text, which RunSort turns into a usage
  // error. For "A,B:desc" the first comma is at 1, giving "A" with from=2. find then returns npos,
  // clamped to size 6, giving "B:desc" with from=7, which ends the loop. Because the loop runs
  // while from <= size, a trailing comma adds an empty key.
  for (std::size_t from = 0; from <= joined.size() && !joined.empty();) {
    const std::size_t comma = std::min(joined.find(',', from), joined.size());
    keys.push_back(joined.substr(from, comma - from));
    from = comma + 1;
  }
  return keys;
}

int RunSort(const VerbLine& line, CliIo& io) {
  grid::SortOptions options;
  options.ignoreCase = line.options.flag("ignore-case");
  // --numeric sets both fields. Numbers sort by value and come before the other cells, which sort
  // as text, as the help notes below say.
  options.numeric = options.numbersFirst = line.options.flag("numeric");
  const std::vector<std::string> keys = SortKeys(line.options.text("key"));
  // The key count is checked before the file is imported, so this usage error needs no readable
  // FILE.
  if (keys.empty() || keys.size() > grid::kMaxSortKeys) {
    io.err << "sort: --key は 1 から " << grid::kMaxSortKeys << " 個まで指定してください\n";
    return kExitUsage;
  }
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "sort", io.err)) return *failed;
  for (const std::string& key : keys) {
    std::string letters = key;
    bool descending = false;
    // Only ":asc" and ":desc" are accepted after the colon. With no colon the key is ascending.
    // For example, "C:desc" gives letters "C" with descending set to true.
    if (const auto colon = key.find(':'); colon != std::string::npos) {
      const std::string order = key.substr(colon + 1);
      if (order != "desc" && order != "asc") {
        io.err << "sort: 順序は asc か desc です: " << TerminalSafe(key) << "\n";
        return kExitUsage;
      }
      descending = order == "desc";
      letters = key.substr(0, colon);
    }
    // Here 0 means the letters name no column of the loaded table. It is reported with the same
    // beyond-the-table message the run commands use.
    const int col = ColumnOfLetters(doc.grid(), letters);
    if (col == 0) {
      io.err << "sort: " << TerminalSafe(ColumnBeyondTableMessage("--key", letters, doc.grid())) << "\n";
      return kExitUsage;
    }
    options.keys.push_back({col, descending});
  }
  // Sorting starts only after every key has parsed. A bad key therefore returns before the
  // document changes.
  grid::SortDataRows(doc, options);
  io.out << "rows: " << doc.dataRowCount() << "\n";
  return WriteOut(doc.grid(), line, "sort", io.err) ? kExitOk : kExitFailure;
}

int RunNumber(const VerbLine& line, CliIo& io) {
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "number", io.err)) return *failed;
  // InsertSerialNumbers records its edit in this history. The designations are printed after the
  // insertion, so they show the columns as they stand once the new column is in place.
  grid::EditHistory history(doc);
  grid::InsertSerialNumbers(doc, history, ctx);
  io.out << "rows: " << doc.dataRowCount() << "\n"
         << "lat: " << LetterOrDash(doc.designations().latCol) << "\n"
         << "lon: " << LetterOrDash(doc.designations().lonCol) << "\n";
  return WriteOut(doc.grid(), line, "number", io.err) ? kExitOk : kExitFailure;
}

constexpr VerbOption kSaveOptions[] = {
    {{"-o", OptionKind::Text, "OUT", "the file to write (UTF-16 with byte-order mark)"},
     {},
     OptionPresence::Required},
    {{"tab", OptionKind::Flag, "", "tab-separated"}},
    {{"comma", OptionKind::Flag, "", "comma-separated"}},
};

int RunSave(const VerbLine& line, CliIo& io) {
  // Equal flags mean both or neither was given, and either case is a usage error. Exactly one of
  // them picks the delimiter.
  if (line.options.flag("tab") == line.options.flag("comma")) {
    io.err << "save: --tab か --comma のどちらか一方を指定してください\n"
           << "usage: " << UsageLine(SaveCommand().spec) << "\n";
    return kExitUsage;
  }
  const char delimiter = line.options.flag("tab") ? grid::kTabDelimiter : grid::kCommaDelimiter;
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "save", io.err)) return *failed;
  // SaveTableFile reports a failed write by throwing TextFileError. Only that type is caught here.
  try {
    grid::SaveTableFile(doc.grid(), OutputOf(line), delimiter);
  } catch (const grid::TextFileError& e) {
    io.err << "save: " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  // The count is every grid row numbered from 1. It includes the title row, unlike the
  // dataRowCount the other verbs print.
  io.out << "rows: " << doc.grid().rowCount() - 1 << "\n";
  return kExitOk;
}

int RunFind(const VerbLine& line, CliIo& io) {
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "find", io.err)) return *failed;
  // operands[1] is TEXT, since this verb takes two operands. Each hit prints its grid row and
  // column numbers. Finding nothing exits with failure, as grep does.
  const std::vector<grid::CellHit> hits = grid::FindCells(doc.grid(), line.operands[1]);
  for (const grid::CellHit& hit : hits) io.out << hit.row << "," << hit.col << "\n";
  return hits.empty() ? kExitFailure : kExitOk;
}

constexpr VerbOption kTky2jgdInOutput[] = {
    {{"-o", OptionKind::Text, "OUT.in", "the TKY2JGD input file to write"}, {}, OptionPresence::Required},
};

int RunTky2jgdIn(const VerbLine& line, CliIo& io) {
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "tky2jgd-in", io.err)) return *failed;
  // An empty result ends the verb with failure and no further message from this function. The file
  // is written only when an input was built.
  const std::optional<tools::Tky2jgdInput> input =
      tools::BuildTky2jgdInput(doc, DisplayFormatSettings{}, ctx);
  if (!input) return kExitFailure;
  try {
    tools::WriteTky2jgdInputFile(input->text, OutputOf(line));
  } catch (const std::exception& e) {
    io.err << "tky2jgd-in: " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  io.out << "rows: " << input->rows << "\npoints: " << input->points << "\n";
  return kExitOk;
}

constexpr VerbOption kTky2jgdMergeOptions[] = {
    {{"result", OptionKind::Text, "RESULT.Out", "the TKY2JGD result file"}, {}, OptionPresence::Required},
    {{"-o", OptionKind::Text, "OUT", "write the merged grid as UTF-8 CSV"}, {}, OptionPresence::Required},
};

int RunTky2jgdMerge(const VerbLine& line, CliIo& io) {
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "tky2jgd-merge", io.err)) return *failed;
  std::string text;
  try {
    // The result file is read before any history or edit exists. An unreadable file therefore
    // leaves the table untouched and exits with failure.
    text = tools::ReadTky2jgdResultFile(line.options.text("result"));
  } catch (const std::exception& e) {
    io.err << "tky2jgd-merge: " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  grid::EditHistory history(doc);
  const tools::Tky2jgdMergeResult merged =
      tools::MergeTky2jgdResult(doc, history, text, DisplayFormatSettings{}, ctx);
  // Every outcome other than Merged exits with failure. The printed columns and the written grid
  // are produced only for a real merge.
  if (merged.outcome != tools::Tky2jgdMergeResult::Outcome::Merged) return kExitFailure;
  // The merge fills two adjacent columns, firstCol and firstCol + 1, so both letters are printed.
  io.out << "columns: " << LetterOrDash(merged.firstCol) << " " << LetterOrDash(merged.firstCol + 1) << "\n"
         << "converted: " << merged.converted << "\nempty: " << merged.empty << "\n";
  return WriteOut(doc.grid(), line, "tky2jgd-merge", io.err) ? kExitOk : kExitFailure;
}

constexpr VerbOption kXlsxOptions[] = {
    {{"-o", OptionKind::Text, "OUT.xlsx", "the workbook to write"}, {}, OptionPresence::Required},
    {{"append", OptionKind::Flag, "", "add a sheet to an existing workbook"}},
};

int RunXlsx(const VerbLine& line, CliIo& io) {
  const std::string& out = OutputOf(line);
  std::error_code ec;
  // The check uses XlsxFileName(out), the name the export writes, rather than out itself. It runs
  // before the import. Without --append an existing workbook is refused. With --append the export
  // adds a sheet to it.
  if (!line.options.flag("append") && std::filesystem::exists(tools::XlsxFileName(out), ec)) {
    io.err << "xlsx: " << TerminalSafe(tools::XlsxFileName(out))
           << " は既にあります。シートを追加するには --append を付けてください\n";
    return kExitFailure;
  }
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (const std::optional<int> failed = Load(line, doc, ctx, "xlsx", io.err)) return *failed;
  try {
    // Only NothingToExport gets its own message here. Other outcomes that are not Written exit
    // with failure silently, and any exception from the export is reported below.
    const tools::XlsxExportResult r = tools::ExportTableToXlsx(doc, out, ctx);
    if (r.outcome != tools::XlsxExportResult::Outcome::Written) {
      if (r.outcome == tools::XlsxExportResult::Outcome::NothingToExport) io.err << "xlsx: 表が空です\n";
      return kExitFailure;
    }
    io.out << "file: " << r.file << "\nsheet: " << r.sheetName << "\n";
  } catch (const std::exception& e) {
    io.err << "xlsx: " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

std::span<const CliCommand> TableOperations() {
  // The static vector is built once and shared. RunColumnCommand matches these names after
  // dropping their "run " prefix, and PrintRunCommands lists them together with their notes.
  static const std::vector<CliCommand> operations = {
      {{"run sort", "FILE", 1, 1, "sorts the data rows by up to three keys",
        JoinOptions({kSortOptions, TableDesignationOptions(), CsvOutputOption()}),
        "      --numeric: numbers by value, then the other cells (empty ones too) in text order,\n"
        "      rows with equal keys keep their order (without it every key sorts as text)\n"},
       &RunSort},
      {{"run number", "FILE", 1, 1, "inserts a column of serial numbers before column A",
        JoinOptions({TableDesignationOptions(), CsvOutputOption()})},
       &RunNumber},
  };
  return operations;
}

// RunSave also calls this function for the usage line it prints when --tab and --comma are not
// exactly one.
CliCommand SaveCommand() {
  return {{"save", "FILE", 1, 1, "the program's own save: UTF-16 text, tab- or comma-separated",
           JoinOptions({TableDesignationOptions(), kSaveOptions})},
          &RunSave};
}

// This verb takes no options and exactly two operands, FILE and TEXT. It still imports FILE
// through Load, as the other verbs do.
CliCommand FindCommand() {
  return {{"find",
           "FILE TEXT",
           2,
           2,
           "the cells holding TEXT, one \"row,column\" line each (a TEXT starting with - after \"--\")",
           {}},
          &RunFind};
}

CliCommand Tky2jgdInCommand() {
  return {{"tky2jgd-in", "FILE", 1, 1, "the TKY2JGD input file of the designated points",
           JoinOptions({TableDesignationOptions(), kTky2jgdInOutput})},
          &RunTky2jgdIn};
}

CliCommand Tky2jgdMergeCommand() {
  return {{"tky2jgd-merge", "FILE", 1, 1, "a TKY2JGD result merged back into the table",
           JoinOptions({TableDesignationOptions(), kTky2jgdMergeOptions})},
          &RunTky2jgdMerge};
}

CliCommand XlsxCommand() {
  return {{"xlsx", "FILE", 1, 1, "the spreadsheet export",
           JoinOptions({TableDesignationOptions(), kXlsxOptions})},
          &RunXlsx};
}

}  // namespace velmora::cli
