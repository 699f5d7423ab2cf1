#pragma once
// Starting the command-line programs that sit beside the application (the
// geoid program, ExifTool, GeographicLib's tools, installers) and waiting for
// their end.
//
// A program is always started from an argument vector: the program's
// absolute path and its arguments, each handed over as it stands, never
// through a shell or a command interpreter. Folder and file names therefore
// cannot change what runs, whatever characters they hold (quotes, "$(…)",
// ";", line breaks, a leading "-" is only an argument). The working folder is
// explicit and absolute; standard input is empty; standard output and
// standard error each go to a file when one is named (created or truncated),
// else they are discarded.
//
// Waiting: `keepWaiting` (optional) is called about every 50 ms while the
// program runs; when it returns false the program (and every process it
// started) is killed and the result is Cancelled. A time limit (0: none)
// ends a program that runs too long the same way (TimedOut). A program that
// cannot be started gives NotStarted with exit code −1.
//
// The program never outlives its caller: it runs in a process group of its
// own, which is killed whenever the wait ends early. SIGINT, SIGTERM, SIGHUP
// and SIGQUIT, where the caller left them their default action, are held
// while the program runs: the group is killed first, then the caller ends
// as the signal asked. When the caller is killed outright (SIGKILL) the
// kernel kills the program with it (parent-death signal).

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::grid {
class CommandContext;
}

namespace velmora::tools {

struct ProgramRun {
  std::filesystem::path program;  ///< absolute path of the executable
  std::vector<std::string> arguments;
  std::filesystem::path workingFolder;     ///< absolute
  std::filesystem::path standardOutput;    ///< empty: discarded
  std::chrono::milliseconds timeLimit{0};  ///< 0: no limit
  std::filesystem::path standardError{};   ///< empty: discarded
};

enum class RunOutcome {
  Exited,      ///< the program ended by itself; `exitCode` holds its code
  NotStarted,  ///< bad path, not executable, relative paths, folder missing
  TimedOut,    ///< killed at the time limit
  Cancelled,   ///< killed because keepWaiting returned false
  Crashed,     ///< ended by a signal
};

struct RunResult {
  RunOutcome outcome = RunOutcome::NotStarted;
  int exitCode = -1;  ///< the exit code when Exited, else −1
  std::string error;  ///< why, for messages and traces; empty when it exited with 0
  bool succeeded() const { return outcome == RunOutcome::Exited && exitCode == 0; }
};

/// Runs `run` and waits (see the header comment).
RunResult RunProgram(const ProgramRun& run, const std::function<bool()>& keepWaiting = {});

/// `ExecAndWait`: the exit code of the program, −1 when it could not be
/// started (also when it was killed at its limit or by a signal).
int ExecAndWait(const ProgramRun& run);

/// What a command shows while an external program runs: the processing
/// notice `notice` (none when empty) and the Stop command; a confirmed Stop
/// or the program closing kills the program. The notice is closed and the
/// Stop command hidden again whatever happens.
RunResult RunProgramWithNotice(const ProgramRun& run, std::string_view notice, grid::CommandContext& context);

/// A one-line message for a run that did not succeed ("… could not be
/// started", "… stopped after 300 s", "… ended with exit code 2").
std::string DescribeFailure(const ProgramRun& run, const RunResult& result);

}  // namespace velmora::tools
