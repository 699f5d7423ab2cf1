#pragma once
// The command-line front end's verbs. Each lives in its own file
// (cmd_<name>.cpp), which declares its command line once (a VerbSpec: the
// operands and the options with their kinds, defaults and help) beside the
// function that runs it; cli_commands.cpp lists the verbs, parses a line by
// its verb's declaration and answers --help and refusals the same way for all.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cli/verb_line.h"

namespace velmora::cli {

struct CliIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

struct CliCommand {
  VerbSpec spec;
  /// Runs with the parsed line; returns the process exit code.
  int (*run)(const VerbLine& line, CliIo& io) = nullptr;
  /// A verb whose options depend on its first word (`run COMMAND`) reads
  /// the words itself.
  int (*runWords)(const std::vector<std::string>& args, CliIo& io) = nullptr;
};

/// Every top-level verb, in the order `--help` lists them.
std::span<const CliCommand> AllCliCommands();

// The declarations, each in its cmd_<name>.cpp.
CliCommand ImportCommand();
CliCommand RunCommand();  ///< `run COMMAND …`: the column commands of the registry
CliCommand DuplicatesCommand();
CliCommand HistoryCommand();
CliCommand ImportParCommand();
CliCommand LatLonCommand();
CliCommand SaveCommand();
CliCommand FindCommand();
CliCommand Tky2jgdInCommand();
CliCommand Tky2jgdMergeCommand();
CliCommand XlsxCommand();
CliCommand MapLinksCommand();
CliCommand GeoJsonCommand();
CliCommand PhotosCommand();
CliCommand VersionCheckCommand();

/// `run COMMAND …` with the words after "run".
int RunColumnCommand(const std::vector<std::string>& args, CliIo& io);
/// `latlon …` with the words after "latlon".
int RunLatLon(const std::vector<std::string>& args, CliIo& io);

/// `run sort …` and `run number …`: whole-grid operations reached through
/// `run`, declared as verbs of their own ("run sort").
std::span<const CliCommand> TableOperations();

/// Parses `args` by the command's declaration and runs it: --help prints
/// the usage to standard output (exit 0); a refused line prints its reason
/// and the usage to standard error (exit 2).
int RunDeclared(const CliCommand& command, const std::vector<std::string>& args, CliIo& io);

/// Runs the whole command line (the words after the program name): help,
/// version, dispatch, exceptions reported. Returns the process exit code.
int RunCli(const std::vector<std::string>& words, CliIo& io);

/// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmora::cli
