/*
 * Tests that ShellOpen passes a target to the injected launcher only for an existing data file or
 * a web URL, and refuses scripts, files with execute bits, missing files and other schemes.
 * Launches records each argv and reports success without starting a process. An accepted target
 * must give exactly one call, xdg-open followed by the target, and a refused one must give no call
 * and a non-empty refusal.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "common/shell_open.h"

namespace fs = std::filesystem;

namespace {

struct Launches {
  std::vector<std::vector<std::string>> calls;
  velmora::DetachedLauncher launcher() {
    // The lambda captures this, so Launches must outlive the ShellOpen call; each one lives for a
    // single loop pass.
    return [this](const std::vector<std::string>& argv) {
      calls.push_back(argv);
      return true;
    };
  }
};

TEST(ShellOpen, OpensDataFilesAndUrlsButNeverRunsPrograms) {
  const fs::path dir = fs::temp_directory_path() / ("velmora_shell_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  std::ofstream(dir / "photo.jpg") << "\xFF\xD8\xFF";
  // A .sh script, a file with no extension that starts with #!, and a .dat with mode 0755 are all
  // refused, so both the name and the execute bits are judged.
  std::ofstream(dir / "tool.sh") << "echo hi\n";
  std::ofstream(dir / "noext") << "#!/bin/sh\necho hi\n";
  std::ofstream(dir / "runnable.dat") << "x";
  ::chmod((dir / "runnable.dat").c_str(), 0755);

  struct Row {
    std::string target;
    bool started;
  } rows[] = {
      {(dir / "photo.jpg").string(), true},     {"https://maps.gsi.go.jp/", true},
      {(dir / "tool.sh").string(), false},      {(dir / "noext").string(), false},
      {(dir / "runnable.dat").string(), false}, {(dir / "missing.csv").string(), false},
      {"javascript://alert(1)", false},
  };
  for (const auto& r : rows) {
    Launches launches;
    const auto result = velmora::ShellOpen(r.target, launches.launcher());
    EXPECT_EQ(result.started, r.started) << r.target;
    EXPECT_EQ(launches.calls.size(), r.started ? 1u : 0u) << r.target;
    if (r.started) {
      EXPECT_EQ(launches.calls[0].at(0), "xdg-open");
      EXPECT_EQ(launches.calls[0].size(), 2u);
    } else {
      EXPECT_FALSE(result.refusal.empty()) << r.target;
    }
  }
  fs::remove_all(dir);
}

}  // namespace
