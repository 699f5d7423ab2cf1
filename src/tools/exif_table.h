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

struct PhotoTable {
  /// The reshaped table as CSV text: header and one line per image, lines
  /// ended by CR LF, fields quoted where needed.
  std::string csv;
  int images = 0;          ///< data lines
  bool japanTime = false;  ///< the "Gps日本時刻" column was added
  /// Images whose GPS time is not empty but could not be read: their file
  /// names (the FileName field).
  std::vector<std::string> unreadableGpsTimes;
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

/// The error box shown when ExifTool answered no image for `folder`.
std::string NoPhotosMessage(std::string_view folder);

}  // namespace velmora::tools
