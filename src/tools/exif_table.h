#pragma once
// ExifTool's CSV answer for a folder of photos, reshaped into the table the
// grid loads: file name, shooting time, GPS time, the GPS time in Japan time,
// latitude, longitude and altitude.
//
// ExifTool writes one header line naming its columns and one line per image.
// A tag that no image carries has no column at all, one that some images
// lack leaves their field empty, so columns are found by their header names,
// never by position:
//   1. The first column (SourceFile, the image's full path) is dropped.
//   2. In the DateTimeOriginal and GPSDateTime columns the first two colons
//      become "/" ("2019:05:03 11:45:13" reads "2019/05/03 11:45:13").
//   3. When a GPSDateTime column exists, the column "Gps日本時刻" follows it:
//      the GPS time (UTC, with its zone letter "Z") plus nine hours, written
//      "yyyy/mm/dd hh:nn:ss". An image without GPS time gets an empty cell;
//      so does one whose GPS time cannot be read, and its file is named.
//   4. The columns MIMEType, Error and Warning (asked for to judge the
//      files) are left out of the table:
//      - a file ExifTool could not read (an Error: empty, unknown format …),
//        or one with a Warning that yielded none of the tags asked for (a
//        damaged image), stays a row with empty cells and is named with
//        ExifTool's reason;
//      - a file whose type is neither an image nor a video (a text file
//        beside the photos) is left out and named as skipped.
//      Without a MIMEType column every line is taken as an image.
// Every other field is kept as ExifTool wrote it ("35 deg 40' 52.45\" N").

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::tools {

/// Title of the Japan-time column.
inline constexpr std::string_view kJapanTimeTitle = "Gps日本時刻";

/// The Japan time (UTC+9) of an ExifTool GPS date-time: "yyyy:mm:dd hh:nn:ss"
/// (colons or slashes in the date), optionally with fractions of a second
/// (dropped) and a zone letter at the end. 15:00 UTC and later fall on the
/// next day in Japan. Empty when the text is not such a date and time.
std::optional<std::string> JapanTimeOfGpsTime(std::string_view gpsDateTime);

/// A file ExifTool could not read, and its reason in ExifTool's words.
struct UnreadablePhoto {
  std::string name;
  std::string reason;
  bool operator==(const UnreadablePhoto&) const = default;
};

struct PhotoTable {
  /// The reshaped table as CSV text: header and one line per image, lines
  /// ended by CR LF, fields quoted where needed.
  std::string csv;
  int images = 0;          ///< data lines (readable and unreadable images)
  int readable = 0;        ///< data lines of images read without a problem
  bool japanTime = false;  ///< the "Gps日本時刻" column was added
  /// Images whose GPS time is not empty but could not be read: their file
  /// names (the FileName field).
  std::vector<std::string> unreadableGpsTimes;
  /// Images ExifTool could not read or found damaged (rows kept, empty).
  std::vector<UnreadablePhoto> unreadable;
  /// Files that are no images (left out of the table), by file name.
  std::vector<std::string> skipped;
};

/// The steps above. Empty when the answer has fewer than two lines (ExifTool
/// could not read the folder or found no image in it).
std::optional<PhotoTable> ReshapeExifToolCsv(std::string_view exifToolCsv);

/// The 40 characters whose Shift_JIS form ends in the backslash byte, in
/// code order. A folder name holding one of them was damaged on its way to
/// ExifTool on the program's original platform; the failure message still
/// names them.
inline constexpr std::string_view kProblemCharacters =
    "―ソЫⅨ噂浬欺圭構蚕十申曾箪貼能表暴予禄兔喀媾彌拿杤歃濬畚秉綵臀藹觸軆鐔饅鷭偆砡";

/// The problem characters that occur in `folder` (UTF-8), in list order.
std::string ProblemCharactersIn(std::string_view folder);

/// The error box shown when ExifTool could not see into `folder`, whose name
/// holds problem characters (see ProblemCharactersIn).
std::string NoPhotosMessage(std::string_view folder);

/// The box shown when `folder` holds no image ExifTool can read: the files
/// left out (no images) and the images that could not be read, each counted
/// and named (the first ten).
std::string NoReadableImagesMessage(std::string_view folder, const std::vector<std::string>& skipped,
                                    const std::vector<UnreadablePhoto>& unreadable);

/// The warning after a load with images that could not be read: their count
/// and names with ExifTool's reasons (the first ten); empty when none.
std::string UnreadablePhotosMessage(const std::vector<UnreadablePhoto>& unreadable);

}  // namespace velmora::tools
