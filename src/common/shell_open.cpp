/*
 * Hands a local file or a URL to xdg-open after deciding whether it may be opened, and supplies
 * the fork/exec launcher that starts it. ShellOpen lowercases the target to classify it: any "://"
 * makes it a URL, which must be http, https or file. Anything else must exist and must not be
 * runnable by IsRunnableFile's tests. The launcher is a parameter, so the decision can run without
 * starting a process.
 */
#include "common/shell_open.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <fstream>
#include <string_view>

#include "common/ascii_case.h"

namespace velmora {
namespace fs = std::filesystem;

namespace {

bool StartsWith(std::string_view text, std::string_view prefix) {
  return text.substr(0, prefix.size()) == prefix;
}

}  // namespace

bool LaunchDetached(const std::vector<std::string>& argv) {
  if (argv.empty()) return false;
  std::vector<char*> args;
  for (const auto& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // Double fork so that the started program is not our child to reap.
  const pid_t child = ::fork();
  if (child < 0) return false;
  // The child starts a new session, then forks again; the child exits at once with 0, or with 127
  // if that fork failed, which is what the parent waits for.
  if (child == 0) {
    ::setsid();
    const pid_t grandchild = ::fork();
    if (grandchild != 0) ::_exit(grandchild < 0 ? 127 : 0);
    // The grandchild's standard streams go to /dev/null; if /dev/null cannot be opened, they stay
    // inherited.
    const int devnull = ::open("/dev/null", O_RDWR);
    if (devnull >= 0) {
      ::dup2(devnull, 0);
      ::dup2(devnull, 1);
      ::dup2(devnull, 2);
    }
    ::execvp(args[0], args.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(child, &status, 0);
  // Only the intermediate child is awaited, so true means that the second fork succeeded. An
  // execvp failure exits 127 in the grandchild, and that status is not seen here.
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool IsRunnableFile(const fs::path& path) {
  static constexpr std::array<std::string_view, 22> kRunnable = {
      ".sh",  ".bash", ".zsh", ".csh", ".ksh", ".py",  ".pl",  ".rb",  ".php", ".js",      ".jar",
      ".exe", ".com",  ".bat", ".cmd", ".ps1", ".vbs", ".msi", ".run", ".bin", ".desktop", ".appimage"};
  const std::string ext = LowerExtension(path);
  if (std::find(kRunnable.begin(), kRunnable.end(), ext) != kRunnable.end()) return true;
  struct stat st {};
  // Any execute bit on a regular file counts, whether for owner, group or others.
  if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && (st.st_mode & (S_IXUSR | S_IXGRP | S_IXOTH)))
    return true;
  std::ifstream in(path, std::ios::binary);
  char head[2] = {};
  // A first two bytes of "#!" count even without an execute bit; a file shorter than two bytes, or
  // one that cannot be read, does not.
  return in.read(head, 2) && head[0] == '#' && head[1] == '!';
}

ShellOpenResult ShellOpen(const std::string& target, const DetachedLauncher& launch) {
  const std::string lower = AsciiLower(target);
  const bool url = lower.find("://") != std::string::npos;
  if (url) {
    if (!StartsWith(lower, "http://") && !StartsWith(lower, "https://") && !StartsWith(lower, "file://"))
      return {false, "開けないアドレスです: " + target};
  } else {
    std::error_code ec;
    if (!fs::exists(target, ec)) return {false, "ファイルが見つかりません: " + target};
    if (IsRunnableFile(target)) return {false, "実行可能なファイルは開きません: " + target};
  }
  // A local path is made absolute so that it can never read as an option.
  const std::string argument = url ? target : fs::absolute(target).string();
  // Any launcher failure becomes a refusal that names the target as given.
  if (!launch({"xdg-open", argument})) return {false, "開けませんでした: " + target};
  return {true, {}};
}

}  // namespace velmora
