/*
 * Holds the verb table and the dispatch path every command line takes. RunCli answers the
 * top-level help and version words, finds the verb by exact name in AllCliCommands and passes the
 * remaining words to RunDeclared. Any std::exception escaping a verb becomes a one-line message
 * and exit code 1. RunDeclared either hands the raw words to a verb's own reader or parses them by
 * the verb's spec, answering --help and refusals the same way for every verb.
 */
#include <exception>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/table_file.h"
#include "update/program_version.h"

namespace velmora::cli {

std::span<const CliCommand> AllCliCommands() {
  // A function-local static is built once on first call, so the returned span stays valid for the
  // rest of the run; its order is both the listing order and the lookup order.
  static const std::vector<CliCommand> commands = {
      ImportCommand(), RunCommand(),      DuplicatesCommand(), HistoryCommand(),   ImportParCommand(),
      LatLonCommand(), SaveCommand(),     FindCommand(),       Tky2jgdInCommand(), Tky2jgdMergeCommand(),
      XlsxCommand(),   MapLinksCommand(), GeoJsonCommand(),    PhotosCommand(),    VersionCheckCommand(),
  };
  return commands;
}

int RunDeclared(const CliCommand& command, const std::vector<std::string>& args, CliIo& io) {
  // A runWords verb bypasses ParseVerbLine, so it must answer --help and bad options itself.
  if (command.runWords != nullptr) return command.runWords(args, io);
  const ParsedLine parsed = ParseVerbLine(command.spec, args, io.err);
  switch (parsed.status) {
    case ParseStatus::Help:
      PrintVerbHelp(command.spec, io.out);
      return kExitOk;
    // ParseVerbLine has already written the reason to err; only the usage line is added here.
    case ParseStatus::Refused:
      io.err << "usage: " << UsageLine(command.spec) << "\n";
      return kExitUsage;
    case ParseStatus::Read:
      break;
  }
  return command.run(parsed.line, io);
}

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: velmora-cli COMMAND [ARGS]   (velmora-cli COMMAND --help: its options; --version)\n";
  // substr(12) cuts the length of "velmora-cli " from each usage line, leaving "COMMAND …"
  // indented under the header.
  for (const CliCommand& c : AllCliCommands()) out << "  " << UsageLine(c.spec).substr(12) << "\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& words, CliIo& io) {
  // No words at all is a usage error listed on standard error with exit 2; an explicit --help or
  // -h prints the same listing to standard output with exit 0.
  if (words.empty() || words[0] == "--help" || words[0] == "-h") {
    PrintUsage(words.empty() ? io.err : io.out);
    return words.empty() ? kExitUsage : kExitOk;
  }
  if (words[0] == "--version") {
    io.out << "velmora-cli " << update::RunningVersion() << "\n";
    return kExitOk;
  }
  for (const CliCommand& c : AllCliCommands()) {
    if (c.spec.name != words[0]) continue;
    try {
      return RunDeclared(c, {words.begin() + 1, words.end()}, io);
    } catch (const std::exception& e) {
      io.err << "velmora-cli: " << TerminalSafe(e.what()) << "\n";
      return kExitFailure;
    }
  }
  // A word matching no verb name exits 2 after the listing, the same code as a refused line.
  io.err << "velmora-cli: 不明なコマンドです: " << TerminalSafe(words[0]) << "\n";
  PrintUsage(io.err);
  return kExitUsage;
}

}  // namespace velmora::cli
