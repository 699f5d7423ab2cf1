/*
 * Tests RunProgram, ExecAndWait and RunProgramWithNotice. These start a program by absolute path
 * with an argument vector in a working folder, can redirect its standard output to a file, and
 * report how the run ended. Each test works in its own random temporary folder. The hostile-text
 * tests check that no shell ran by looking for a pwned file. Time-outs and the Stop button are
 * checked by scanning /proc for a uniquely sized sleep. ScriptedContext scripts the notice window
 * and its confirmation answers.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <thread>

#include "support/file_bytes.h"
#include "support/scripted_context.h"
#include "tools/program_runner.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& file) { return testsupport::FileBytes(file); }

class ProgramRunnerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("velmora_runner_" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(ProgramRunnerTest, ArgumentsReachTheProgramUnchangedAndNothingIsInterpreted) {
  // Each hostile text must arrive as one argument, as it stands: printf
  // writes it back between brackets.
  const std::vector<std::string> hostile = {
      "plain",         "with blank", "\"quoted\"", "'single'", "$(touch pwned)", "`touch pwned`",
      "; touch pwned", "a\nb",       "-n",         "*",        "&& rm -rf x",    "%PATH%",
  };
  ProgramRun run;
  run.program = "/usr/bin/printf";
  // printf reuses its format for every remaining argument, so each text comes back in brackets
  // once. A split, joined or expanded argument would change the brackets or the text.
  run.arguments = {"[%s]"};
  run.arguments.insert(run.arguments.end(), hostile.begin(), hostile.end());
  run.workingFolder = folder_;
  run.standardOutput = folder_ / "out.txt";
  const RunResult result = RunProgram(run);
  ASSERT_TRUE(result.succeeded()) << result.error;
  std::string expected;
  for (const std::string& h : hostile) expected += "[" + h + "]";
  EXPECT_EQ(ReadAll(run.standardOutput), expected);
  // Had any text reached a shell, the pwned file would appear in the working folder.
  EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

TEST_F(ProgramRunnerTest, HostileFolderNamesAreOnlyFolders) {
  // pwd prints its working folder. The canonical path keeps the check true when the temporary
  // folder is reached through a symlink, and the name with a newline must come back whole.
  for (const std::string name : {"$(touch pwned)", "a;b", "q\"uote", "new\nline", "-leading"}) {
    const fs::path work = folder_ / name;
    fs::create_directories(work);
    ProgramRun run;
    run.program = "/bin/pwd";
    run.workingFolder = work;
    run.standardOutput = work / "pwd.txt";
    ASSERT_EQ(ExecAndWait(run), 0) << name;
    EXPECT_EQ(ReadAll(run.standardOutput), fs::canonical(work).string() + "\n") << name;
  }
  EXPECT_FALSE(fs::exists(folder_ / "pwned"));
}

TEST_F(ProgramRunnerTest, OutcomesAndExitCodes) {
  struct Case {
    const char* name;
    fs::path program;
    std::vector<std::string> arguments;
    fs::path workingFolder;
    RunOutcome outcome;
    int exitCode;
  };
  // exitCode is -1 whenever the program never started. A bare name such as "true" is refused
  // rather than looked up, and so is a file without execute permission.
  const Case cases[] = {
      {"success", "/bin/true", {}, folder_, RunOutcome::Exited, 0},
      {"non-zero exit", "/bin/false", {}, folder_, RunOutcome::Exited, 1},
      {"missing program", folder_ / "no-such-program", {}, folder_, RunOutcome::NotStarted, -1},
      {"relative program path", "true", {}, folder_, RunOutcome::NotStarted, -1},
      {"missing working folder", "/bin/true", {}, folder_ / "missing", RunOutcome::NotStarted, -1},
      {"not executable", "/etc/hostname", {}, folder_, RunOutcome::NotStarted, -1},
  };
  for (const Case& c : cases) {
    // A zero limit does not end the run at once: the Stop tests below run a 30-second sleep with
    // it and reach Cancelled. ExecAndWait must return the same code as RunProgram.
    ProgramRun run{c.program, c.arguments, c.workingFolder, {}, 0ms};
    const RunResult result = RunProgram(run);
    EXPECT_EQ(result.outcome, c.outcome) << c.name << ": " << result.error;
    EXPECT_EQ(result.exitCode, c.exitCode) << c.name;
    EXPECT_EQ(ExecAndWait(run), c.exitCode) << c.name;
    if (!result.succeeded()) {
      EXPECT_FALSE(DescribeFailure(run, result).empty()) << c.name;
    }
  }
}

// The processes whose command line holds `word` as an argument.
int ProcessesWithArgument(const std::string& word) {
  // Each process entry in /proc holds its arguments separated by NUL bytes. Other entries, and
  // processes that vanish, read as empty and are skipped. The error code keeps an unreadable /proc
  // from throwing.
  int found = 0;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
    std::ifstream in(entry.path() / "cmdline", std::ios::binary);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    for (std::size_t at = 0; at < text.size(); at = text.find('\0', at) + 1) {
      // Compares one whole argument, from at up to the next NUL or the end, so a longer argument
      // that only contains word does not count.
      if (text.compare(at, text.find('\0', at) - at, word) == 0) ++found;
      // Without this break, a missing final NUL would make find return npos, and npos + 1 wraps to
      // 0, restarting the scan forever.
      if (text.find('\0', at) == std::string::npos) break;
    }
  }
  return found;
}

TEST_F(ProgramRunnerTest, AHungProgramIsStoppedByItsTimeLimit) {
  // A length of sleep no other process has: after the time-out the program
  // is gone, not only reported as timed out.
  const std::string seconds = "30." + std::to_string(getpid());
  ProgramRun run{"/bin/sleep", {seconds}, folder_, {}, 200ms};
  const auto start = std::chrono::steady_clock::now();
  const RunResult result = RunProgram(run);
  // Checked right after the return: RunProgram must have killed the sleep, not just stopped
  // waiting for it.
  EXPECT_EQ(ProcessesWithArgument(seconds), 0) << "the timed-out program still runs";
  EXPECT_EQ(result.outcome, RunOutcome::TimedOut);
  EXPECT_EQ(result.exitCode, -1);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  EXPECT_NE(DescribeFailure(run, result).find("制限時間"), std::string::npos);
}

// What the program started goes with it: a program that starts a child of
// its own (here a shell starting "sleep" in the background and waiting) is
// ended at its time limit or by "中断", and so is the child.
TEST_F(ProgramRunnerTest, TheProgramsOwnChildrenEndWithItOnATimeOutOrAStop) {
  struct Case {
    const char* name;
    std::chrono::milliseconds timeLimit;
    int stopAtPoll;  ///< 0: no Stop
    RunOutcome outcome;
  };
  const Case cases[] = {
      {"time-out", 400ms, 0, RunOutcome::TimedOut},
      {"stop", 0ms, 8, RunOutcome::Cancelled},
  };
  int n = 0;
  for (const Case& c : cases) {
    // A length of sleep no other process has.
    const std::string seconds = "31." + std::to_string(getpid()) + std::to_string(++n);
    const fs::path started = folder_ / ("started" + std::to_string(n));
    // sh -c takes the first extra argument as $0 and the next as $1. The script starts sleep with
    // the unique length in the background, creates the started file, then waits.
    ProgramRun run{"/bin/sh",
                   {"-c", "/bin/sleep \"$0\" & : > \"$1\"; wait", seconds, started.string()},
                   folder_,
                   {},
                   c.timeLimit};
    testsupport::ScriptedContext ctx;
    ctx.answers.push_back(grid::MessageAnswer::Yes);  // confirm 中断
    if (c.stopAtPoll > 0) ctx.pressStopAtPoll = {c.stopAtPoll};
    const RunResult result = RunProgramWithNotice(run, "", ctx);
    EXPECT_EQ(result.outcome, c.outcome) << c.name;
    EXPECT_TRUE(fs::exists(started)) << c.name << ": the child was started before the end";
    // The kill is sent before the run returns; the child may take a moment
    // to be gone.
    const auto deadline = std::chrono::steady_clock::now() + 5s;
    while (ProcessesWithArgument(seconds) > 0 && std::chrono::steady_clock::now() < deadline)
      std::this_thread::sleep_for(20ms);
    EXPECT_EQ(ProcessesWithArgument(seconds), 0) << c.name << ": the program's child still runs";
  }
}

TEST_F(ProgramRunnerTest, StopInTheNoticeKillsTheProgramAndEverythingIsClosed) {
  testsupport::ScriptedContext ctx;
  ctx.answers.push_back(grid::MessageAnswer::Yes);  // confirm 中断
  // Stop is pressed at the second poll. With no time limit, only the stop can end the 30-second
  // sleep within 10 seconds.
  ctx.pressStopAtPoll = {2};
  ProgramRun run{"/bin/sleep", {"30"}, folder_, {}, 0ms};
  const auto start = std::chrono::steady_clock::now();
  const RunResult result = RunProgramWithNotice(run, "ジオイド高計算中!!", ctx);
  EXPECT_EQ(result.outcome, RunOutcome::Cancelled);
  EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
  // Exactly one notice with the given text, closed again by the end, and the stop command hidden
  // at its last change.
  ASSERT_EQ(ctx.notices.size(), 1u);
  EXPECT_EQ(ctx.notices[0], "ジオイド高計算中!!");
  EXPECT_EQ(ctx.openNotices, 0);
  ASSERT_FALSE(ctx.stopCommandShown.empty());
  EXPECT_FALSE(ctx.stopCommandShown.back());
}

TEST_F(ProgramRunnerTest, AnEmptyNoticeShowsNoneAndTheProgramStillRuns) {
  testsupport::ScriptedContext ctx;
  ProgramRun run{"/usr/bin/printf", {"ok"}, folder_, folder_ / "o.txt", 0ms};
  EXPECT_TRUE(RunProgramWithNotice(run, "", ctx).succeeded());
  // An empty notice text opens no notice, yet the output is still written.
  EXPECT_TRUE(ctx.notices.empty());
  EXPECT_EQ(ReadAll(folder_ / "o.txt"), "ok");
}

}  // namespace
}  // namespace velmora::tools
