#include "tools/program_runner.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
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

// The signals that end the caller by default. While a program runs they are
// noted instead (where the caller left their default action), so that the
// program's group is ended before the caller ends the way the signal asked.
constexpr std::array kEndingSignals = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};

// Written by the signal handler, read by the waiting loop: the one piece of
// state a signal can reach.
volatile sig_atomic_t endingSignal = 0;

extern "C" void NoteEndingSignal(int signal) { endingSignal = signal; }

class EndingSignalsNoted {
 public:
  EndingSignalsNoted() {
    endingSignal = 0;
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
      struct sigaction previous {};
      if (sigaction(kEndingSignals[k], nullptr, &previous) != 0 || previous.sa_handler != SIG_DFL ||
          (previous.sa_flags & SA_SIGINFO) != 0)
        continue;  // the caller handles (or ignores) it itself
      struct sigaction noted {};
      noted.sa_handler = &NoteEndingSignal;
      sigemptyset(&noted.sa_mask);
      if (sigaction(kEndingSignals[k], &noted, nullptr) == 0) installed_[k] = true;
    }
  }
  ~EndingSignalsNoted() { restore(); }
  EndingSignalsNoted(const EndingSignalsNoted&) = delete;
  EndingSignalsNoted& operator=(const EndingSignalsNoted&) = delete;

  // The default actions back; a signal that came meanwhile is raised again.
  void restore() {
    for (std::size_t k = 0; k < kEndingSignals.size(); ++k) {
      if (!installed_[k]) continue;
      struct sigaction standard {};
      standard.sa_handler = SIG_DFL;
      sigemptyset(&standard.sa_mask);
      sigaction(kEndingSignals[k], &standard, nullptr);
      installed_[k] = false;
    }
    if (const int signal = endingSignal; signal != 0) {
      endingSignal = 0;
      raise(signal);
    }
  }

 private:
  std::array<bool, kEndingSignals.size()> installed_{};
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

// Reports errno through `report` and ends the child.
[[noreturn]] void FailInChild(int report) {
  const int error = errno;
  (void)!::write(report, &error, sizeof error);
  _exit(127);
}

// In the child between fork and exec: only async-signal-safe calls. Reports
// a failure's errno through `report` and ends.
[[noreturn]] void StartInChild(int report, pid_t parent, const char* program, char* const* argv,
                               const char* folder, const char* output, const char* errors) {
  const auto fail = [report] { FailInChild(report); };
  // A group of its own, so that a kill reaches whatever the program starts;
  // killed with its caller, even when the caller is killed outright.
  if (setpgid(0, 0) != 0) fail();
  if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) fail();
  if (getppid() != parent) _exit(127);  // the caller ended before the line above
  struct sigaction standard {};
  standard.sa_handler = SIG_DFL;
  sigemptyset(&standard.sa_mask);
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGPIPE, SIGXFSZ})
    sigaction(signal, &standard, nullptr);
  sigset_t none;
  sigemptyset(&none);
  sigprocmask(SIG_SETMASK, &none, nullptr);
  const int in = open("/dev/null", O_RDONLY | O_CLOEXEC);
  const int out = open(output, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  const int err = open(errors, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
  if (in < 0 || out < 0 || err < 0) fail();
  if (dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(err, STDERR_FILENO) < 0) fail();
  if (chdir(folder) != 0) fail();
  execve(program, argv, environ);
  FailInChild(report);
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
  if (!run.standardError.empty() && !run.standardError.is_absolute())
    return NotStarted("error output path is not absolute: " + run.standardError.string());

  // Everything the child needs is made before the fork.
  const std::string folder = run.workingFolder.string();
  const std::string output =
      run.standardOutput.empty() ? std::string("/dev/null") : run.standardOutput.string();
  const std::string errors =
      run.standardError.empty() ? std::string("/dev/null") : run.standardError.string();
  const std::string program = run.program.string();
  std::vector<std::string> texts;
  texts.reserve(run.arguments.size() + 1);
  texts.push_back(program);
  texts.insert(texts.end(), run.arguments.begin(), run.arguments.end());
  std::vector<char*> argv;
  for (std::string& text : texts) argv.push_back(text.data());
  argv.push_back(nullptr);

  int report[2];
  if (pipe2(report, O_CLOEXEC) != 0) return NotStarted(program + ": " + std::strerror(errno));
  EndingSignalsNoted noted;
  const pid_t parent = getpid();
  const pid_t pid = fork();
  if (pid < 0) {
    const int error = errno;
    close(report[0]);
    close(report[1]);
    return NotStarted(program + ": " + std::strerror(error));
  }
  if (pid == 0) {
    close(report[0]);
    StartInChild(report[1], parent, program.c_str(), argv.data(), folder.c_str(), output.c_str(),
                 errors.c_str());
  }
  close(report[1]);
  // The report pipe closes at the exec; an errno on it means the start failed.
  int startError = 0;
  ssize_t got = 0;
  do {
    got = read(report[0], &startError, sizeof startError);
  } while (got < 0 && errno == EINTR);
  close(report[0]);
  if (got == static_cast<ssize_t>(sizeof startError)) {
    KillAndReap(pid);
    return NotStarted(program + ": " + std::strerror(startError));
  }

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
        result.outcome = RunOutcome::Exited;
      } else {
        result.outcome = RunOutcome::Crashed;
        result.error = "ended by signal " + std::to_string(WTERMSIG(status));
      }
      break;
    }
    if (seen < 0 && errno != EINTR) {
      KillAndReap(pid);
      result.outcome = RunOutcome::Crashed;
      result.error = std::strerror(errno);
      break;
    }
    if (endingSignal != 0) {
      // The caller is being ended: the program goes first (restore() below
      // then ends the caller as the signal asked).
      KillAndReap(pid);
      result.outcome = RunOutcome::Cancelled;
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
  noted.restore();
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
