#pragma once
// The three GeoJSON texts of the table's points: a FeatureCollection of Point
// markers with chosen columns as properties, one MultiPoint feature and one
// LineString feature. Lines end in "\n"; the working files get CR LF.
//
// Every text that comes from the table or the user (cell texts, column
// titles, the two feature names) is escaped as a JSON string, so every text
// made here parses as JSON (RFC 8259). Coordinates are [longitude, latitude]
// in decimal degrees as `CheckLatLon` writes them; rows without a valid pair
// are left out.
//
// The property names of the label columns stay distinct: a title that an
// earlier label or one of the program's own properties ("point" and the
// "_" style properties of the markers) already uses gets the column's letter
// added ("名称 (C)"), so no chosen label loses its value.

#include <string>
#include <vector>

#include "common/display_format_settings.h"
#include "common/ini_file.h"
#include "grid/command_context.h"
#include "grid/document.h"
#include "maps/text_out.h"

namespace velmora::maps {

/// A column whose text becomes a property of every Point feature.
struct LabelColumn {
  std::string title;  ///< the property's name: the column's title (or letter)
  int col = 0;        ///< grid column
};

inline constexpr int kIconCount = 8;

/// The icon files of the Point and the MultiPoint markers, by button index.
extern const char* const kPointIconFiles[kIconCount];
extern const char* const kMultiPointIconFiles[kIconCount];

/// Where the icons are fetched from (by the page, not by the program).
inline constexpr const char* kPointIconLocation = "https://maps.google.com/mapfiles/ms/icons/";
inline constexpr const char* kMultiPointIconLocation = "https://maps.gsi.go.jp/portal/sys/v4/symbols/";

/// What the GeoJSON window asks; defaults are those of a first run.
struct GeoJsonOptions {
  std::vector<LabelColumn> labels;      ///< in list order
  int pointIconIndex = 0;               ///< 0 … 7
  int pointIconSize = 20;               ///< 2 … 60
  int multiPointIconIndex = 3;          ///< 0 … 7
  int multiPointIconSize = 5;           ///< 1 … 20
  int lineWidth = 5;                    ///< 2 … 40
  ColourValue lineColour = 0x00FF0000;  ///< 0x00BBGGRR: blue
  std::string multiPointTitle = "CSVファイルから作成した MultiPoint";
  std::string lineStringTitle = "CSVファイルから作成した LineString";
};

/// A row with a valid latitude/longitude pair, as decimal-degree texts.
struct ValidPoint {
  int row = 0;
  std::string lat;
  std::string lon;
};

/// The rows from the first data row whose designated pair passes
/// `CheckLatLon`, in grid order. Steps `progress` once per row when given.
std::vector<ValidPoint> CollectValidPoints(const grid::TableDocument& doc, int latCol, int lonCol,
                                           const DisplayFormatSettings& settings,
                                           grid::CommandContext* progress = nullptr);

/// "#RRGGBB" of a colour value (red from the low byte): "$00FF0000" is "#0000FF".
std::string HtmlColourText(ColourValue colour);
/// "$" and eight upper-case hex digits: "$00FF0000".
std::string DelphiColourText(ColourValue colour);

/// The Point icon's anchor x: size / 2, or size / 3 for a pushpin icon.
int PointIconAnchorX(int iconIndex, int size);

/// The program's own properties of a Point feature, besides its labels.
inline constexpr const char* kPointOwnProperties[] = {"point", "_markerType", "_iconUrl", "_iconSize",
                                                      "_iconAnchor"};

/// The property name of each label column, in order: its title, or, when
/// that name is taken already, the title and " (" column letter ")".
std::vector<std::string> LabelKeys(const std::vector<LabelColumn>& labels);

/// The texts made into `out` (handed to its drain between features); nothing
/// is written when the text would be empty. With `progress`, the Point text's
/// progress runs over the points and steps once per feature written.
void WritePointGeoJson(TextOut& out, const grid::Grid& grid, const std::vector<ValidPoint>& points,
                       const GeoJsonOptions& options, grid::CommandContext* progress = nullptr);
void WriteMultiPointGeoJson(TextOut& out, const std::vector<ValidPoint>& points,
                            const GeoJsonOptions& options);
void WriteLineStringGeoJson(TextOut& out, const std::vector<ValidPoint>& points,
                            const GeoJsonOptions& options);

/// The FeatureCollection of Point features; empty when `points` is empty.
/// With `progress`, its progress runs over the points and steps once per
/// feature written.
std::string MakePointGeoJson(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                             const GeoJsonOptions& options, grid::CommandContext* progress = nullptr);
/// The MultiPoint feature (its geometry under "geometry"); empty when
/// `points` is empty.
std::string MakeMultiPointGeoJson(const std::vector<ValidPoint>& points, const GeoJsonOptions& options);
/// The LineString feature; empty with fewer than two points.
std::string MakeLineStringGeoJson(const std::vector<ValidPoint>& points, const GeoJsonOptions& options);

struct GeoJsonTexts {
  std::string point;
  std::string multiPoint;
  std::string lineString;
};

/// All three texts of a table at once (`progress` as for the Point text).
GeoJsonTexts MakeGeoJsonTexts(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                              const GeoJsonOptions& options, grid::CommandContext* progress = nullptr);

}  // namespace velmora::maps
