/*
 * Decides whether the executable runs from a portable folder or from a system install and, for a
 * system install, builds the user's writable program folder. LocateProgramInstall only reads the
 * file system and fills a ProgramInstall. PrepareUserProgramFolder then uses that result's
 * programFolder, sharedFolder and libraryFolder to make folders and links, so it needs a
 * ProgramInstall from LocateProgramInstall. Every failure while preparing ends in CannotPrepare,
 * which throws a Japanese runtime_error naming the folder and the reason.
 */
#include "common/program_install.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <system_error>

namespace velmora {
namespace fs = std::filesystem;

namespace {

bool IsFile(const fs::path& path) {
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

[[noreturn]] void CannotPrepare(const fs::path& folder, const std::string& reason) {
  throw std::runtime_error("ユーザーのデータフォルダ " + folder.string() + " を用意できません (" + reason +
                           ")。XDG_DATA_HOME またはホームフォルダが書き込めるか確かめてください");
}

// Makes `folder` when missing; an existing one must be a folder.
void MakeFolder(const fs::path& folder, mode_t mode) {
  std::error_code ec;
  // Parent folders are made with their errors ignored. Only the last folder goes through mkdir, so
  // that it gets `mode` (less the umask) and an existing one (EEXIST) is accepted. The
  // is_directory check then catches a file lying in its place.
  fs::create_directories(folder.parent_path(), ec);
  if (::mkdir(folder.c_str(), mode) != 0 && errno != EEXIST) CannotPrepare(folder, std::strerror(errno));
  if (!fs::is_directory(folder, ec)) CannotPrepare(folder, "フォルダではありません");
}

// `link` -> `target`, replacing a link that points elsewhere; a real file or
// folder of the user's in its place is left as it is.
void LinkTo(const fs::path& link, const fs::path& target) {
  std::error_code ec;
  // A link whose stored text differs from `target` is removed and made again. Any other existing
  // entry returns untouched.
  if (fs::is_symlink(link, ec)) {
    if (fs::read_symlink(link, ec) == target) return;
    fs::remove(link, ec);
  } else if (fs::exists(link, ec)) {
    return;
  }
  if (::symlink(target.c_str(), link.c_str()) != 0) CannotPrepare(link, std::strerror(errno));
}

}  // namespace

std::string ProgramInstall::description() const {
  return kind == InstallKind::System ? "システム (データ: " + programFolder.string() + ")"
                                     : "ポータブル (" + programFolder.string() + ")";
}

fs::path UserDataHome() {
  const char* data = std::getenv("XDG_DATA_HOME");
  // A relative value of either variable is skipped: XDG_DATA_HOME="data" with HOME="/home/u" gives
  // "/home/u/.local/share".
  if (data != nullptr && fs::path(data).is_absolute()) return data;
  const char* home = std::getenv("HOME");
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share";
  throw std::runtime_error("ユーザーのデータフォルダがわかりません (XDG_DATA_HOME も HOME もありません)");
}

ProgramInstall LocateProgramInstall(const fs::path& executableFolder, const fs::path& userDataHome) {
  ProgramInstall install;
  install.programFolder = executableFolder;
  const fs::path prefix = executableFolder.parent_path();
  const fs::path shared = prefix / "share" / "velmora";
  std::error_code ec;
  // Any "DataBase" entry beside the executable means portable, even in a folder named "bin".
  // Example: "/usr/bin" with the regular file "/usr/share/velmora/DataBase/GeoCoder.Sqlite" gives
  // sharedFolder "/usr/share/velmora", libraryFolder "/usr/lib/velmora" and programFolder
  // "<userDataHome>/velmora".
  const bool portable = fs::exists(executableFolder / "DataBase", ec);
  if (portable || executableFolder.filename() != "bin" || !IsFile(shared / "DataBase" / "GeoCoder.Sqlite"))
    return install;
  install.kind = InstallKind::System;
  install.sharedFolder = shared;
  install.libraryFolder = prefix / "lib" / "velmora";
  install.programFolder = userDataHome / "velmora";
  return install;
}

void PrepareUserProgramFolder(const ProgramInstall& install) {
  if (install.kind != InstallKind::System) return;
  const fs::path& folder = install.programFolder;
  MakeFolder(folder, 0700);
  // The write test comes before the subfolders, so an existing folder the user cannot write is
  // reported with its own reason.
  if (::access(folder.c_str(), W_OK) != 0) CannotPrepare(folder, std::strerror(errno));
  MakeFolder(folder / "DataBase", 0700);
  MakeFolder(folder / "Prg", 0700);
  // Links come after the folders because "DataBase/SQL" lies inside the "DataBase" folder made
  // just above.
  LinkTo(folder / "DataBase" / "SQL", install.sharedFolder / "DataBase" / "SQL");
  LinkTo(folder / "Html", install.sharedFolder / "Html");
  LinkTo(folder / "DemoData", install.sharedFolder / "DemoData");
  LinkTo(folder / "bin", install.libraryFolder / "bin");
}

}  // namespace velmora
