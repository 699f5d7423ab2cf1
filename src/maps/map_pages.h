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
//   "*--Htmlフォルダ--*"          URL of the "Html" folder (the map editor's
//                                 page, shown only inside the program)
//   "*--地図スタイル--*", "*--地図スクリプト--*"   the map library, inlined
//                                 (see page_library.h): the GeoJSON pages work
//                                 on their own wherever they are moved
//
// The GeoJSON texts go into the page through `ScriptSafeJson`, so no cell
// text can close the script that holds them; coordinates and zooms reach the
// page only as validated numbers. A page of more than
// `kCompactPageThreshold` points carries them in the compact form of
// compact_points.h instead of the GeoJSON texts.

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>

#include "maps/geojson_texts.h"
#include "maps/page_library.h"
#include "maps/text_out.h"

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
std::string_view DisplayedPageTemplate(bool hasPoint, bool hasMultiPoint);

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

/// One placeholder and what writes the text that takes its place.
struct PlaceholderWriter {
  std::string_view placeholder;
  std::function<void(TextOut&)> write;
};
/// `FillPlaceholders` into `out`: the writers are called in the order their
/// placeholders stand in the template.
void WritePlaceholders(TextOut& out, std::string_view template_text,
                       const std::vector<PlaceholderWriter>& writers);

/// The three texts as they go into a page: `ScriptSafeJson`, then cut into
/// blocks of at most 64 KiB (at character boundaries) for the browser, which
/// reads many small elements far faster than one large one. Each text stands
/// in the element of the template's data block (ids "ExifP", "GpxP", "GpxL");
/// its further blocks follow as <script type="application/json"
/// data-continues="ID"> elements, and the page joins them in order.
GeoJsonTexts ScriptSafeTexts(const GeoJsonTexts& texts);
inline constexpr std::size_t kPageBlockSize = 64 * 1024;

/// A map page: the placeholders replaced by `title`, the three texts (made
/// script-safe by `ScriptSafeTexts`), the centre ("lat,lon" of the first
/// valid point; empty when there is none) and the library.
std::string FillMapPage(std::string_view template_text, std::string_view title, const GeoJsonTexts& safeTexts,
                        std::string_view centre, const PageLibrary& library);

/// The points of a page in the compact form: the valid rows, the grid their
/// labels come from, the options, and whether the line is drawn.
struct CompactPoints {
  const grid::Grid& grid;
  const std::vector<ValidPoint>& points;
  const GeoJsonOptions& options;
  bool withLine = true;
};
/// A map page of a large table, written into `out`: as `FillMapPage`, with
/// the points in the compact form.
void WriteCompactMapPage(TextOut& out, std::string_view template_text, std::string_view title,
                         const CompactPoints& data, std::string_view centre, const PageLibrary& library);

}  // namespace velmora::maps
