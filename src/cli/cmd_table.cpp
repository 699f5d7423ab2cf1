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

// The words every table command shares, and the ones left for it.
struct TableArguments {
  std::string file;
  std::string out;
  std::optional<bool> titleRow;
  std::string latLetters;
  std::string lonLetters;
  std::vector<std::string> rest;  ///< words not understood here, in order
};

// `valued` names the command's own options that take a value; they stay in
// `rest` together with it.
TableArguments SplitArguments(const std::vector<std::string>& args,
                              std::initializer_list<std::string_view> valued = {}) {
  TableArguments parsed;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (hasValue && std::find(valued.begin(), valued.end(), arg) != valued.end()) {
      parsed.rest.push_back(arg);
      parsed.rest.push_back(args[++i]);
    } else if (arg == "-o" && hasValue) {
      parsed.out = args[++i];
    } else if (arg == "--title" && hasValue && (args[i + 1] == "on" || args[i + 1] == "off")) {
      parsed.titleRow = args[++i] == "on";
    } else if ((arg == "--lat" || arg == "--lon") && hasValue) {
      (arg == "--lat" ? parsed.latLetters : parsed.lonLetters) = args[++i];
    } else if (parsed.file.empty() && !arg.empty() && arg[0] != '-') {
      parsed.file = arg;
    } else {
      parsed.rest.push_back(arg);
    }
  }
  return parsed;
}

// Imports the file and applies the overrides; false after the reason went to err.
bool Load(const TableArguments& a, grid::TableDocument& doc, grid::CommandContext& ctx, std::string_view name,
          std::ostream& err) {
  if (!ImportTableFile(a.file, doc, ctx, name, err)) return false;
  if (a.titleRow) doc.setTitleRow(*a.titleRow);
  grid::Designations d = doc.designations();
  for (const auto& [letters, target] :
       {std::pair{&a.latLetters, &d.latCol}, std::pair{&a.lonLetters, &d.lonCol}}) {
    if (letters->empty()) continue;
    *target = ColumnOfLetters(doc.grid(), *letters);
    if (*target == 0) {
      err << name << ": no column " << *letters << " in " << a.file << "\n";
      return false;
    }
  }
  doc.setDesignations(d);
  return true;
}

int Usage(std::ostream& err, std::string_view line) {
  err << "usage: velmora-cli " << line << "\n";
  return kExitUsage;
}

bool WriteOut(const grid::Grid& grid, const TableArguments& a, std::string_view name, std::ostream& err) {
  return a.out.empty() || WriteGridCsv(grid, a.out, name, err);
}

constexpr std::string_view kSortUsage =
    "run sort --key C[:desc] [--key C[:desc] …] [--numeric] [--ignore-case] [--title on|off] FILE [-o OUT]";
constexpr std::string_view kNumberUsage = "run number [--title on|off] FILE [-o OUT]";

int RunSort(const std::vector<std::string>& args, CliIo& io) {
  const TableArguments a = SplitArguments(args, {"--key"});
  grid::SortOptions options;
  options.ignoreCase = false;
  options.numeric = false;
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < a.rest.size(); ++i) {
    if (a.rest[i] == "--key" && i + 1 < a.rest.size())
      keys.push_back(a.rest[++i]);
    else if (a.rest[i] == "--numeric")
      options.numeric = options.numbersFirst = true;
    else if (a.rest[i] == "--ignore-case")
      options.ignoreCase = true;
    else {
      io.err << "sort: unexpected argument " << a.rest[i] << "\n";
      return Usage(io.err, kSortUsage);
    }
  }
  if (a.file.empty() || keys.empty() || keys.size() > grid::kMaxSortKeys) return Usage(io.err, kSortUsage);
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "sort", io.err)) return kExitFailure;
  for (const std::string& key : keys) {
    std::string letters = key;
    bool descending = false;
    if (const auto colon = key.find(':'); colon != std::string::npos) {
      const std::string order = key.substr(colon + 1);
      if (order != "desc" && order != "asc") {
        io.err << "sort: order must be asc or desc: " << key << "\n";
        return kExitUsage;
      }
      descending = order == "desc";
      letters = key.substr(0, colon);
    }
    const int col = ColumnOfLetters(doc.grid(), letters);
    if (col == 0) {
      io.err << "sort: no column " << letters << " in " << a.file << "\n";
      return kExitUsage;
    }
    options.keys.push_back({col, descending});
  }
  grid::SortDataRows(doc, options);
  io.out << "rows: " << doc.dataRowCount() << "\n";
  return WriteOut(doc.grid(), a, "sort", io.err) ? kExitOk : kExitFailure;
}

int RunNumber(const std::vector<std::string>& args, CliIo& io) {
  const TableArguments a = SplitArguments(args);
  if (a.file.empty() || !a.rest.empty()) return Usage(io.err, kNumberUsage);
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "number", io.err)) return kExitFailure;
  grid::EditHistory history(doc);
  grid::InsertSerialNumbers(doc, history, ctx);
  io.out << "rows: " << doc.dataRowCount() << "\n"
         << "lat: " << LetterOrDash(doc.designations().latCol) << "\n"
         << "lon: " << LetterOrDash(doc.designations().lonCol) << "\n";
  return WriteOut(doc.grid(), a, "number", io.err) ? kExitOk : kExitFailure;
}

}  // namespace

bool IsTableOperation(std::string_view name) { return name == "sort" || name == "number"; }

int RunTableOperation(const std::vector<std::string>& args, CliIo& io) {
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  return args[0] == "sort" ? RunSort(rest, io) : RunNumber(rest, io);
}

void PrintTableOperationUsage(std::ostream& out) {
  out << "  " << kSortUsage.substr(4) << "\n"
      << "      --numeric: numbers by value, then the other cells (empty ones too) in text order,\n"
      << "      rows with equal keys keep their order (without it every key sorts as text)\n"
      << "  " << kNumberUsage.substr(4) << "\n";
}

int RunSave(const std::vector<std::string>& args, CliIo& io) {
  constexpr std::string_view usage = "save FILE -o OUT (--tab|--comma)";
  const TableArguments a = SplitArguments(args);
  char delimiter = 0;
  for (const std::string& word : a.rest) {
    if (word == "--tab" && delimiter == 0)
      delimiter = grid::kTabDelimiter;
    else if (word == "--comma" && delimiter == 0)
      delimiter = grid::kCommaDelimiter;
    else
      return Usage(io.err, usage);
  }
  if (a.file.empty() || a.out.empty() || delimiter == 0) return Usage(io.err, usage);
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "save", io.err)) return kExitFailure;
  try {
    grid::SaveTableFile(doc.grid(), a.out, delimiter);
  } catch (const grid::TextFileError& e) {
    io.err << "save: " << e.what() << "\n";
    return kExitFailure;
  }
  io.out << "rows: " << doc.grid().rowCount() - 1 << "\n";
  return kExitOk;
}

int RunFind(const std::vector<std::string>& args, CliIo& io) {
  constexpr std::string_view usage = "find FILE TEXT";
  if (args.size() != 2 || args[0].empty() || args[0][0] == '-') return Usage(io.err, usage);
  TableArguments a;
  a.file = args[0];
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "find", io.err)) return kExitFailure;
  const std::vector<grid::CellHit> hits = grid::FindCells(doc.grid(), args[1]);
  for (const grid::CellHit& hit : hits) io.out << hit.row << "," << hit.col << "\n";
  return hits.empty() ? kExitFailure : kExitOk;
}

int RunTky2jgdIn(const std::vector<std::string>& args, CliIo& io) {
  constexpr std::string_view usage = "tky2jgd-in [--lat C --lon D] [--title on|off] FILE -o OUT.in";
  const TableArguments a = SplitArguments(args);
  if (a.file.empty() || a.out.empty() || !a.rest.empty()) return Usage(io.err, usage);
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "tky2jgd-in", io.err)) return kExitFailure;
  const std::optional<tools::Tky2jgdInput> input =
      tools::BuildTky2jgdInput(doc, DisplayFormatSettings{}, ctx);
  if (!input) return kExitFailure;
  try {
    tools::WriteTky2jgdInputFile(input->text, a.out);
  } catch (const std::exception& e) {
    io.err << "tky2jgd-in: " << e.what() << "\n";
    return kExitFailure;
  }
  io.out << "rows: " << input->rows << "\npoints: " << input->points << "\n";
  return kExitOk;
}

int RunTky2jgdMerge(const std::vector<std::string>& args, CliIo& io) {
  constexpr std::string_view usage = "tky2jgd-merge [--title on|off] FILE --result RESULT.Out -o OUT";
  const TableArguments a = SplitArguments(args, {"--result"});
  std::string result;
  if (a.rest.size() == 2 && a.rest[0] == "--result") result = a.rest[1];
  if (a.file.empty() || a.out.empty() || result.empty()) return Usage(io.err, usage);
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "tky2jgd-merge", io.err)) return kExitFailure;
  std::string text;
  try {
    text = tools::ReadTky2jgdResultFile(result);
  } catch (const std::exception& e) {
    io.err << "tky2jgd-merge: " << e.what() << "\n";
    return kExitFailure;
  }
  grid::EditHistory history(doc);
  const tools::Tky2jgdMergeResult merged =
      tools::MergeTky2jgdResult(doc, history, text, DisplayFormatSettings{}, ctx);
  if (merged.outcome != tools::Tky2jgdMergeResult::Outcome::Merged) return kExitFailure;
  io.out << "columns: " << LetterOrDash(merged.firstCol) << " " << LetterOrDash(merged.firstCol + 1) << "\n"
         << "converted: " << merged.converted << "\nempty: " << merged.empty << "\n";
  return WriteOut(doc.grid(), a, "tky2jgd-merge", io.err) ? kExitOk : kExitFailure;
}

int RunXlsx(const std::vector<std::string>& args, CliIo& io) {
  constexpr std::string_view usage = "xlsx [--title on|off] FILE -o OUT.xlsx [--append]";
  const TableArguments a = SplitArguments(args);
  bool append = false;
  for (const std::string& word : a.rest) {
    if (word != "--append") return Usage(io.err, usage);
    append = true;
  }
  if (a.file.empty() || a.out.empty()) return Usage(io.err, usage);
  const auto exists = [&io](const std::string& file) {
    io.err << "xlsx: " << file << " exists; add --append to add a sheet to it\n";
    return kExitFailure;
  };
  std::error_code ec;
  if (!append && std::filesystem::exists(tools::XlsxFileName(a.out), ec))
    return exists(tools::XlsxFileName(a.out));
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!Load(a, doc, ctx, "xlsx", io.err)) return kExitFailure;
  try {
    // Without --append a workbook that appears meanwhile (another export to
    // the same name) is refused as one that was there first.
    const tools::XlsxExportResult r = tools::ExportTableToXlsx(
        doc, a.out, ctx,
        append ? tools::XlsxExistingWorkbook::AskToAddSheet : tools::XlsxExistingWorkbook::Refuse);
    if (r.outcome != tools::XlsxExportResult::Outcome::Written) {
      if (r.outcome == tools::XlsxExportResult::Outcome::NothingToExport)
        io.err << "xlsx: the table is empty\n";
      if (r.outcome == tools::XlsxExportResult::Outcome::Exists) return exists(r.file);
      return kExitFailure;
    }
    io.out << "file: " << r.file << "\nsheet: " << r.sheetName << "\n";
  } catch (const std::exception& e) {
    io.err << "xlsx: " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velmora::cli
