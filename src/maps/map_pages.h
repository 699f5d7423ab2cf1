#pragma once
// Web map pages made from the templates in the program folder's "Html"
// folder. A template is an HTML page with placeholders, each replaced once
// (at its first occurrence), except the location of the map library, which
// is replaced wherever it stands:
//
//   "*--タイトル--*"              the page title
//   "*--ExifPGeoJson--*"          the Point text
//   "*--GpxPGeoJson--*"           the MultiPoint text
//   "*--GpxLGeoJson--*"           the LineString text
//   "*--センター緯度、経度--*"    latitude "," longitude of the centre
//   "*--zoom: 縮尺--*"            "zoom: " and the zoom (map editor)
//   "*--Htmlフォルダ--*"          URL of the "Html" folder (Leaflet is in its "leaflet")
//
// The GeoJSON texts go into the page through `ScriptSafeJson`, so no cell
// text can close the script that holds them; coordinates and zooms reach the
// page only as validated numbers.

#include <filesystem>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "maps/geojson_texts.h"

namespace velmora::maps {

inline constexpr std::string_view kTitlePlaceholder = "*--タイトル--*";
inline constexpr std::string_view kPointPlaceholder = "*--ExifPGeoJson--*";
inline constexpr std::string_view kMultiPointPlaceholder = "*--GpxPGeoJson--*";
inline constexpr std::string_view kLineStringPlaceholder = "*--GpxLGeoJson--*";
inline constexpr std::string_view kCentrePlaceholder = "*--センター緯度、経度--*";
inline constexpr std::string_view kZoomPlaceholder = "*--zoom: 縮尺--*";
inline constexpr std::string_view kHtmlFolderPlaceholder = "*--Htmlフォルダ--*";

/// The folder of the templates below the program folder, and of the map
/// library copied beside them.
inline constexpr std::string_view kHtmlFolderName = "Html";
inline constexpr std::string_view kLeafletFolderName = "leaflet";

/// Title of the page shown in the GeoJSON window, and of the stand-alone pages.
inline constexpr std::string_view kDisplayedPageTitle = "CSVデータから作成したGeoJson";
inline constexpr std::string_view kPlotPageTitle = "位置のプロット";

/// Replaces every occurrence of `placeholder`.
void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view replacement);

/// "file://" URL of a local path, its bytes outside the unreserved set and
/// "/" percent-encoded.
std::string FileUrl(const std::filesystem::path& path);

/// Reads a template as UTF-8 text (a byte-order mark is dropped); nullopt when
/// it cannot be read.
std::optional<std::string> ReadTemplate(const std::filesystem::path& file);

/// A zoom text usable in a page: a whole number 0 … 22; anything else gives
/// the default "12".
std::string ValidZoomText(std::string_view zoom);

/// The map editor's page: the centre and the initial marker at (lat, lon),
/// decimal-degree texts checked by `CheckLatLon`; the marker is inserted
/// before the first "L.control.scale".
std::string FillEditorPage(std::string template_text, std::string_view lat, std::string_view lon,
                           std::string_view zoom, std::string_view folderUrl);

/// Which template shows the texts in the GeoJSON window: both Point and
/// MultiPoint, "MapOnGpxExifHtml.txt"; only Point, "MapOnlyExifHtml.txt";
/// only MultiPoint, "MapOnGpxHtml.txt"; neither, empty (no page).
std::string_view DisplayedPageTemplate(const GeoJsonTexts& texts);

/// The stand-alone pages "作成" also writes (`MakeMapHtml` map types 1 and 4).
struct PlotPage {
  int mapType;
  std::string_view templateWithPoints;  ///< when the Point text is not empty
  std::string_view templateWithout;
  std::string_view workingFile;
};
inline constexpr PlotPage kPlotPages[] = {
    {1, "MapOnGpxLineHtml.txt", "MapOnGpxLineHtml.txt", "MapOnGpxLine.Html"},
    {2, "MapOnGpxHtml.txt", "MapOnGpxHtml.txt", "MapOnGpx.Html"},
    {3, "MapOnGpxExifHtml.txt", "MapOnGpxHtml.txt", "MapOnGpxExif.Html"},
    {4, "MapOnGpxLineExifHtml.txt", "MapOnGpxHtml.txt", "MapOnGpxLineExif.Html"},
};
/// The entry of `mapType` (1 … 4); nullptr otherwise.
const PlotPage* FindPlotPage(int mapType);

/// One placeholder and the text that takes its place.
struct Replacement {
  std::string_view placeholder;
  std::string_view text;
};
/// Replaces the first occurrence of each placeholder as found in the
/// template before anything is put in (a placeholder inside a replacement
/// text stays as it is).
std::string FillPlaceholders(std::string_view template_text, std::initializer_list<Replacement> replacements);

/// The three texts as they go into a page (`ScriptSafeJson`).
GeoJsonTexts ScriptSafeTexts(const GeoJsonTexts& texts);

/// A map page: the placeholders replaced by `title`, the three texts (made
/// script-safe by `ScriptSafeTexts`) and the centre ("lat,lon" of the first
/// valid point; empty when there is none).
std::string FillMapPage(std::string template_text, std::string_view title, const GeoJsonTexts& safeTexts,
                        std::string_view centre, std::string_view folderUrl);

}  // namespace velmora::maps
