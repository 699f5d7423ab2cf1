#pragma once
// The program folder and the per-user folder below it.
//
// Program folder: the folder of the executable. Below it: "DataBase/",
// "DataBase/SQL/", "Html/", "Prg/", "bin/GeographicLib/", "DemoData/" and
// "UsersFiles/<computer>_<user>/", the per-user folder that holds every
// user-specific file (settings, recent files, last state, exchange files).
// Paths use "/" inside the program.

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Computer and user name as they enter folder and file names: at most 15
/// characters each, reduced to characters that are safe in a file name.
struct MachineIdentity {
  std::string computer;
  std::string user;

  /// The short host name and the login name of this process (password
  /// database, falling back to $USER, then "user").
  static MachineIdentity Current();
};

/// Reduces a name to at most 15 characters of [A-Za-z0-9._-] (others become
/// "_"; a name that is empty or only dots becomes "_"). The same name always
/// gives the same result.
std::string SafeNamePart(std::string_view name);

class Folders {
 public:
  /// `programFolder` is made absolute here (see AbsoluteFolder), so a
  /// relative one ("VR", "./VR", ".") names the same folder for every use.
  Folders(std::filesystem::path programFolder, MachineIdentity identity);
  /// The folder of the running executable (/proc/self/exe).
  static std::filesystem::path ExecutableFolder();

  const std::filesystem::path& programFolder() const { return program_; }
  const MachineIdentity& identity() const { return identity_; }

  /// Program folder + "UsersFiles/" + computer + "_" + user, the per-user
  /// folder, once it is known to be usable and private (see
  /// `PrivateFolderProblem`; created owner-only when missing). When it is
  /// not — it cannot be made or written (a program folder the user cannot
  /// write: a system install, a read-only share), it is a link, another
  /// user's folder or one that others can write, or "UsersFiles" itself is a
  /// link, not a folder, or writable by everyone (or by the group when it is
  /// not this user's) without the sticky bit — a private folder below the
  /// user's runtime or cache folder ("velmora-user-files/<computer>_<user>")
  /// takes its place and `userFolderNotice` says so. Decided once, at the
  /// first use, and shared by every copy of this object. Throws
  /// std::runtime_error with the notice when neither folder can be used.
  std::filesystem::path userFolder() const;

  /// Why the per-user folder below the program folder was not used and
  /// which one is used instead (Japanese, for the user); empty when it is
  /// used, or while no per-user file has been asked for yet.
  std::string userFolderNotice() const;

  /// `UserFilePath`: the per-user folder joined with a relative name (empty,
  /// a file name, or "Temp/x.txt"); creates the directory part (owner-only
  /// permissions) on every call. An empty name gives the per-user folder.
  /// A name that would leave the per-user folder (absolute, or with "..")
  /// throws std::invalid_argument; a folder on the way that is a link or
  /// belongs to another user throws std::runtime_error naming it.
  std::filesystem::path userFilePath(std::string_view name) const;

  /// `TempResponseFile`: "Temp/" + computer + "_" + user + "_" + n + ".txt"
  /// in the per-user folder, n the milliseconds since local midnight.
  std::filesystem::path tempResponseFile(std::uint32_t millisecondsSinceMidnight) const;
  std::filesystem::path tempResponseFile() const;

  /// `DatabasePath`: program folder + "DataBase/GeoCoder.Sqlite".
  std::filesystem::path databasePath() const;
  /// `SqlScriptPath`: program folder + "DataBase/SQL/" + name.
  std::filesystem::path sqlScriptPath(std::string_view name) const;
  std::filesystem::path demoDataFolder() const { return program_ / "DemoData"; }
  std::filesystem::path htmlFolder() const { return program_ / "Html"; }
  std::filesystem::path prgFolder() const { return program_ / "Prg"; }
  std::filesystem::path geographicLibFolder() const { return program_ / "bin" / "GeographicLib"; }

 private:
  struct UserFolderChoice;

  std::filesystem::path program_;
  MachineIdentity identity_;
  std::shared_ptr<UserFolderChoice> userFolder_;
};

/// Finds `name` in `folder` without regard to letter case (ASCII); the exact
/// name wins when several match. Empty when there is none.
std::optional<std::filesystem::path> FindFileNoCase(const std::filesystem::path& folder,
                                                    std::string_view name);

/// `folder` as an absolute, normalised path ("VR", "./VR/" and "." below the
/// current folder; no trailing separator). An empty path stays empty.
std::filesystem::path AbsoluteFolder(const std::filesystem::path& folder);

/// The folder below which a program without a folder of its own (the command
/// line) keeps its per-user files: $XDG_RUNTIME_DIR, else $XDG_CACHE_HOME,
/// else $HOME/.cache (relative values are ignored). Throws
/// std::runtime_error when none is known.
std::filesystem::path UserRuntimeBase();

/// Why `folder` is not a folder only this user controls: empty when it is a
/// real folder (not a link) that belongs to this user and that no one else
/// can write; otherwise the reason in Japanese. A missing folder gives
/// "ありません".
std::string PrivateFolderProblem(const std::filesystem::path& folder);

/// `base`/`name`, a folder only this user may write: created with mode 0700
/// when missing; an existing one is used only when it is a real folder (not
/// a link) that belongs to this user and that no one else can write.
/// Throws std::runtime_error naming the folder otherwise.
std::filesystem::path PrivateUserFolder(const std::filesystem::path& base, std::string_view name);

/// Milliseconds since local midnight, now.
std::uint32_t MillisecondsSinceMidnight();

}  // namespace velmora
