#pragma once
// The photo EXIF extraction ("画像のExif抽出"): a folder of photos becomes the
// grid's table, as if a CSV file had been opened.
//
//   1. A path that is not an existing folder: nothing happens, nothing is
//      shown.
//   2. ExifTool runs over the folder's images (not its sub-folders) from an
//      argument vector, never a shell: the options of ExifToolArguments and
//      the folder's absolute path, so no folder name can become an option or
//      a command. Its answer goes to a private folder made for this run below
//      the per-user "Temp" (removed afterwards); the notice
//      "Exif情報を抽出中！！" and "中断" are shown, the time limit applies.
//   3. No image that ExifTool could read, and the grid is not changed:
//      - ExifTool answered nothing (fewer than two lines) although the
//        folder holds files, and the folder's name holds problem characters:
//        the error box NoPhotosMessage;
//      - otherwise (an empty folder, only files that are no images or that
//        could not be read) NoReadableImagesMessage, naming them.
//      ExifTool ends with code 1 when a file could not be read; its answer
//      for the others stands, so the answer decides, not the code. A program
//      that cannot be started, runs too long or breaks down gets the
//      runner's message.
//   4. The answer is reshaped (exif_table.h), written as "tempExif.csv"
//      (UTF-8 with a byte-order mark, so that its encoding is never guessed)
//      and parsed into the grid with the label folder + "内のExif情報から".
//      One warning names the images that could not be read (their rows stay,
//      empty) and those whose GPS time could not be read.
// The caller records the folder in the recent-files list once it loaded.

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "common/folders.h"
#include "tools/exif_table.h"

namespace velmora::grid {
class CommandContext;
class TableImporter;
}  // namespace velmora::grid

namespace velmora::tools {

inline constexpr std::string_view kExifNotice = "Exif情報を抽出中！！";
/// What follows the folder path in the file-name label.
inline constexpr std::string_view kExifLabelSuffix = "内のExif情報から";

/// ExifTool of the program folder ("exiftool", any letter case) when it is
/// an executable regular file, else the system's (/usr/bin/exiftool, then
/// /usr/local/bin/exiftool; Debian: libimage-exiftool-perl). Empty when
/// there is none. The search path is not searched.
std::filesystem::path FindExifTool(const std::filesystem::path& programFolder);

/// ExifTool's arguments for `folder` (made absolute): "-fast2" (no maker
/// notes, no trailers), "-csv", the tags SourceFile, FileName,
/// DateTimeOriginal, GPSDateTime, GPSLatitude, GPSLongitude and GPSAltitude,
/// the file judging tags MIMEType, Error and Warning, then the folder.
std::vector<std::string> ExifToolArguments(const std::filesystem::path& folder);

/// The message when no ExifTool is there.
std::string NoExifToolMessage();

struct ExifToolSetup {
  std::filesystem::path program;  ///< FindExifTool's answer (empty: none)
  std::chrono::seconds timeLimit{600};
};

enum class PhotoFolderOutcome {
  NotAFolder,     ///< nothing done
  Loaded,         ///< the grid holds the photo table
  NoPhotos,       ///< no image ExifTool could read; the user was told
  ProgramFailed,  ///< ExifTool missing, not started, too slow or broken down; told
  Stopped,        ///< the user stopped ExifTool
  LoadFailed,     ///< the table could not be written or parsed; told
};

struct PhotoFolderResult {
  PhotoFolderOutcome outcome = PhotoFolderOutcome::NotAFolder;
  int images = 0;                           ///< data rows loaded
  std::vector<std::string> unreadableGps;   ///< file names whose GPS time could not be read
  std::vector<UnreadablePhoto> unreadable;  ///< images that could not be read (rows kept)
  std::vector<std::string> skipped;         ///< files that are no images
  bool loaded() const { return outcome == PhotoFolderOutcome::Loaded; }
};

/// The steps above; messages go through `ctx`, the table into the
/// importer's document (`TableImporter::parseTableFile`).
PhotoFolderResult OpenPhotoFolder(const std::filesystem::path& folder, const Folders& folders,
                                  const ExifToolSetup& tool, grid::TableImporter& importer,
                                  grid::CommandContext& ctx);

}  // namespace velmora::tools
