// velmora-cli run COMMAND [OPTIONS] FILE [-o OUT]: any column command of the
// registry on one imported table file. Options stand for the designations
// (--lat, --lon), the title row (--title), the display settings (--digits,
// --zero-fill, …) and the command's dialog (its own option table); commands
// that share a name take their variant ("--to jgd"). Commands that use the
// database (web services, the parameter grid) or external programs read the
// program folder (--program-folder DIR, default: the executable's folder);
// the geoid command takes its model with --model FILE. Prints
// the designations, the appended columns and the row counts; the summary and
// the first row error go to standard error. Exits non-zero when every data
// row failed.

#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/display_format_options.h"
#include "cli/program_session.h"
#include "cli/scripted_answers.h"
#include "cli/table_file.h"
#include "commands/command_env.h"
#include "commands/reverse_geocode_commands.h"
#include "commands/run_command.h"
#include "common/folders.h"
#include "grid/edit_history.h"

namespace velmora::cli {
namespace {

using commands::CommandEntry;
using commands::CommandOptions;
using commands::OptionKind;
using commands::OptionSpec;

// "--to jgd|tokyo" for a name with variants.
std::string VariantUsage(std::string_view cliName) {
  std::string usage;
  for (const CommandEntry& e : commands::AllCommands()) {
    if (e.cliName != cliName || e.cliVariant.empty()) continue;
    const std::string_view v = e.cliVariant;
    usage += usage.empty() ? std::string(v) : "|" + std::string(v.substr(v.find(' ') + 1));
  }
  return usage;
}

std::string UsageLine(const CommandEntry& entry) {
  std::string line;
  if (!entry.cliVariant.empty()) line += VariantUsage(entry.cliName) + " ";
  if (entry.usesDatabase || entry.usesPrograms) line += "[--program-folder DIR] ";
  if (entry.referenceData == commands::ReferenceData::GeoidModel) line += "[--model FILE] ";
  line += "[--lat C --lon D] [--title on|off]";
  for (const OptionSpec& spec : entry.options) {
    line += " [--" + std::string(spec.key);
    if (spec.kind != OptionKind::Flag) line += " " + std::string(spec.valueName);
    line += "]";
  }
  return line + " FILE [-o OUT]";
}

void PrintUsage(const CommandEntry& entry, std::ostream& err) {
  err << "usage: velmora-cli run " << entry.cliName << " " << UsageLine(entry) << "\n"
      << "  " << entry.summary << "\n"
      << "  --lat C, --lon D  latitude and longitude columns as letters (default: as guessed)\n"
      << "  --title on|off    first row is a title row (default: as the import guessed)\n";
  if (entry.usesDatabase || entry.usesPrograms)
    err << "  --program-folder DIR  the program folder whose database (history) and Services.ini\n"
        << "                    (hosts, Yahoo! JAPAN AppId) are used (default: beside the program)\n";
  for (const OptionSpec& spec : entry.options) {
    std::string flag = "--" + std::string(spec.key);
    if (spec.kind != OptionKind::Flag) flag += " " + std::string(spec.valueName);
    err << "  " << flag << std::string(flag.size() < 18 ? 18 - flag.size() : 1, ' ') << spec.help;
    if (spec.kind == OptionKind::Integer) err << ", " << spec.min << "-" << spec.max;
    err << "\n";
  }
  err << "  display settings: --digits N, --zero-fill, --sec-digits N, --sexa-style K\n"
      << "  -o OUT            write the resulting grid as UTF-8 CSV\n";
}

struct RunArguments {
  DisplayFormatSettings settings;
  CommandOptions chosen;  ///< the command's own options given on the line
  std::string latLetters;
  std::string lonLetters;
  std::optional<bool> titleRow;
  std::string file;
  std::string out;
  std::filesystem::path programFolder = Folders::ExecutableFolder();
  std::filesystem::path geoidModel;
};

// nullopt after the reason went to err.
std::optional<RunArguments> ParseArguments(const CommandEntry& entry, const std::vector<std::string>& args,
                                           std::ostream& err) {
  RunArguments parsed;
  const std::string name(entry.cliName);
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    if (arg.starts_with("--")) {
      if (const OptionSpec* spec = commands::FindOption(entry.options, std::string_view(arg).substr(2))) {
        const bool needsValue = spec->kind != OptionKind::Flag;
        if (needsValue && !hasValue) {
          err << name << ": " << arg << " needs a value\n";
          return std::nullopt;
        }
        const std::string problem =
            commands::SetOptionFromText(*spec, needsValue ? args[++i] : std::string(), parsed.chosen);
        if (!problem.empty()) {
          err << name << ": " << problem << "\n";
          return std::nullopt;
        }
        continue;
      }
    }
    const OptionMatch match = ReadDisplayFormatOption(args, i, parsed.settings, false, name, err);
    if (match == OptionMatch::Invalid) return std::nullopt;
    if (match == OptionMatch::Consumed) continue;
    if ((arg == "--lat" || arg == "--lon") && hasValue) {
      (arg == "--lat" ? parsed.latLetters : parsed.lonLetters) = args[++i];
    } else if (arg == "--title" && hasValue && (args[i + 1] == "on" || args[i + 1] == "off")) {
      parsed.titleRow = args[++i] == "on";
    } else if (arg == "-o" && hasValue) {
      parsed.out = args[++i];
    } else if ((entry.usesDatabase || entry.usesPrograms) &&
               TakeProgramFolder(args, i, parsed.programFolder)) {
      continue;
    } else if (arg == "--model" && hasValue) {
      parsed.geoidModel = args[++i];
    } else if (parsed.file.empty() && !arg.empty() && arg[0] != '-') {
      parsed.file = arg;
    } else {
      err << name << ": unexpected argument " << arg << "\n";
      return std::nullopt;
    }
  }
  if (parsed.file.empty()) {
    err << name << ": no FILE given\n";
    return std::nullopt;
  }
  return parsed;
}

// The options the command runs with: the dialog's start from the settings,
// overridden by what the line chose.
CommandOptions EffectiveOptions(const CommandEntry& entry, const RunArguments& parsed) {
  CommandOptions options = commands::DefaultOptions(entry, parsed.settings);
  for (const OptionSpec& spec : entry.options)
    if (parsed.chosen.has(spec.key)) options.set(spec.key, parsed.chosen.text(spec.key));
  return options;
}

// Applies --title, --lat and --lon; false after the reason went to err.
bool ApplyDesignations(const RunArguments& parsed, grid::TableDocument& doc, std::string_view name,
                       std::ostream& err) {
  if (parsed.titleRow) doc.setTitleRow(*parsed.titleRow);
  grid::Designations designations = doc.designations();
  for (const auto& [letters, target] : {std::pair{&parsed.latLetters, &designations.latCol},
                                        std::pair{&parsed.lonLetters, &designations.lonCol}}) {
    if (letters->empty()) continue;
    *target = ColumnOfLetters(doc.grid(), *letters);
    if (*target == 0) {
      err << name << ": no column " << *letters << " in " << parsed.file << "\n";
      return false;
    }
  }
  doc.setDesignations(designations);
  return true;
}

int RunEntry(const CommandEntry& entry, const std::vector<std::string>& args, CliIo& io) {
  const std::string name(entry.cliName);
  const std::optional<RunArguments> parsed = ParseArguments(entry, args, io.err);
  if (!parsed) {
    PrintUsage(entry, io.err);
    return kExitUsage;
  }
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!ImportTableFile(parsed->file, doc, ctx, name, io.err)) return kExitFailure;
  if (!ApplyDesignations(*parsed, doc, name, io.err)) return kExitUsage;
  if (entry.webService && ExceedsWebRowLimit(doc, name, io.err)) return kExitFailure;

  DisplayFormatSettings settings = parsed->settings;
  grid::EditHistory history(doc);
  grid::CommandGate gate;
  commands::CommandEnv env{{doc, history, gate, ctx}, settings};
  // The commands that use the working database or run a program work with
  // the program folder's services (its Services.ini, history and parameter
  // grid); this run's history is written back before the result is printed.
  const Folders folders(parsed->programFolder, MachineIdentity::Current());
  std::unique_ptr<services::ProgramServices> program;
  if (entry.usesDatabase || entry.usesPrograms) {
    program = OpenProgramServices(folders, name, entry.usesDatabase, io.err);
    if (!program) return kExitFailure;
    env.services = commands::CommandServicesOf(*program);
  }
  env.services.folders = &folders;
  env.services.geoidModel = parsed->geoidModel;
  const commands::CommandOutcome outcome = commands::RunCommand(entry, env, EffectiveOptions(entry, *parsed));
  const grid::ColumnCommandResult& r = outcome.result;
  if (program) CloseProgramServices(*program, name, io.err);
  if (const std::string notice = folders.userFolderNotice(); !notice.empty())
    io.err << name << ": " << TerminalSafe(notice) << "\n";
  if (!r.ran) return kExitFailure;  // the warning went to standard error

  const grid::Designations& d = doc.designations();
  io.out << "lat: " << LetterOrDash(d.latCol) << "\n"
         << "lon: " << LetterOrDash(d.lonCol) << "\n"
         << "title: " << (doc.titleRow() ? "on" : "off") << "\n"
         << "columns: " << LetterOrDash(r.resultColCount > 0 ? r.firstResultCol : 0) << " "
         << LetterOrDash(r.resultColCount > 0 ? r.firstResultCol + r.resultColCount - 1 : 0) << "\n"
         << "converted: " << r.rowsPassed << "\n"
         << "empty: " << r.rowsFailed + r.rowsWithError << "\n";
  io.err << name << ": " << outcome.summary << "\n";
  if (!r.firstError.empty()) io.err << name << ": first error: " << TerminalSafe(r.firstError) << "\n";
  if (!parsed->out.empty() && !WriteGridCsv(doc.grid(), parsed->out, name, io.err)) return kExitFailure;
  return outcome.allRowsFailed ? kExitFailure : kExitOk;
}

// `run municipalities [--program-folder DIR]`: "都道府県市区町村Table再作成".
int RunMunicipalities(const std::vector<std::string>& args, CliIo& io) {
  std::filesystem::path programFolder = Folders::ExecutableFolder();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (!TakeProgramFolder(args, i, programFolder)) {
      io.err << "usage: velmora-cli run municipalities [--program-folder DIR]\n";
      return kExitUsage;
    }
  }
  const Folders folders(programFolder, MachineIdentity::Current());
  std::unique_ptr<services::ProgramServices> program =
      OpenProgramServices(folders, "municipalities", true, io.err);
  if (!program) return kExitFailure;
  StreamContext ctx(io.err);
  const commands::MuniTableResult result = commands::ActionMakeMuniTable(*program->lookup(), ctx);
  if (!result.rebuilt) {
    io.out << "municipalities: not rebuilt\n";
    return kExitFailure;
  }
  // The list reaches the program folder's database, not only this run's copy.
  if (const std::string problem = program->db()->saveMunicipalitiesToFile(); !problem.empty()) {
    io.err << "municipalities: the rebuilt list was not saved: " << TerminalSafe(problem) << "\n";
    io.out << "municipalities: not saved\n";
    return kExitFailure;
  }
  CloseProgramServices(*program, "municipalities", io.err);
  io.out << "municipalities: " << result.rows << "\n";
  return kExitOk;
}

}  // namespace

int RunColumnCommand(const std::vector<std::string>& args, CliIo& io) {
  if (!args.empty() && args[0] == "municipalities")
    return RunMunicipalities({args.begin() + 1, args.end()}, io);
  if (args.empty() || args[0] == "--help") {
    (args.empty() ? io.err : io.out) << "usage: velmora-cli run COMMAND [OPTIONS] FILE [-o OUT]\n";
    std::string_view previous;
    for (const CommandEntry& entry : commands::AllCommands()) {
      if (entry.cliName.empty() || entry.cliName == previous) continue;  // variants once
      previous = entry.cliName;
      (args.empty() ? io.err : io.out) << "  " << entry.cliName << " " << UsageLine(entry) << "\n";
    }
    (args.empty() ? io.err : io.out) << "  municipalities [--program-folder DIR]\n";
    PrintTableOperationUsage(args.empty() ? io.err : io.out);
    return args.empty() ? kExitUsage : kExitOk;
  }
  if (IsTableOperation(args[0])) return RunTableOperation(args, io);
  const CommandEntry* entry = commands::FindCommandByCliName(args[0]);
  if (entry == nullptr) {
    io.err << "velmora-cli run: unknown command '" << args[0] << "'\n";
    return kExitUsage;
  }
  std::vector<std::string> rest(args.begin() + 1, args.end());
  if (const std::string_view option = commands::CliVariantOption(args[0]); !option.empty()) {
    // The variant's option picks the entry: "--to jgd".
    entry = nullptr;
    for (std::size_t i = 0; i + 1 < rest.size(); ++i) {
      if (rest[i] != option) continue;
      entry = commands::FindCommandByCliName(args[0], rest[i] + " " + rest[i + 1]);
      rest.erase(rest.begin() + static_cast<std::ptrdiff_t>(i),
                 rest.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
    if (entry == nullptr) {
      io.err << "velmora-cli run " << args[0] << ": " << VariantUsage(args[0]) << " expected\n";
      PrintUsage(*commands::FindCommandByCliName(args[0]), io.err);
      return kExitUsage;
    }
  }
  return RunEntry(*entry, rest, io);
}

}  // namespace velmora::cli
