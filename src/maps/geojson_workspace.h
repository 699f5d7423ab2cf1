#pragma once
// What "作成" of the GeoJSON window makes, the working files it keeps in the
// per-user folder, and the window's settings ("GeoJson") and the map
// editor's ("MapForm") in the settings file.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ini_file.h"
#include "common/window_geometry.h"
#include "maps/geojson_texts.h"

namespace velmora::maps {

inline constexpr std::string_view kPointFileName = "ExifP.GeoJson";
inline constexpr std::string_view kMultiPointFileName = "GpxP.GeoJson";
inline constexpr std::string_view kLineStringFileName = "GpxL.GeoJson";
inline constexpr std::string_view kDisplayedPageFileName = "MapOnGpxExif.html";
inline constexpr std::string_view kEditorPageFileName = "PhotoFormMap.html";

/// Everything "作成" makes: the three texts, the page the window shows and
/// the two stand-alone pages (map types 1 and 4).
struct GeoJsonOutputs {
  GeoJsonTexts texts;
  std::string centre;         ///< "lat,lon" of the first valid row; empty when none
  std::string displayedPage;  ///< empty when neither Point nor MultiPoint text exists
  struct Page {
    std::string fileName;
    std::string text;
  };
  std::vector<Page> plotPages;  ///< "MapOnGpxLine.Html", "MapOnGpxLineExif.Html"
  /// A template that could not be read ("Html/MapOnGpxHtml.txt"); the pages
  /// that need it are left out.
  std::vector<std::string> missingTemplates;
};

/// Where the templates and the map library are: the program folder's "Html".
struct TemplateFolder {
  std::filesystem::path folder;  ///< program folder / "Html"
  std::string folderUrl() const;
};

/// Runs "作成": the three texts of `points`, then the displayed page, then
/// the pages of map types 1 and 4 (in the compact form for more than
/// `kCompactPageThreshold` points). With `progress`, the Point text steps it
/// once per feature.
GeoJsonOutputs MakeGeoJsonOutputs(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                                  const GeoJsonOptions& options, const TemplateFolder& templates,
                                  grid::CommandContext* progress = nullptr);

/// The displayed page of `texts` alone ("修正をMapに反映" uses the text as
/// edited instead). Empty when no template fits or it cannot be read.
std::string MakeDisplayedPage(const GeoJsonTexts& texts, std::string_view centre,
                              const TemplateFolder& templates);

/// Writes a working file: UTF-8 with a byte-order mark and CR LF line ends,
/// through `FileReplacement` (a link at the target stays, its target is
/// replaced). An empty text removes the file instead, so no text of an
/// earlier table is left over. False when the file could not be written (or
/// removed).
bool WriteWorkingText(const std::filesystem::path& file, std::string_view text);
/// Reads a working file back with "\n" line ends and without the byte-order
/// mark; empty when it is missing.
std::string ReadWorkingText(const std::filesystem::path& file);

/// A file that could not be written (or removed), and why.
struct WriteFailure {
  std::string fileName;  ///< "ExifP.GeoJson"
  std::string reason;    ///< "cannot write /dir/ExifP.GeoJson: Is a directory"
};

/// Writes the three texts and the displayed page into `folder` under their
/// working names (and, with `withPlotPages`, the stand-alone pages). Returns
/// the files that could not be written; empty when all were written.
std::vector<WriteFailure> WriteGeoJsonOutputs(const std::filesystem::path& folder,
                                              const GeoJsonOutputs& outputs, bool withPlotPages);

/// What `WriteGeoJsonFolder` did.
struct GeoJsonFolderResult {
  std::vector<WriteFailure> failures;
  std::vector<std::string> missingTemplates;  ///< as in `GeoJsonOutputs`
};
/// "作成" straight into `folder` (the command line's geojson): the same
/// files as `MakeGeoJsonOutputs` and `WriteGeoJsonOutputs` write, each made
/// while it is written, so a table of a million points never has its texts
/// in memory.
GeoJsonFolderResult WriteGeoJsonFolder(const std::filesystem::path& folder, const grid::Grid& grid,
                                       const std::vector<ValidPoint>& points, const GeoJsonOptions& options,
                                       const TemplateFolder& templates, bool withPlotPages);

/// A file's last-write time as "yyyy/mm/dd hh:mm:ss" (local time); empty
/// when it does not exist.
std::string FileTimeStamp(const std::filesystem::path& file);
/// Now, in the same form.
std::string NowTimeStamp();

/// The texts of the last run, restored when the displayed page's time stamp
/// equals `storedStamp`; nullopt otherwise.
struct RestoredTexts {
  GeoJsonTexts texts;
  std::string page;
};
std::optional<RestoredTexts> RestoreWorkingTexts(const std::filesystem::path& userFolder,
                                                 std::string_view storedStamp);

/// The "GeoJson" section of the settings file.
struct GeoJsonSettings {
  std::optional<WindowBounds> bounds;  ///< none: the window's own size
  std::string defaultFolder;
  int pointIconIndex = 0;
  int pointIconSize = 20;
  int multiPointIconIndex = 3;
  int multiPointIconSize = 5;
  int lineStringSize = 5;
  std::string lineStringColor = "$00FF0000";
  std::string pageStamp;  ///< "MapOnGpxExif.htm作成時刻"
};
inline constexpr std::string_view kGeoJsonSection = "GeoJson";
/// Reads the section; `nowStamp` is the default of the page's time stamp.
/// Values outside their controls' ranges fall back to the defaults.
GeoJsonSettings ReadGeoJsonSettings(const IniFile& ini, std::string_view nowStamp);
/// Erases the section and writes every key.
void WriteGeoJsonSettings(IniFile& ini, const GeoJsonSettings& settings);

/// The "MapForm" section: the map editor's bounds and zoom.
struct MapFormSettings {
  std::optional<WindowBounds> bounds;
  std::string zoom = "12";  ///< always a valid zoom text
};
inline constexpr std::string_view kMapFormSection = "MapForm";
MapFormSettings ReadMapFormSettings(const IniFile& ini);
void WriteMapFormSettings(IniFile& ini, const MapFormSettings& settings);

}  // namespace velmora::maps
