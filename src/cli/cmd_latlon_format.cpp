// velmora-cli run latlon-decimal | latlon-sexagesimal: the commands
// "緯度経度変換(⇒10進)" and "緯度経度変換(⇒60進)" on one imported file, with
// options standing for the designations, the title row and the dialog and
// display settings. Prints a summary and optionally writes the resulting grid
// as UTF-8 CSV.

#include <filesystem>
#include <fstream>
#include <optional>
#include <ostream>
#include <string>

#include "cli/cli_command.h"
#include "cli/display_format_options.h"
#include "cli/scripted_answers.h"
#include "common/display_format_settings.h"
#include "common/folders.h"
#include "common/number_format.h"
#include "coords/latlon_format_command.h"
#include "grid/column_letters.h"
#include "grid/csv_writer.h"
#include "grid/edit_history.h"
#include "grid/import.h"

namespace velmora::cli {
namespace {

// Selects which of the two conversions runs and the verb name used in every message.
enum class FormatKind { Decimal, Sexagesimal };

// Printed after the usage line whenever option parsing fails; it is written by hand, apart from
// the parser below, so the two must be kept in step.
constexpr const char* kOptionsHelp =
    "  --lat C, --lon D  latitude and longitude columns as letters (default: as guessed)\n"
    "  --title on|off    first row is a title row (default: as the import guessed)\n"
    "  --digits N        decimals of decimal degrees, 0-18 (default 8)\n"
    "  --zero-fill       decimal degrees padded with zeros (display setting)\n"
    "  --sec-digits N    decimals of the seconds, 0-18 (default 4)\n"
    "  --sexa-style K    sexagesimal style 0-4 (default 0)\n"
    "  -o OUT            write the resulting grid as UTF-8 CSV\n"
    "Prints the appended columns and the counts of converted and empty rows.\n";

// What the command line gave. The settings start as DisplayFormatSettings defaults and are changed
// only by display options. Empty letter strings and an empty titleRow mean keeping what the import
// guessed, and an empty out means no CSV.
struct FormatRunOptions {
  DisplayFormatSettings settings;
  std::string latLetters;
  std::string lonLetters;
  std::optional<bool> titleRow;
  std::string file;
  std::string out;
};

// nullopt after writing the reason to err.
std::optional<FormatRunOptions> ParseOptions(const std::vector<std::string>& args, std::string_view name,
                                             std::ostream& err) {
  FormatRunOptions options;
  // Each word is offered first to the shared display-format reader, which may advance i past its
  // value; only words it does not take are tried as --lat, --lon, --title, -o or the file.
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    const OptionMatch match = ReadDisplayFormatOption(args, i, options.settings, false, name, err);
    if (match == OptionMatch::Invalid) return std::nullopt;
    if (match == OptionMatch::Consumed) continue;
    // An option given as the last word has no value, so it falls through to the file test and,
    // starting with "-", is refused as unexpected.
    if ((arg == "--lat" || arg == "--lon") && hasValue) {
      (arg == "--lat" ? options.latLetters : options.lonLetters) = args[++i];
    } else if (arg == "--title" && hasValue && (args[i + 1] == "on" || args[i + 1] == "off")) {
      options.titleRow = args[++i] == "on";
    } else if (arg == "-o" && hasValue) {
      options.out = args[++i];
    } else if (options.file.empty() && !arg.empty() && arg[0] != '-') {
      options.file = arg;
    } else {
      err << name << ": unexpected argument " << arg << "\n";
      return std::nullopt;
    }
  }
  if (options.file.empty()) {
    err << name << ": no FILE given\n";
    return std::nullopt;
  }
  return options;
}

// The grid column named `letters` (1 … last column), or 0.
int ColumnOfLetters(const grid::Grid& grid, std::string_view letters) {
  // Column 0 is not searched; letters naming no column from 1 to the last give 0, which the caller
  // treats as an error.
  for (int col = 1; col < grid.colCount(); ++col)
    if (grid::ColumnName(col) == letters) return col;
  return 0;
}

std::string LetterOrDash(int col) { return col > 0 ? grid::ColumnName(col) : "-"; }

int RunLatLonFormat(const std::vector<std::string>& args, CliIo& io, FormatKind kind) {
  const std::string_view name = kind == FormatKind::Decimal ? "latlon-decimal" : "latlon-sexagesimal";
  const std::optional<FormatRunOptions> parsed = ParseOptions(args, name, io.err);
  if (!parsed) {
    io.err << "usage: velmora-cli run " << name << " [OPTIONS] FILE [-o OUT]\n" << kOptionsHelp;
    return kExitUsage;
  }
  FormatRunOptions options = *parsed;

  // Imported exactly as `velmora-cli import` does.
  const Folders folders(std::filesystem::temp_directory_path() / "velmora-cli", MachineIdentity::Current());
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  // The importer's folders are a velmora-cli directory under the system temporary directory rather
  // than a program folder.
  grid::TableImporter importer(doc, folders, ctx, {});
  const grid::ImportOutcome outcome = importer.openTableFile(options.file, false);
  if (!outcome.loaded) {
    // An error the importer already gave is not repeated; only a load that failed with an empty
    // error gets its own message.
    if (outcome.error.empty()) io.err << name << ": nothing was loaded from " << options.file << "\n";
    return kExitFailure;
  }

  // The --title choice replaces the import's guess before the designations are read and adjusted.
  if (options.titleRow) doc.setTitleRow(*options.titleRow);
  grid::Designations designations = doc.designations();
  for (const auto& [letters, target] : {std::pair{&options.latLetters, &designations.latCol},
                                        std::pair{&options.lonLetters, &designations.lonCol}}) {
    // Only given letters replace a guessed column. An unknown letter exits 2 before
    // setDesignations, so the document keeps its imported designations.
    if (letters->empty()) continue;
    *target = ColumnOfLetters(doc.grid(), *letters);
    if (*target == 0) {
      io.err << name << ": no column " << *letters << " in " << options.file << "\n";
      return kExitUsage;
    }
  }
  doc.setDesignations(designations);

  // The conversion runs through a command environment built fresh for this single run: its own
  // edit history, command gate and the stream context.
  grid::EditHistory history(doc);
  grid::CommandGate gate;
  grid::CommandEnvironment env{doc, history, gate, ctx};
  const grid::ColumnCommandResult result =
      kind == FormatKind::Decimal
          ? ActionLatLonFormatConv10(env, DecimalPointPositionOptions::FromSettings(options.settings),
                                     options.settings)
          : ActionLatLonFormatConv60(env, SexagesimalTypeOptions::FromSettings(options.settings),
                                     options.settings);
  if (!result.ran) return kExitFailure;  // the warning went to standard error

  // The appended columns are given by first and last letter: firstResultCol 5 with resultColCount
  // 2 prints the letters of columns 5 and 6. "empty" adds the failed rows to the rows with an
  // error.
  io.out << "lat: " << LetterOrDash(designations.latCol) << "\n"
         << "lon: " << LetterOrDash(designations.lonCol) << "\n"
         << "title: " << (doc.titleRow() ? "on" : "off") << "\n"
         << "columns: " << LetterOrDash(result.firstResultCol) << " "
         << LetterOrDash(result.firstResultCol + result.resultColCount - 1) << "\n"
         << "converted: " << result.rowsPassed << "\n"
         << "empty: " << result.rowsFailed + result.rowsWithError << "\n";
  if (!options.out.empty()) {
    // Binary mode writes CsvText's line endings unchanged; the stream check after writing catches
    // both a path that cannot be opened and a failed write.
    std::ofstream csv(options.out, std::ios::binary | std::ios::trunc);
    csv << grid::CsvText(doc.grid(), ',');
    if (!csv) {
      io.err << name << ": cannot write " << options.out << "\n";
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace

// Entry points for the two run commands, differing only in the FormatKind they pass.
int RunLatLonDecimal(const std::vector<std::string>& args, CliIo& io) {
  return RunLatLonFormat(args, io, FormatKind::Decimal);
}

int RunLatLonSexagesimal(const std::vector<std::string>& args, CliIo& io) {
  return RunLatLonFormat(args, io, FormatKind::Sexagesimal);
}

}  // namespace velmora::cli
