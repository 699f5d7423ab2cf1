#pragma once
// The recent-files list: every file (or photo folder) the user opened or
// saved, newest first, kept in "UsedFileLIst.Json" in the per-user folder.
//
// The list itself has no length limit; the menu "開き直す(&V)" offers the ten
// newest entries whose file still exists. Paths are compared exactly (letter
// case counts); the JSON file's own name is looked up without regard to case.

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"

namespace velmora {

inline constexpr const char* kRecentFilesFileName = "UsedFileLIst.Json";
/// Number of recent-files menu entries (`FileList0` … `FileList9`).
inline constexpr int kRecentMenuEntries = 10;
/// Question asked by "ファイル履歴の削除" (buttons Yes and No).
inline constexpr const char* kDeleteRecentFilesQuestion = "ファイル使用履歴を削除していいですか？";

struct RecentFile {
  std::string fileName;  ///< full path, UTF-8
  std::chrono::system_clock::time_point touch;
};

/// One shown entry of the recent-files menu.
struct RecentMenuEntry {
  int index = 0;        ///< 0 … 9 (`FileList`index)
  std::string caption;  ///< index + " " + path, with "&" doubled for the menu
  std::string path;     ///< the path to open
};

class RecentFiles {
 public:
  using Clock = std::function<std::chrono::system_clock::time_point()>;
  explicit RecentFiles(Clock clock = {});

  /// Newest first.
  const std::vector<RecentFile>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }

  /// `TouchRecentFile`: the path's entry becomes the newest (stamped now), or a
  /// new entry is added. A path with "DemoData" anywhere after its first
  /// character (a demo table) is not recorded. True when the list changed.
  bool touch(std::string_view path);
  /// "ファイル履歴の削除": empties the list.
  void clear() { entries_.clear(); }

  /// The JSON text of the list, and the list of a JSON text (entries without
  /// a usable path are skipped; unreadable text gives an empty list).
  std::string toJson() const;
  void loadJson(std::string_view json);

  /// Reads "UsedFileLIst.Json" (any letter case) from the per-user folder; a
  /// missing or unreadable file gives an empty list.
  void load(const std::filesystem::path& userFolder, const TextFileAccess& files = TextFileAccess::Disk());
  /// Writes the list back (to the file found on loading, whatever its letter
  /// case, else to "UsedFileLIst.Json"); false when that failed.
  bool save(const std::filesystem::path& userFolder,
            const TextFileAccess& files = TextFileAccess::Disk()) const;

 private:
  void sortNewestFirst();

  Clock clock_;
  std::vector<RecentFile> entries_;
};

/// The shown entries of the recent-files menu: walking the list from the
/// newest entry, the first ten whose path `isFile` (a regular file: folders
/// and vanished files are skipped but stay in the list). "ファイル履歴の削除"
/// and the submenu are shown exactly when the result is not empty.
std::vector<RecentMenuEntry> RecentFilesMenu(const RecentFiles& files,
                                             const std::function<bool(const std::string&)>& isFile);
/// An existence test on the disk (regular files only).
bool IsExistingRegularFile(const std::string& path);

/// Doubles every "&" so that a menu shows it instead of taking it as a
/// shortcut marker.
std::string EscapeMenuAmpersands(std::string_view text);

}  // namespace velmora
