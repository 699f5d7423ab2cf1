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

#include <algorithm>
#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/program_session.h"
#include "cli/scripted_answers.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "commands/command_env.h"
#include "commands/reverse_geocode_commands.h"
#include "commands/run_command.h"
#include "common/folders.h"
#include "grid/column_letters.h"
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

constexpr VerbOption kGeoidModelOption[] = {
    {{"model", commands::OptionKind::Text, "FILE", "the geoid model (default: the program folder's)"}},
};

// The entry's own options, then the shared ones; a display setting the
// entry declares as its own option ("--digits" of latlon-decimal) is the
// entry's.
VerbSpec RunSpec(const CommandEntry& entry) {
  VerbSpec spec;
  spec.name = "run " + std::string(entry.cliName);
  spec.lead = entry.cliVariant.empty() ? "" : VariantUsage(entry.cliName);
  spec.operands = "FILE";
  spec.operandsLast = true;
  spec.minOperands = spec.maxOperands = 1;
  spec.summary = entry.summary;
  if (entry.usesDatabase || entry.usesPrograms) spec.options = JoinOptions({ProgramFolderOption()});
  if (entry.referenceData == commands::ReferenceData::GeoidModel)
    spec.options.insert(spec.options.end(), std::begin(kGeoidModelOption), std::end(kGeoidModelOption));
  const std::vector<VerbOption> table = JoinOptions({TableDesignationOptions()});
  spec.options.insert(spec.options.end(), table.begin(), table.end());
  for (const OptionSpec& own : entry.options) spec.options.push_back({own});
  for (const VerbOption& display : DisplayFormatOptions(false))
    if (commands::FindOption(entry.options, display.spec.key) == nullptr) spec.options.push_back(display);
  const std::vector<VerbOption> out = JoinOptions({CsvOutputOption()});
  spec.options.insert(spec.options.end(), out.begin(), out.end());
  return spec;
}

// The options the command runs with: the dialog's start from the settings,
// overridden by what the line chose.
CommandOptions EffectiveOptions(const CommandEntry& entry, const VerbLine& line,
                                const DisplayFormatSettings& settings) {
  CommandOptions options = commands::DefaultOptions(entry, settings);
  for (const OptionSpec& spec : entry.options)
    if (line.isGiven(spec.key)) options.set(spec.key, line.options.text(spec.key));
  return options;
}

// The columns the line named for the command (--columns AB-CD, --x C, …)
// lie within the table; false after the first one beyond it went to err. A
// command that reads one source column warns of it itself, naming what the
// column should hold, as its dialog does.
bool OptionColumnsInTable(const CommandEntry& entry, const VerbLine& line, const grid::Grid& grid,
                          std::ostream& err) {
  for (const OptionSpec& spec : entry.options) {
    if (!line.isGiven(spec.key)) continue;
    std::vector<int> columns;
    if (spec.kind == OptionKind::Column && entry.columnSubject.empty()) {
      columns.push_back(line.options.column(spec.key));
    } else if (spec.kind == OptionKind::ColumnList) {
      columns = grid::ColumnsOfList(line.options.text(spec.key));
    } else if (spec.kind == OptionKind::ColumnPairs) {
      if (const auto pairs = grid::ColumnPairsOfList(line.options.text(spec.key)))
        columns.assign(pairs->begin(), pairs->end());
    }
    for (const int col : columns) {
      if (col < grid.colCount()) continue;
      err << "run " << entry.cliName << ": "
          << TerminalSafe(ColumnBeyondTableMessage(OptionWord(spec.key), grid::ColumnName(col), grid))
          << "\n";
      return false;
    }
  }
  return true;
}

int RunEntry(const CommandEntry& entry, const std::vector<std::string>& args, CliIo& io) {
  const std::string name(entry.cliName);
  const VerbSpec spec = RunSpec(entry);
  const ParsedLine parsed = ParseVerbLine(spec, args, io.err);
  if (parsed.status == ParseStatus::Help) {
    PrintVerbHelp(spec, io.out);
    return kExitOk;
  }
  if (parsed.status == ParseStatus::Refused) {
    io.err << "usage: " << UsageLine(spec) << "\n";
    return kExitUsage;
  }
  const VerbLine& line = parsed.line;
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!ImportTableFile(line.operands[0], doc, ctx, name, io.err)) return kExitFailure;
  if (!ApplyTableDesignations(line, doc, name, io.err)) return kExitUsage;
  if (!OptionColumnsInTable(entry, line, doc.grid(), io.err)) return kExitUsage;
  if (entry.webService && ExceedsWebRowLimit(doc, name, io.err)) return kExitFailure;

  // A display setting the command declares as its own option is the command's.
  DisplayFormatSettings settings = DisplayFormatOf(line, entry.options);
  grid::EditHistory history(doc);
  grid::CommandGate gate;
  commands::CommandEnv env{{doc, history, gate, ctx}, settings};
  // The commands that use the working database or run a program work with
  // the program folder's services (its Services.ini, history and parameter
  // grid); this run's history is written back before the result is printed.
  const Folders folders(ProgramFolderOf(line), MachineIdentity::Current());
  std::unique_ptr<services::ProgramServices> program;
  if (entry.usesDatabase || entry.usesPrograms) {
    program = OpenProgramServices(folders, name, entry.usesDatabase, io.err);
    if (!program) return kExitFailure;
    env.services = commands::CommandServicesOf(*program);
  }
  env.services.folders = &folders;
  env.services.geoidModel = line.options.text("model");
  const commands::CommandOutcome outcome =
      commands::RunCommand(entry, env, EffectiveOptions(entry, line, settings));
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
  io.err << name << ": " << TerminalSafe(outcome.summary) << "\n";
  if (!r.firstError.empty()) io.err << name << ": first error: " << TerminalSafe(r.firstError) << "\n";
  if (!OutputOf(line).empty() && !WriteGridCsv(doc.grid(), OutputOf(line), name, io.err)) return kExitFailure;
  return outcome.allRowsFailed ? kExitFailure : kExitOk;
}

// `run municipalities [--program-folder DIR]`: "都道府県市区町村Table再作成".
int RunMunicipalities(const VerbLine& line, CliIo& io) {
  const Folders folders(ProgramFolderOf(line), MachineIdentity::Current());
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
    io.err << "municipalities: 作り直した一覧を保存できませんでした: " << TerminalSafe(problem) << "\n";
    io.out << "municipalities: not saved\n";
    return kExitFailure;
  }
  CloseProgramServices(*program, "municipalities", io.err);
  io.out << "municipalities: " << result.rows << "\n";
  return kExitOk;
}

const CliCommand& MunicipalitiesCommand() {
  static const CliCommand command{
      {"run municipalities", "", 0, 0,
       "rebuilds the prefecture and municipality table of the program folder's database",
       JoinOptions({ProgramFolderOption()})},
      &RunMunicipalities};
  return command;
}

// The usage lines of `run --help`: "  NAME …" for every command.
void PrintRunCommands(std::ostream& out) {
  out << "usage: velmora-cli run COMMAND [OPTIONS] FILE [-o OUT]   (velmora-cli run COMMAND --help: its "
         "options)\n";
  constexpr std::string_view kPrefix = "velmora-cli run ";
  std::string_view previous;
  for (const CommandEntry& entry : commands::AllCommands()) {
    if (entry.cliName.empty() || entry.cliName == previous) continue;  // variants once
    previous = entry.cliName;
    out << "  " << UsageLine(RunSpec(entry)).substr(kPrefix.size()) << "\n";
  }
  out << "  " << UsageLine(MunicipalitiesCommand().spec).substr(kPrefix.size()) << "\n";
  for (const CliCommand& operation : TableOperations())
    out << "  " << UsageLine(operation.spec).substr(kPrefix.size()) << "\n" << operation.spec.notes;
}

}  // namespace

int RunColumnCommand(const std::vector<std::string>& args, CliIo& io) {
  if (args.empty() || args[0] == "--help" || args[0] == "-h") {
    PrintRunCommands(args.empty() ? io.err : io.out);
    return args.empty() ? kExitUsage : kExitOk;
  }
  const std::vector<std::string> rest(args.begin() + 1, args.end());
  if (args[0] == "municipalities") return RunDeclared(MunicipalitiesCommand(), rest, io);
  for (const CliCommand& operation : TableOperations())
    if (operation.spec.name.substr(4) == args[0]) return RunDeclared(operation, rest, io);
  const CommandEntry* entry = commands::FindCommandByCliName(args[0]);
  if (entry == nullptr) {
    io.err << "velmora-cli run: 不明なコマンドです: " << TerminalSafe(args[0]) << "\n";
    return kExitUsage;
  }
  std::vector<std::string> words = rest;
  if (const std::string_view option = commands::CliVariantOption(args[0]); !option.empty()) {
    // The variant's option picks the entry: "--to jgd".
    entry = nullptr;
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      if (words[i] != option) continue;
      entry = commands::FindCommandByCliName(args[0], words[i] + " " + words[i + 1]);
      words.erase(words.begin() + static_cast<std::ptrdiff_t>(i),
                  words.begin() + static_cast<std::ptrdiff_t>(i) + 2);
      break;
    }
    if (entry == nullptr) {
      const CommandEntry& first = *commands::FindCommandByCliName(args[0]);
      if (std::find(words.begin(), words.end(), "--help") != words.end()) {
        PrintVerbHelp(RunSpec(first), io.out);
        return kExitOk;
      }
      io.err << "run " << args[0] << ": " << VariantUsage(args[0]) << " を指定してください\n"
             << "usage: " << UsageLine(RunSpec(first)) << "\n";
      return kExitUsage;
    }
  }
  return RunEntry(*entry, words, io);
}

CliCommand RunCommand() {
  return {{"run",
           "COMMAND [OPTIONS] FILE [-o OUT]",
           0,
           0,
           "a column command of the program on one table (velmora-cli run --help lists them)",
           {}},
          nullptr,
          &RunColumnCommand};
}

}  // namespace velmora::cli
