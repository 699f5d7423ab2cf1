#include "tools/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "grid/command_context.h"

extern char** environ;

namespace velmora::tools {
namespace {

using Clock = std::chrono::steady_clock;

constexpr auto kPollInterval = std::chrono::milliseconds(5);
constexpr auto kKeepWaitingInterval = std::chrono::milliseconds(50);

// Owns the spawn attributes and file actions.
struct SpawnSetup {
  posix_spawn_file_actions_t actions;
  posix_spawnattr_t attributes;
  SpawnSetup() {
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attributes);
  }
  ~SpawnSetup() {
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
  }
  SpawnSetup(const SpawnSetup&) = delete;
  SpawnSetup& operator=(const SpawnSetup&) = delete;
};

RunResult NotStarted(std::string why) {
  RunResult result;
  result.error = std::move(why);
  return result;
}

// Kills the program's process group and reaps the program.
void KillAndReap(pid_t pid) {
  kill(-pid, SIGKILL);
  kill(pid, SIGKILL);
  int status = 0;
  while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace

RunResult RunProgram(const ProgramRun& run, const std::function<bool()>& keepWaiting) {
  if (!run.program.is_absolute()) return NotStarted("program path is not absolute: " + run.program.string());
  if (!run.workingFolder.is_absolute())
    return NotStarted("working folder is not absolute: " + run.workingFolder.string());
  std::error_code ec;
  if (!std::filesystem::is_directory(run.workingFolder, ec))
    return NotStarted("working folder not found: " + run.workingFolder.string());
  if (!run.standardOutput.empty() && !run.standardOutput.is_absolute())
    return NotStarted("output path is not absolute: " + run.standardOutput.string());

  SpawnSetup setup;
  const std::string folder = run.workingFolder.string();
  const std::string output =
      run.standardOutput.empty() ? std::string("/dev/null") : run.standardOutput.string();
  posix_spawn_file_actions_addopen(&setup.actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&setup.actions, STDOUT_FILENO, output.c_str(),
                                   O_WRONLY | O_CREAT | O_TRUNC, 0600);
  posix_spawn_file_actions_addopen(&setup.actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&setup.actions, folder.c_str());
  // A group of its own, so that a kill reaches whatever the program starts.
  posix_spawnattr_setflags(&setup.attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK);
  posix_spawnattr_setpgroup(&setup.attributes, 0);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(&setup.attributes, &none);

  const std::string program = run.program.string();
  std::vector<std::string> texts;
  texts.reserve(run.arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  pid_t pid = 0;
  const int spawned =
      posix_spawn(&pid, program.c_str(), &setup.actions, &setup.attributes, argv.data(), environ);
  if (spawned != 0) return NotStarted(program + ": " + std::strerror(spawned));

  const Clock::time_point start = Clock::now();
  Clock::time_point lastAsked = start;
  RunResult result;
  for (;;) {
    // Seen ended but not yet reaped: its group id cannot be reused yet, so
    // whatever it left running in its group can be ended safely first.
    siginfo_t info{};
    const int seen = waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOHANG | WNOWAIT);
    if (seen == 0 && info.si_pid == pid) {
      kill(-pid, SIGKILL);
      int status = 0;
      while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
      }
      if (WIFEXITED(status)) {
        result.exitCode = WEXITSTATUS(status);
        // exec failed in the child (not found, not executable): 127 by posix_spawn
        result.outcome = RunOutcome::Exited;
      } else {
        result.outcome = RunOutcome::Crashed;
        result.error = "ended by signal " + std::to_string(WTERMSIG(status));
      }
      break;
    }
    if (seen < 0 && errno != EINTR) {
      result.outcome = RunOutcome::Crashed;
      result.error = std::strerror(errno);
      break;
    }
    const Clock::time_point now = Clock::now();
    if (run.timeLimit.count() > 0 && now - start >= run.timeLimit) {
      KillAndReap(pid);
      result.outcome = RunOutcome::TimedOut;
      break;
    }
    if (keepWaiting && now - lastAsked >= kKeepWaitingInterval) {
      lastAsked = now;
      if (!keepWaiting()) {
        KillAndReap(pid);
        result.outcome = RunOutcome::Cancelled;
        break;
      }
    }
    std::this_thread::sleep_for(kPollInterval);
  }
  if (result.outcome == RunOutcome::Exited && result.exitCode != 0)
    result.error = "exit code " + std::to_string(result.exitCode);
  return result;
}

int ExecAndWait(const ProgramRun& run) {
  const RunResult result = RunProgram(run);
  return result.outcome == RunOutcome::Exited ? result.exitCode : -1;
}

RunResult RunProgramWithNotice(const ProgramRun& run, std::string_view notice,
                               grid::CommandContext& context) {
  struct Shown {
    grid::CommandContext& context;
    bool notice;
    ~Shown() {
      context.showStopCommand(false);
      if (notice) context.closeNotice();
    }
  } shown{context, !notice.empty()};
  if (shown.notice) context.showNotice(notice);
  context.showStopCommand(true);
  return RunProgram(run, [&context] { return context.poll() == grid::RunState::Run; });
}

std::string DescribeFailure(const ProgramRun& run, const RunResult& result) {
  const std::string name = run.program.filename().string();
  switch (result.outcome) {
    case RunOutcome::NotStarted:
      return name + " を起動できません: " + result.error;
    case RunOutcome::TimedOut:
      return name + " が制限時間 " +
             std::to_string(std::chrono::duration_cast<std::chrono::seconds>(run.timeLimit).count()) +
             " 秒を超えたため停止しました";
    case RunOutcome::Cancelled:
      return name + " を中断しました";
    case RunOutcome::Crashed:
      return name + " が異常終了しました: " + result.error;
    case RunOutcome::Exited:
      if (result.exitCode == 127) return name + " を起動できません (exit code 127)";
      return name + " が終了コード " + std::to_string(result.exitCode) + " で終了しました";
  }
  return name;
}

}  // namespace velmora::tools
