#pragma once
// Running a registry entry: the steps every front end takes around a column
// command, so that none of them repeats them.
//
//   1. PrepareCommand: refused while another command runs; the inputs the
//      entry needs (a warning and the end when they are missing); the first
//      data row's sample pair, which dialogs show.
//   2. The dialog (desktop program) or the parsed options (command line).
//   3. RunCommand: runs the entry in the column command frame, then reports
//      a one-line summary to the context (status bar and trace) and the first
//      row error to the trace.

#include <string>
#include <string_view>

#include "commands/command_registry.h"
#include "grid/designations.h"

namespace velmora::commands {

struct CommandStart {
  /// false: another command runs, or a needed input is missing (the context
  /// has shown the warning). The command ends with nothing changed.
  bool ok = false;
  grid::LatLonColumns columns;  ///< for Needs::LatLonColumns
  /// The first data row's latitude and longitude cells, "" when absent.
  std::string sampleLatitude;
  std::string sampleLongitude;
};

CommandStart PrepareCommand(const CommandEntry& entry, CommandEnv& env);

struct CommandOutcome {
  grid::ColumnCommandResult result;
  /// "変換 998 行 / 空欄 2 行" and the like; empty when it did not run.
  std::string summary;
  /// Every data row failed (a command line exits non-zero).
  bool allRowsFailed = false;
};

/// Checks the needs again (as PrepareCommand, without the samples), runs the
/// entry with `options`, and reports. Refused (result.ran false, no summary)
/// while another command runs or when a need is missing.
CommandOutcome RunCommand(const CommandEntry& entry, CommandEnv& env, const CommandOptions& options);

/// The message shown when a row ended the command early (a service that
/// stopped answering): "12行目で処理を終了しました" and the reason.
std::string StoppedAtRowMessage(int row, std::string_view reason);

/// The summary line of a run.
std::string SummaryLine(const grid::ColumnCommandResult& result);

}  // namespace velmora::commands
