#pragma once
// The one list of column commands. Each entry names the command once, for
// every front end: the desktop program wires the menu action of that name,
// enables it by the entry (a web-service command only while the row limit
// allows), and shows the entry's dialog; the command line's `run` lists the
// entries, parses their options from their OptionSpec tables and runs them.
//
// Adding a command: its core function, one entry in command_registry.cpp, its
// dialog in the desktop program when it has options, its conversion tests.
// The contract tests run over every entry (undo restores the grid exactly,
// refused while another command runs, warning and no change without the
// inputs it needs).

#include <span>
#include <string_view>

#include "commands/command_env.h"
#include "commands/command_options.h"
#include "grid/command_frame.h"

namespace velmora::commands {

/// What a command needs before it runs; a missing input is a warning and the
/// end of the command, with the grid untouched.
enum class Needs {
  Nothing,
  LatLonColumns,  ///< the designated latitude and longitude columns
};

struct CommandEntry {
  /// The menu action: "ActionLatLonFormatConv10".
  std::string_view action = {};
  /// The name after `velmora-cli run`: "latlon-decimal".
  std::string_view cliName = {};
  /// Entries that share a cliName are told apart by one more option on the
  /// line, "--to jgd" / "--to tokyo": this entry's option and value ("" for
  /// a name of its own).
  std::string_view cliVariant = {};
  /// One line for the command line's help.
  std::string_view summary = {};
  Needs needs = Needs::Nothing;
  /// Asks a web service: the row limit of large tables switches it off.
  bool webService = false;
  /// Asks web services through the history (a front end must give it the
  /// cached lookup; the command line opens the program folder's database).
  bool usesHistory = false;
  /// Reads the working database (history, parameter grid): front ends start
  /// it before running the command.
  bool usesDatabase = false;
  /// Starts an external program from the program folder.
  bool usesPrograms = false;
  /// Shows "中断" while it runs.
  bool stoppable = false;
  /// The choices its dialog gathers (the command line's options).
  std::span<const OptionSpec> options = {};
  /// The choices as the dialog starts: from the display settings.
  void (*defaults)(const DisplayFormatSettings& settings, CommandOptions& options) = nullptr;
  /// Runs it once its needs are met (RunCommand checks them first).
  grid::ColumnCommandResult (*run)(CommandEnv& env, const CommandOptions& options) = nullptr;
};

/// Every column command, in menu order.
std::span<const CommandEntry> AllCommands();

/// The entry of a menu action or of a command-line name; null when none.
const CommandEntry* FindCommandByAction(std::string_view action);
const CommandEntry* FindCommandByCliName(std::string_view cliName);
/// The entry of a command-line name and variant ("--to jgd"; "" for the
/// entry without one); null when none.
const CommandEntry* FindCommandByCliName(std::string_view cliName, std::string_view cliVariant);
/// The option of a name's variants ("--to"), "" when the name has none.
std::string_view CliVariantOption(std::string_view cliName);

/// The options an entry starts from with these settings.
CommandOptions DefaultOptions(const CommandEntry& entry, const DisplayFormatSettings& settings);

}  // namespace velmora::commands
