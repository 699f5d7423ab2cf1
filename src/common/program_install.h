#pragma once
// Where the program's files are: a portable folder or a system install.
//
// Portable: the executable's folder is the program folder (database, page
// templates, demo data and per-user folders beside the program), as the
// build lays it out and the self-update replaces it.
//
// System install: the executable lies in "<prefix>/bin" with no "DataBase"
// beside it, and its read-only files lie in "<prefix>/share/velmora"
// (database as shipped, write-back scripts, page templates, demo data) and
// "<prefix>/lib/velmora/bin" (the geoid program, the GeographicLib links).
// The writable program folder is then the user's own,
// "$XDG_DATA_HOME/velmora" ("~/.local/share/velmora" by default): it holds
// the user's database and "Prg/" (where the user puts the geoid model), and
// links to the read-only folders, so that every path below a program folder
// means the same in both kinds of install.

#include <filesystem>
#include <string>

namespace velmora {

enum class InstallKind { Portable, System };

struct ProgramInstall {
  InstallKind kind = InstallKind::Portable;
  /// The program folder the run uses (writable in both kinds).
  std::filesystem::path programFolder;
  /// System install: "<prefix>/share/velmora" and "<prefix>/lib/velmora".
  std::filesystem::path sharedFolder;
  std::filesystem::path libraryFolder;

  /// The database as shipped (system install).
  std::filesystem::path referenceDatabase() const { return sharedFolder / "DataBase" / "GeoCoder.Sqlite"; }
  /// "ポータブル" or "システム" with the program folder, for the version window.
  std::string description() const;
};

/// $XDG_DATA_HOME when it is absolute, else $HOME/.local/share. Throws
/// std::runtime_error (Japanese) when neither is known.
std::filesystem::path UserDataHome();

/// Tells the two kinds of install apart by the executable's folder; the
/// user's folder of a system install lies below `userDataHome`. Touches
/// nothing.
ProgramInstall LocateProgramInstall(const std::filesystem::path& executableFolder,
                                    const std::filesystem::path& userDataHome);

/// System install: makes the user's program folder (owner-only) with its
/// "DataBase/" and "Prg/" folders and the links to the read-only folders
/// ("DataBase/SQL", "Html", "DemoData", "bin"); links that already point
/// elsewhere are set right, the user's own files are left alone. Portable:
/// nothing. Throws std::runtime_error with a Japanese message naming the
/// folder and the reason when the folder cannot be made or written (for
/// example an XDG_DATA_HOME the user cannot write).
void PrepareUserProgramFolder(const ProgramInstall& install);

}  // namespace velmora
