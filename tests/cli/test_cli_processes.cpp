// velmora-cli as separate processes: two geoid runs at once, and a run that
// is interrupted or killed while its external program works.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/file_bytes.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::string ReadAll(const fs::path& file) { return velmora::testsupport::FileBytes(file); }

void WriteFile(const fs::path& file, const std::string& text,
               fs::perms perms = fs::perms::owner_read | fs::perms::owner_write) {
  std::ofstream(file, std::ios::binary) << text;
  fs::permissions(file, perms);
}

// Waits (bounded, generously) until `done` holds; false when it never did.
template <class Done>
bool WaitFor(Done done) {
  for (int k = 0; k < 1200; ++k) {
    if (done()) return true;
    std::this_thread::sleep_for(25ms);
  }
  return done();
}

// Whether a process is still running (a zombie has ended).
bool Running(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return false;
  const std::size_t close = line.rfind(')');
  return close != std::string::npos && close + 2 < line.size() && line[close + 2] != 'Z';
}

class CliProcessTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    dir_ = fs::temp_directory_path() /
           ("velmora-cli-process-" + std::to_string(::getpid()) + "-" + info->name());
    fs::remove_all(dir_);
    program_ = dir_ / "program";
    fs::create_directories(program_ / "bin");
    WriteFile(dir_ / "model.asc", "model\n");
  }
  void TearDown() override { fs::remove_all(dir_); }

  // The geoid program of the program folder: a shell script.
  void geoidProgram(const std::string& script) {
    WriteFile(program_ / "bin" / "gsigeome_asc", "#!/bin/sh\n" + script, fs::perms::owner_all);
  }

  // Starts `velmora-cli run geoid … FILE -o OUT` with extra environment words.
  pid_t start(const std::string& table, const std::string& out, const std::vector<std::string>& environment) {
    return startCli({"run", "geoid", "--program-folder", program_.string(), "--model",
                     (dir_ / "model.asc").string(), table, "-o", out},
                    out + ".log", environment);
  }

  // Starts velmora-cli with `arguments`, standard output and error to `log`.
  static pid_t startCli(const std::vector<std::string>& arguments, const std::string& log,
                        const std::vector<std::string>& environment = {}) {
    std::vector<std::string> words = {VELMORA_CLI_PROGRAM};
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) env.emplace_back(*e);
    env.insert(env.end(), environment.begin(), environment.end());
    std::vector<char*> argv, envp;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = 0;
    const int started = posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    EXPECT_EQ(started, 0);
    return pid;
  }

  static int finish(pid_t pid) {
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
  }

  fs::path dir_;
  fs::path program_;
};

// Both runs are inside their geoid program at the same time (each waits for
// the other at a barrier before it reads its input): each table still gets
// its own heights, and no exchange folder is left behind.
TEST_F(CliProcessTest, TwoGeoidRunsAtOnceNeverMixTheirAnswers) {
  // The answer's height is the record's latitude degrees plus minutes/100.
  geoidProgram(
      "touch \"$VELMORA_TEST_BARRIER/$$\"\n"
      "n=0\n"
      "while [ \"$(ls \"$VELMORA_TEST_BARRIER\" | wc -l)\" -lt 2 ] && [ $n -lt 1200 ]; do sleep 0.05; "
      "n=$((n+1)); "
      "done\n"
      "awk '{ d = substr($0, 23, 6) + 0; m = substr($0, 29, 2) + 0;"
      " printf \"%4d AAAAAAAAAAAAAAAA x y %.4f\\r\\n\", $1, d + m / 100 }' \"$1\" > \"$2\"\n");
  const fs::path barrier = dir_ / "barrier";
  fs::create_directories(barrier);
  const int degrees[2] = {10, 20};
  std::string tables[2], outs[2];
  for (int t = 0; t < 2; ++t) {
    std::string text = "lat,lon\r\n";
    for (int k = 0; k < 50; ++k) text += std::to_string(degrees[t] + k / 60.0 + 0.00001) + ",139.5\r\n";
    tables[t] = (dir_ / ("table" + std::to_string(t) + ".csv")).string();
    outs[t] = (dir_ / ("out" + std::to_string(t) + ".csv")).string();
    WriteFile(tables[t], text);
  }
  const pid_t first = start(tables[0], outs[0], {"VELMORA_TEST_BARRIER=" + barrier.string()});
  const pid_t second = start(tables[1], outs[1], {"VELMORA_TEST_BARRIER=" + barrier.string()});
  const int statuses[2] = {finish(first), finish(second)};
  for (int t = 0; t < 2; ++t) {
    ASSERT_TRUE(WIFEXITED(statuses[t]) && WEXITSTATUS(statuses[t]) == 0) << ReadAll(outs[t] + ".log");
    std::istringstream lines(ReadAll(outs[t]));
    std::string line;
    std::getline(lines, line);  // titles
    int rows = 0;
    while (std::getline(lines, line)) {
      const double lat = std::stod(line.substr(0, line.find(',')));
      const double height = std::stod(line.substr(line.rfind(',') + 1));
      const double whole = std::trunc(lat);
      const double minutes = std::trunc((lat - whole) * 60 + 1e-9);
      EXPECT_NEAR(height, whole + minutes / 100, 1e-9) << "table " << t << ": " << line;
      ++rows;
    }
    EXPECT_EQ(rows, 50) << "table " << t;
  }
  EXPECT_EQ(std::distance(fs::directory_iterator(barrier), fs::directory_iterator()), 2);
  // The exchange folders went with their runs.
  for (const auto& user : fs::directory_iterator(program_ / "UsersFiles"))
    for (const auto& entry : fs::directory_iterator(user.path() / "Temp"))
      ADD_FAILURE() << "left behind: " << entry.path();
}

// Interrupted, terminated or killed while its geoid program runs: the
// program ends with velmora-cli.
TEST_F(CliProcessTest, TheGeoidProgramNeverOutlivesTheCommand) {
  geoidProgram(
      "echo $$ > \"$VELMORA_TEST_PIDFILE.tmp\"\nmv \"$VELMORA_TEST_PIDFILE.tmp\" \"$VELMORA_TEST_PIDFILE\"\n"
      "exec sleep 300\n");
  const fs::path table = dir_ / "table.csv";
  WriteFile(table, "lat,lon\r\n35.5,139.5\r\n");
  for (const int signal : {SIGINT, SIGTERM, SIGHUP, SIGKILL}) {
    const fs::path pidFile = dir_ / ("pid" + std::to_string(signal));
    const pid_t cli =
        start(table.string(), (dir_ / "out.csv").string(), {"VELMORA_TEST_PIDFILE=" + pidFile.string()});
    ASSERT_TRUE(WaitFor([&] { return fs::exists(pidFile); }))
        << "signal " << signal << ": program not started";
    const pid_t program = std::stoi(ReadAll(pidFile));
    ASSERT_TRUE(Running(program));
    ::kill(cli, signal);
    const int status = finish(cli);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == signal) << "signal " << signal;
    EXPECT_TRUE(WaitFor([&] { return !Running(program); }))
        << "signal " << signal << ": the program outlived it";
    if (Running(program)) ::kill(program, SIGKILL);
    EXPECT_FALSE(fs::exists(dir_ / "out.csv")) << "signal " << signal;
  }
}

// Appends to one workbook at once, pair after pair: every sheet is kept
// (each run names a sheet of its own, and the next one finds them all).
TEST_F(CliProcessTest, TwoAppendsToOneWorkbookAtOnceKeepEverySheet) {
  const std::string table = (dir_ / "t.csv").string();
  WriteFile(table, "a,b\r\n1,2\r\n");
  const std::string book = (dir_ / "book.xlsx").string();
  const std::string log = (dir_ / "xlsx.log").string();
  ASSERT_EQ(finish(startCli({"xlsx", table, "-o", book}, log)), 0) << ReadAll(log);
  int sheets = 1;
  for (int pair = 0; pair < 5; ++pair) {
    const pid_t a = startCli({"xlsx", table, "-o", book, "--append"}, log + "a");
    const pid_t b = startCli({"xlsx", table, "-o", book, "--append"}, log + "b");
    EXPECT_EQ(finish(a), 0) << ReadAll(log + "a");
    EXPECT_EQ(finish(b), 0) << ReadAll(log + "b");
    sheets += 2;
    const std::string names = ReadAll(log + "a") + ReadAll(log + "b");
    EXPECT_NE(names.find("sheet: Sheet" + std::to_string(sheets - 1) + "\n"), std::string::npos) << names;
    EXPECT_NE(names.find("sheet: Sheet" + std::to_string(sheets) + "\n"), std::string::npos) << names;
  }
  ASSERT_EQ(finish(startCli({"xlsx", table, "-o", book, "--append"}, log)), 0);
  EXPECT_NE(ReadAll(log).find("sheet: Sheet" + std::to_string(sheets + 1) + "\n"), std::string::npos)
      << ReadAll(log);
}

// A damaged workbook.xml is told in one line of our own, without the XML
// parser's own error lines.
TEST_F(CliProcessTest, ADamagedWorkbookIsToldInOneLineOfOurOwn) {
  if (!fs::exists("/usr/bin/python3")) GTEST_SKIP() << "no python3";
  const std::string table = (dir_ / "t.csv").string();
  WriteFile(table, "a,b\r\n1,2\r\n");
  const std::string book = (dir_ / "book.xlsx").string();
  const std::string log = (dir_ / "xlsx.log").string();
  ASSERT_EQ(finish(startCli({"xlsx", table, "-o", book}, log)), 0) << ReadAll(log);
  const std::string cut = (dir_ / "cut.xlsx").string();
  ASSERT_EQ(std::system(("/usr/bin/python3 -c 'import sys, zipfile\n"
                         "z = zipfile.ZipFile(sys.argv[1]); o = zipfile.ZipFile(sys.argv[2], \"w\")\n"
                         "for n in z.namelist():\n"
                         "    d = z.read(n)\n"
                         "    o.writestr(n, d[:len(d) // 2] if n == \"xl/workbook.xml\" else d)\n"
                         "o.close()' " +
                         book + " " + cut)
                            .c_str()),
            0);
  const int status = finish(startCli({"xlsx", table, "-o", cut, "--append"}, log));
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1);
  const std::string said = ReadAll(log);
  EXPECT_EQ(said.find("parser error"), std::string::npos) << said;
  EXPECT_NE(said.find("xlsx: 既存のブックにシートを追加できません (cannot parse workbook.xml)\n"),
            std::string::npos)
      << said;
}

}  // namespace
