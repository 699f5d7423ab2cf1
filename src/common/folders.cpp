/*
 * Finds program-relative files and a per-user folder for this computer and user. Copies of a
 * Folders share one UserFolderChoice through a shared pointer, so the folder is chosen once. It is
 * chosen on first use: program/UsersFiles/<computer>_<user> if both levels pass lstat checks,
 * otherwise a private folder under the user's runtime or cache base, with a notice saying why.
 * When neither can be used, every call to userFolder throws that notice. userFilePath places names
 * inside the chosen folder and refuses absolute names, "..", and links or other users' folders on
 * the way down.
 */
#include "common/folders.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <mutex>
#include <stdexcept>
#include <system_error>

#include "common/ascii_case.h"

namespace velmora {
namespace fs = std::filesystem;

// Keeps at most 15 bytes. Each non-ASCII byte or disallowed character becomes '_', so a name in
// Japanese becomes a row of underscores, one per UTF-8 byte.
std::string SafeNamePart(std::string_view name) {
  std::string safe;
  for (char ch : name) {
    if (safe.size() == 15) break;
    const unsigned char u = static_cast<unsigned char>(ch);
    safe += (std::isalnum(u) || ch == '.' || ch == '_' || ch == '-') && u < 0x80 ? ch : '_';
  }
  // An empty name, or one made only of dots such as ".." after cutting, becomes "_", so the part
  // can never name the current or parent folder.
  if (safe.find_first_not_of('.') == std::string::npos) safe = "_";
  return safe;
}

MachineIdentity MachineIdentity::Current() {
  MachineIdentity id;
  char host[256] = {};
  // The array is zeroed and one byte is held back, so the name stays terminated even if it is cut
  // short.
  if (gethostname(host, sizeof host - 1) == 0) {
    std::string h(host);
    // Only the host part before the first dot is kept.
    id.computer = h.substr(0, h.find('.'));
  }
  if (id.computer.empty()) id.computer = "computer";
  // The account of the effective user id comes first, then $USER, then the fixed "user".
  if (const passwd* pw = getpwuid(geteuid()); pw != nullptr && pw->pw_name != nullptr) id.user = pw->pw_name;
  if (id.user.empty())
    if (const char* u = std::getenv("USER")) id.user = u;
  if (id.user.empty()) id.user = "user";
  id.computer = SafeNamePart(id.computer);
  id.user = SafeNamePart(id.user);
  return id;
}

struct Folders::UserFolderChoice {
  std::once_flag decided;
  // Set once the decision has ended, and only then, so userFolderNotice never reads notice while
  // it is still being written.
  std::atomic<bool> known{false};
  fs::path folder;
  std::string notice;
};

namespace {

// Why the folder "UsersFiles" cannot hold the per-user folders safely: it is
// a link (whose target someone else may choose), not a folder, or others may
// write into it without the sticky bit that keeps them from renaming what is
// not theirs (anyone when everyone may write; the group when it is not ours).
std::string SharedFolderProblem(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return folder.string() + " がありません";
  if (S_ISLNK(st.st_mode)) return folder.string() + " はリンクです";
  if (!S_ISDIR(st.st_mode)) return folder.string() + " はフォルダではありません";
  if ((st.st_mode & S_ISVTX) != 0) return {};
  const bool othersWrite = (st.st_mode & S_IWOTH) != 0;
  const bool groupWrites = st.st_uid != ::geteuid() && (st.st_mode & S_IWGRP) != 0;
  if (othersWrite || groupWrites) return folder.string() + " は他のユーザーも書き込めます";
  return {};
}

}  // namespace

Folders::Folders(fs::path programFolder, MachineIdentity identity)
    : program_(AbsoluteFolder(programFolder)),
      identity_(std::move(identity)),
      userFolder_(std::make_shared<UserFolderChoice>()) {
  // The identity may come from the caller, so it is sanitised here as well as in Current.
  identity_.computer = SafeNamePart(identity_.computer);
  identity_.user = SafeNamePart(identity_.user);
}

// Read from /proc/self/exe; when that link cannot be read, the current folder is used instead.
fs::path Folders::ExecutableFolder() {
  std::error_code ec;
  fs::path exe = fs::read_symlink("/proc/self/exe", ec);
  if (ec) return fs::current_path();
  return exe.parent_path();
}

fs::path Folders::userFolder() const {
  // call_once runs the decision once for all copies sharing this choice; later calls only read its
  // outcome.
  std::call_once(userFolder_->decided, [this] {
    const std::string name = identity_.computer + "_" + identity_.user;
    const fs::path usersFiles = program_ / "UsersFiles";
    const fs::path usual = usersFiles / name;
    // The destructor sets known on every way out of the lambda, including the early return once
    // the usual folder has passed.
    struct Known {
      std::atomic<bool>& known;
      ~Known() { known = true; }
    } known{userFolder_->known};
    // "UsersFiles" is checked before anything is made inside it (a link is
    // never followed); then the per-user folder must be made or found, be
    // private and writable. A program folder the user cannot write (a
    // system install, a read-only share) leads to the private folder too.
    std::error_code ec;
    // The error is ignored here, since the mkdir below reports a folder that cannot be made.
    fs::create_directories(program_, ec);
    std::string problem;
    // EEXIST is accepted, because SharedFolderProblem then checks whatever is already there,
    // without following a link.
    if (::mkdir(usersFiles.c_str(), 0755) != 0 && errno != EEXIST)
      problem = usersFiles.string() + " を作れません (" + std::strerror(errno) + ")";
    if (problem.empty()) problem = SharedFolderProblem(usersFiles);
    // Made owner-only; an existing folder is checked by PrivateFolderProblem instead.
    if (problem.empty() && ::mkdir(usual.c_str(), 0700) != 0 && errno != EEXIST)
      problem = usual.string() + " を作れません (" + std::strerror(errno) + ")";
    if (problem.empty()) problem = PrivateFolderProblem(usual);
    if (problem.empty() && ::access(usual.c_str(), W_OK | X_OK) != 0)
      problem = usual.string() + " に書き込めません (" + std::strerror(errno) + ")";
    if (problem.empty()) {
      userFolder_->folder = usual;
      return;
    }
    try {
      // Two checked levels: <base>/velmora-user-files, then <computer>_<user> inside it, each
      // verified by PrivateUserFolder.
      userFolder_->folder =
          PrivateUserFolder(PrivateUserFolder(UserRuntimeBase(), "velmora-user-files"), name);
      userFolder_->notice = "個人用フォルダ " + usual.string() + " は使えません (" + problem +
                            ")。代わりに " + userFolder_->folder.string() + " を使います";
    } catch (const std::exception& e) {
      // No private folder anywhere: the unsafe or missing one is not used either.
      userFolder_->folder.clear();
      userFolder_->notice = "個人用フォルダ " + usual.string() + " は使えません (" + problem +
                            ")。代わりのフォルダも作れません: " + e.what();
    }
  });
  // After a failed decision every call throws, with the notice as the message.
  if (userFolder_->folder.empty()) throw std::runtime_error(userFolder_->notice);
  return userFolder_->folder;
}

std::string Folders::userFolderNotice() const {
  return userFolder_->known ? userFolder_->notice : std::string();
}

fs::path Folders::userFilePath(std::string_view name) const {
  fs::path relative{std::string(name)};
  if (relative.is_absolute())
    throw std::invalid_argument("user file name must be relative: " + std::string(name));
  // Each component is tested, so "a/../../x" is refused even though it starts inside the folder.
  for (const auto& part : relative)
    if (part == "..")
      throw std::invalid_argument("user file name leaves the user folder: " + std::string(name));
  const fs::path base = userFolder();
  // An empty name stands for the per-user folder itself.
  const fs::path full = name.empty() ? base : base / relative;
  const fs::path dir = name.empty() ? base : full.parent_path();
  std::error_code ec;
  if (!fs::exists(dir, ec)) {
    // Create missing parents; the per-user folder itself is owner-only.
    fs::create_directories(dir, ec);
    if (!ec) {
      // Walks from the new folder up to the per-user folder, making each level owner-only; the
      // length test stops the walk if the parent chain never meets base exactly.
      for (fs::path p = dir; p.string().size() >= base.string().size(); p = p.parent_path()) {
        ::chmod(p.c_str(), 0700);
        if (p == base) break;
      }
    }
  }
  // The folders below the per-user folder are this user's own: one that is
  // a link (or another user's) is not written through.
  fs::path step = base;
  // Checks each level below the per-user folder with lstat, so a link is caught rather than
  // followed.
  for (const auto& part : dir.lexically_relative(base)) {
    if (part.empty() || part == ".") continue;
    step /= part;
    struct stat st {};
    // A level that does not exist ends the check.
    if (::lstat(step.c_str(), &st) != 0) break;  // not made: the write fails on its own
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::geteuid())
      throw std::runtime_error("refusing " + step.string() + ": a link, a file or another user's folder");
  }
  return full;
}

fs::path Folders::tempResponseFile(std::uint32_t ms) const {
  // The name encodes the time of day: at 01:02:03.004 it is "Temp/<computer>_<user>_3723004.txt".
  return userFilePath("Temp/" + identity_.computer + "_" + identity_.user + "_" + std::to_string(ms) +
                      ".txt");
}

fs::path Folders::tempResponseFile() const { return tempResponseFile(MillisecondsSinceMidnight()); }

// Kept under the program folder, not the per-user folder.
fs::path Folders::databasePath() const { return program_ / "DataBase" / "GeoCoder.Sqlite"; }

fs::path Folders::sqlScriptPath(std::string_view name) const {
  return program_ / "DataBase" / "SQL" / std::string(name);
}

fs::path AbsoluteFolder(const fs::path& folder) {
  if (folder.empty()) return folder;
  std::error_code ec;
  fs::path absolute = fs::absolute(folder, ec);
  // When the absolute form cannot be built, the folder is returned unchanged.
  if (ec) return folder;
  absolute = absolute.lexically_normal();
  // "VR/", "." and "./" name the folder itself: no empty last part.
  if (absolute.filename().empty() && absolute.has_relative_path()) absolute = absolute.parent_path();
  return absolute;
}

fs::path UserRuntimeBase() {
  // The first variable holding an absolute path wins; relative values are ignored.
  for (const char* variable : {"XDG_RUNTIME_DIR", "XDG_CACHE_HOME"}) {
    const char* value = std::getenv(variable);
    if (value != nullptr && fs::path(value).is_absolute()) return value;
  }
  const char* home = std::getenv("HOME");
  // Falls back to $HOME/.cache, and throws when even HOME is missing or relative.
  if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".cache";
  throw std::runtime_error(
      "no runtime or cache folder for this user (XDG_RUNTIME_DIR, XDG_CACHE_HOME, HOME)");
}

std::string PrivateFolderProblem(const fs::path& folder) {
  struct stat st {};
  if (::lstat(folder.c_str(), &st) != 0) return folder.string() + " がありません";
  if (S_ISLNK(st.st_mode)) return folder.string() + " はリンクです";
  if (!S_ISDIR(st.st_mode)) return folder.string() + " はフォルダではありません";
  // Unlike the shared-folder check, the sticky bit does not help here: the folder must be the
  // user's own, and no group or other write bit may be set.
  if (st.st_uid != ::geteuid()) return folder.string() + " は他のユーザーのものです";
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0) return folder.string() + " は他のユーザーも書き込めます";
  return {};
}

fs::path PrivateUserFolder(const fs::path& base, std::string_view name) {
  const fs::path folder = base / std::string(name);
  std::error_code ec;
  // Errors are ignored; the mkdir below reports them.
  fs::create_directories(base, ec);
  if (::mkdir(folder.c_str(), 0700) != 0 && errno != EEXIST)
    throw std::runtime_error("cannot create the folder " + folder.string() + " (" + std::strerror(errno) +
                             ")");
  struct stat st {};
  // lstat after mkdir, so an existing link in that place is refused instead of followed.
  if (::lstat(folder.c_str(), &st) != 0)
    throw std::runtime_error("cannot use the folder " + folder.string() + " (" + std::strerror(errno) + ")");
  if (!S_ISDIR(st.st_mode))
    throw std::runtime_error("refusing " + folder.string() + ": not a folder (a link or a file)");
  if (st.st_uid != ::geteuid())
    throw std::runtime_error("refusing " + folder.string() + ": it belongs to another user");
  if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
    throw std::runtime_error("refusing " + folder.string() + ": others can write to it");
  return folder;
}

std::optional<fs::path> FindFileNoCase(const fs::path& folder, std::string_view name) {
  std::error_code ec;
  // An exact name is tried first; only when it is missing are the entries scanned.
  if (fs::exists(folder / std::string(name), ec)) return folder / std::string(name);
  const std::string wanted = AsciiLower(name);
  // A read error ends the scan with no match; the first entry matching case-insensitively in ASCII
  // is returned, in directory order.
  for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
    if (AsciiLower(it->path().filename().string()) == wanted) return it->path();
  return std::nullopt;
}

std::uint32_t MillisecondsSinceMidnight() {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t t = system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  // The millisecond part of now, which to_time_t leaves out.
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  // Local time of day in milliseconds, below 86,400,000: 01:02:03.004 gives ((1·60+2)·60+3)·1000+4
  // = 3723004.
  return static_cast<std::uint32_t>(((local.tm_hour * 60 + local.tm_min) * 60 + local.tm_sec) * 1000 + ms);
}

}  // namespace velmora
