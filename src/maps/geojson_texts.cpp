/*
 * Makes the three GeoJSON texts from the valid points and helps with the colour texts, icon
 * anchors and label keys they use. `CollectValidPoints` picks the rows whose latitude/longitude
 * pair passes `CheckLatLon`. The `Write*` functions append indented lines to a `TextOut` and call
 * `step()` after each Point feature or coordinate line, so the text can be handed on in parts. The
 * `Make*` functions wrap them in a fresh `TextOut` with a reserved size and return the whole text.
 * Every table or user text passes through the JSON string escapers before it is written.
 */
#include "maps/geojson_texts.h"

#include <cstdio>
#include <set>
#include <string_view>

#include "coords/latlon_text.h"
#include "grid/column_letters.h"
#include "maps/json_text.h"

namespace velmora::maps {

const char* const kPointIconFiles[kIconCount] = {"red-dot.png",     "blue-dot.png",    "green-dot.png",
                                                 "pink-dot.png",    "red-pushpin.png", "blue-pushpin.png",
                                                 "grn-pushpin.png", "pink-pushpin.png"};
const char* const kMultiPointIconFiles[kIconCount] = {"076.png", "080.png", "077.png", "081.png",
                                                      "395.png", "805.png", "808.png", "809.png"};

namespace {

// Any index outside 0…kIconCount-1 selects the first icon, so a bad setting never indexes past the
// icon tables.
int ClampIndex(int index) { return index < 0 || index >= kIconCount ? 0 : index; }

// Appends one line: `indent` blanks, the parts, "\n".
void Line(std::string& out, int indent, std::initializer_list<std::string_view> parts) {
  // The indent is in blanks. A negative indent would wrap around in the size_t cast, so callers
  // pass only non-negative constants.
  out.append(static_cast<std::size_t>(indent), ' ');
  for (std::string_view p : parts) out += p;
  out += '\n';
}
void Line(TextOut& out, int indent, std::initializer_list<std::string_view> parts) {
  Line(out.text(), indent, parts);
}

// The coordinate lines "[lon,lat]," of the MultiPoint and LineString texts,
// the last without its comma.
void CoordinateLines(TextOut& out, const std::vector<ValidPoint>& points) {
  for (std::size_t i = 0; i < points.size(); ++i) {
    // Every coordinate line but the last ends in "],", keeping the array valid JSON. With three
    // points the lines are "[a,b],", "[c,d]," and "[e,f]".
    Line(out, 4, {"[", points[i].lon, ",", points[i].lat, i + 1 < points.size() ? "]," : "]"});
    out.step();
  }
}

// The geometry of the MultiPoint and LineString features, from the line
// that opens it to the end of the feature.
void GeometryLines(TextOut& out, std::string_view type, const std::vector<ValidPoint>& points) {
  Line(out, 2, {"\"geometry\": {"});
  Line(out, 2, {"\"type\": \"", type, "\","});
  Line(out, 2, {"\"coordinates\": ["});
  CoordinateLines(out, points);
  // This closing bracket is written with two tab characters rather than through `Line`.
  out += "\t\t]\n";
  Line(out, 2, {"}"});
  // Closes the Feature object. The MultiPoint and LineString texts are each a single Feature, not
  // a FeatureCollection.
  Line(out, 0, {"}"});
}

}  // namespace

std::vector<ValidPoint> CollectValidPoints(const grid::TableDocument& doc, int latCol, int lonCol,
                                           const DisplayFormatSettings& settings,
                                           grid::CommandContext* progress) {
  std::vector<ValidPoint> points;
  const grid::Grid& g = doc.grid();
  // Column 0 and any column at or past the grid's width give no points at all.
  if (latCol < 1 || lonCol < 1 || latCol >= g.colCount() || lonCol >= g.colCount()) return points;
  std::string lat, lon;
  for (int row = doc.firstDataRow(); row < g.rowCount(); ++row) {
    // Rows are read from the first data row on, so header rows never become points.
    const LatLonTextPair pair = CheckLatLon(g.cell(latCol, row), g.cell(lonCol, row), settings);
    if (pair.ok) points.push_back({row, pair.latitude, pair.longitude});
    // The progress steps once per row, valid or not, so it runs over every data row of the table.
    if (progress) progress->stepProgress();
  }
  return points;
}

std::string HtmlColourText(ColourValue colour) {
  char text[8];
  // The low byte is written first as red. Each channel is masked to one byte, so each writes
  // exactly two hex digits and "#RRGGBB" plus its NUL fills the 8-byte buffer. For example,
  // 0x000080FF gives "#FF8000".
  std::snprintf(text, sizeof text, "#%.2X%.2X%.2X", colour & 0xFF, (colour >> 8) & 0xFF,
                (colour >> 16) & 0xFF);
  return text;
}

std::string DelphiColourText(ColourValue colour) {
  char text[10];
  // The buffer holds "$", eight digits and the NUL. For example, 0x00FF0000 gives "$00FF0000".
  std::snprintf(text, sizeof text, "$%.8X", static_cast<unsigned>(colour));
  return text;
}

int PointIconAnchorX(int iconIndex, int size) {
  const std::string_view file = kPointIconFiles[ClampIndex(iconIndex)];
  // The pushpin icons are the files whose name contains "pushpin.png". For size 20 the anchor x is
  // 6 for a pushpin and 10 for a dot.
  return file.find("pushpin.png") != std::string_view::npos ? size / 3 : size / 2;
}

std::vector<std::string> LabelKeys(const std::vector<LabelColumn>& labels) {
  // The set starts with the program's own property names, so a label titled "point" cannot
  // overwrite the point line.
  std::set<std::string, std::less<>> taken(std::begin(kPointOwnProperties), std::end(kPointOwnProperties));
  std::vector<std::string> keys;
  for (const LabelColumn& label : labels) {
    std::string key = label.title;
    while (taken.contains(key)) key += " (" + grid::ColumnName(label.col) + ")";
    taken.insert(key);
    keys.push_back(std::move(key));
  }
  return keys;
}

void WritePointGeoJson(TextOut& out, const grid::Grid& grid, const std::vector<ValidPoint>& points,
                       const GeoJsonOptions& options, grid::CommandContext* progress) {
  // No points means no text at all, not an empty FeatureCollection.
  if (points.empty()) return;
  if (progress) progress->startProgress(static_cast<int>(points.size()));
  // These values are the same for every feature, so they are worked out once before the loop.
  const std::string size = std::to_string(options.pointIconSize);
  const std::string anchorX = std::to_string(PointIconAnchorX(options.pointIconIndex, options.pointIconSize));
  const std::string iconUrl = JsonStringContent(std::string(kPointIconLocation) +
                                                kPointIconFiles[ClampIndex(options.pointIconIndex)]);
  std::vector<std::string> titles;
  // `titles[k]` belongs to `options.labels[k]`. The label loop below relies on both lists having
  // the same order and length.
  for (const std::string& key : LabelKeys(options.labels)) titles.push_back(JsonStringContent(key));

  // Every feature has the same lines but for its labels and coordinates:
  // the constant runs are made once.
  std::string head, middle, tail;
  // `head` opens the feature and its properties. `middle` runs from the icon properties to the
  // opening of the coordinates. `tail` closes the feature.
  Line(head, 3, {"{"});
  Line(head, 3, {"\"type\": \"Feature\","});
  Line(head, 3, {"\"properties\": {"});
  Line(middle, 8, {"\"_markerType\": \"Icon\","});
  Line(middle, 8, {"\"_iconUrl\": \"", iconUrl, "\","});
  Line(middle, 8, {"\"_iconSize\": ["});
  Line(middle, 10, {size, ","});
  Line(middle, 10, {size});
  Line(middle, 8, {"],"});
  Line(middle, 8, {"\"_iconAnchor\": ["});
  Line(middle, 10, {anchorX, ","});
  Line(middle, 10, {size});
  Line(middle, 8, {"]"});
  Line(middle, 6, {"},"});
  Line(middle, 6, {"\"geometry\" : {"});
  Line(middle, 8, {"\"type\": \"Point\","});
  Line(middle, 8, {"\"coordinates\": ["});
  Line(tail, 8, {"]"});
  Line(tail, 4, {"}"});
  Line(tail, 1, {"}"});

  Line(out, 0, {"{"});
  Line(out, 3, {"\"type\": \"FeatureCollection\","});
  Line(out, 3, {"\"features\": ["});
  std::string cell;
  for (std::size_t i = 0; i < points.size(); ++i) {
    const ValidPoint& p = points[i];
    out += head;
    for (std::size_t k = 0; k < options.labels.size(); ++k) {
      const int col = options.labels[k].col;
      cell.clear();
      // A label column outside the grid gives an empty string value rather than leaving the
      // property out.
      if (col > 0 && col < grid.colCount()) AppendJsonStringContent(cell, grid.cell(col, p.row));
      // Every label line ends in a comma because the "point" line always follows it.
      Line(out, 8, {"\"", titles[k], "\" : \"", cell, "\" ,"});
    }
    Line(out, 8, {"\"point\" : \"lat=", p.lat, ", lon=", p.lon, "\","});
    out += middle;
    // GeoJSON order is longitude then latitude, while the "point" property reads lat first.
    Line(out, 10, {p.lon, ", ", p.lat});
    out += tail;
    // The separating comma goes on its own line and is left off after the last feature.
    if (i + 1 < points.size()) Line(out, 0, {","});
    // Stepping once per feature lets a draining `TextOut` write the text out in parts.
    out.step();
    if (progress) progress->stepProgress();
  }
  Line(out, 2, {"]"});
  Line(out, 0, {"}"});
}

void WriteMultiPointGeoJson(TextOut& out, const std::vector<ValidPoint>& points,
                            const GeoJsonOptions& options) {
  // No points means no text at all.
  if (points.empty()) return;
  const std::string size = std::to_string(options.multiPointIconSize);
  // Integer halving: size 5 gives an anchor of [2,2].
  const std::string half = std::to_string(options.multiPointIconSize / 2);
  const std::string iconUrl = JsonStringContent(
      std::string(kMultiPointIconLocation) + kMultiPointIconFiles[ClampIndex(options.multiPointIconIndex)]);
  Line(out, 0, {"{"});
  Line(out, 2, {"\"type\": \"Feature\","});
  Line(out, 2, {"\"properties\": {"});
  Line(out, 4, {"\"name\": \"", JsonStringContent(options.multiPointTitle), "\","});
  Line(out, 4, {"\"geometryのtype\": \"MultiPoint\","});
  Line(out, 4, {"\"_markerType\": \"Icon\","});
  Line(out, 4, {"\"_iconUrl\": \"", iconUrl, "\","});
  Line(out, 4, {"\"_iconSize\": [", size, ",", size, "],"});
  Line(out, 4, {"\"_iconAnchor\": [", half, ",", half, "]"});
  Line(out, 3, {"},"});
  GeometryLines(out, "MultiPoint", points);
}

void WriteLineStringGeoJson(TextOut& out, const std::vector<ValidPoint>& points,
                            const GeoJsonOptions& options) {
  // A line needs at least two points, so one point gives no LineString text.
  if (points.size() < 2) return;
  Line(out, 0, {"{"});
  Line(out, 2, {"\"type\": \"Feature\","});
  Line(out, 2, {"\"properties\": {"});
  Line(out, 4, {"\"name\": \"", JsonStringContent(options.lineStringTitle), "\","});
  Line(out, 4, {"\"geometryのtype\": \"LineString\","});
  Line(out, 4, {"\"_color\": \"", HtmlColourText(options.lineColour), "\","});
  Line(out, 4, {"\"_opacity\": 0.5,"});
  Line(out, 4, {"\"_weight\": ", std::to_string(options.lineWidth)});
  Line(out, 2, {"},"});
  GeometryLines(out, "LineString", points);
}

std::string MakePointGeoJson(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                             const GeoJsonOptions& options, grid::CommandContext* progress) {
  TextOut out;
  // The reserved size is only an estimate, about 420 bytes per feature plus 40 per label. The text
  // can still grow past it.
  out.text().reserve(points.size() * (420 + 40 * options.labels.size()));
  WritePointGeoJson(out, grid, points, options, progress);
  return std::move(out.text());
}

std::string MakeMultiPointGeoJson(const std::vector<ValidPoint>& points, const GeoJsonOptions& options) {
  TextOut out;
  out.text().reserve(points.size() * 32 + 512);
  WriteMultiPointGeoJson(out, points, options);
  return std::move(out.text());
}

std::string MakeLineStringGeoJson(const std::vector<ValidPoint>& points, const GeoJsonOptions& options) {
  TextOut out;
  out.text().reserve(points.size() * 32 + 512);
  WriteLineStringGeoJson(out, points, options);
  return std::move(out.text());
}

GeoJsonTexts MakeGeoJsonTexts(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                              const GeoJsonOptions& options, grid::CommandContext* progress) {
  // Only the Point text reports progress; the other two are written without it.
  return {MakePointGeoJson(grid, points, options, progress), MakeMultiPointGeoJson(points, options),
          MakeLineStringGeoJson(points, options)};
}

}  // namespace velmora::maps
