/*
 * Builds the compact page data: one JSON object per data element that holds the layer name, the
 * point count, the layer's style properties and, as flat arrays, the Point label texts and the
 * longitude/latitude pairs. `WriteCompactData` writes the object's head and properties straight
 * into the `TextOut` text. It then writes each label array and the coordinate array through a
 * `BlockWriter`. After each record, `BlockWriter` counts the bytes added, inserts a script seam
 * once a block reaches `kPageBlockSize` and steps the output. The properties match the GeoJSON
 * texts: the icon URL, icon size, anchor, colour and width are worked out the same way.
 */
#include "maps/compact_points.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "maps/json_text.h"
#include "maps/map_pages.h"

namespace velmora::maps {

namespace {

// A coordinate text as a JSON number: the checked text itself, which is
// one in every notation the checks write; anything else through its value.
void AppendNumber(std::string& out, const std::string& text) {
  // A text that passes the check is copied byte for byte, so the page shows exactly the digits
  // `CheckLatLon` wrote.
  if (IsJsonNumber(text)) {
    out += text;
    return;
  }
  char number[32];
  // Otherwise the value `strtod` reads is written back with 17 significant digits. A text it reads
  // as infinity or NaN becomes 0, and one with no number in it also gives 0, so the array always
  // stays valid JSON.
  const double value = std::strtod(text.c_str(), nullptr);
  std::snprintf(number, sizeof number, "%.17g", std::isfinite(value) ? value : 0.0);
  out += number;
}

// Quotes a text and escapes its content so that it can sit inside a script element.
void AppendString(std::string& out, std::string_view text) {
  out += '"';
  AppendScriptSafeStringContent(out, text);
  out += '"';
}

// The same style properties as a Point feature of the GeoJSON text, on one line. An icon index
// outside 0…kIconCount-1 falls back to the first icon.
void PointProperties(std::string& out, const GeoJsonOptions& options) {
  const int size = options.pointIconSize;
  out += "{\"_markerType\":\"Icon\",\"_iconUrl\":";
  AppendString(out, std::string(kPointIconLocation) +
                        kPointIconFiles[options.pointIconIndex >= 0 && options.pointIconIndex < kIconCount
                                            ? options.pointIconIndex
                                            : 0]);
  // The anchor's y is the full size, so the icon's bottom edge sits on the point. With size 20 a
  // pushpin icon gets [6,20] and a dot icon gets [10,20].
  out += ",\"_iconSize\":[" + std::to_string(size) + "," + std::to_string(size) + "],\"_iconAnchor\":[" +
         std::to_string(PointIconAnchorX(options.pointIconIndex, size)) + "," + std::to_string(size) + "]}";
}

void MultiPointProperties(std::string& out, const GeoJsonOptions& options) {
  const int size = options.multiPointIconSize;
  const int index = options.multiPointIconIndex >= 0 && options.multiPointIconIndex < kIconCount
                        ? options.multiPointIconIndex
                        : 0;
  out += "{\"name\":";
  AppendString(out, options.multiPointTitle);
  out += ",\"_markerType\":\"Icon\",\"_iconUrl\":";
  AppendString(out, std::string(kMultiPointIconLocation) + kMultiPointIconFiles[index]);
  out += ",\"_iconSize\":[" + std::to_string(size) + "," + std::to_string(size) + "],\"_iconAnchor\":[" +
         std::to_string(size / 2) + "," + std::to_string(size / 2) + "]}";
}

void LineProperties(std::string& out, const GeoJsonOptions& options) {
  out += "{\"name\":";
  AppendString(out, options.lineStringTitle);
  // The colour comes from the 0x00BBGGRR value, so the default blue 0x00FF0000 is written as
  // "#0000FF". The opacity is always 0.5.
  out += ",\"_color\":\"" + HtmlColourText(options.lineColour) +
         "\",\"_opacity\":0.5,\"_weight\":" + std::to_string(options.lineWidth) + "}";
}

}  // namespace

namespace {

// Appends records to a data element's text and, about every
// `kPageBlockSize` bytes, closes the element and opens the next block of it
// (as `ScriptSafeTexts` cuts the GeoJSON texts): a browser reads many small
// elements far faster than one large one.
class BlockWriter {
 public:
  // The seam closes the current script element and opens one that names `id` as the element it
  // continues. `mark_` starts at the text's current length, so bytes written before the writer was
  // made are not counted in the first block.
  BlockWriter(TextOut& out, std::string_view id)
      : out_(out),
        seam_("</script>\n<script type=\"application/json\" data-continues=\"" + std::string(id) + "\">"),
        mark_(out.text().size()) {}
  std::string& text() { return out_.text(); }
  /// After each record: a seam when the block is full, then the text handed on.
  void recordDone() {
    // Counts only the bytes added since the last mark, which holds the text's length after the
    // previous step.
    since_ += out_.text().size() - mark_;
    if (since_ >= kPageBlockSize) {
      // Because a seam can fall between any two records, even in the middle of an array, one
      // block's text is not whole JSON on its own.
      out_ += seam_;
      since_ = 0;
    }
    out_.step();
    // The mark is taken after `step()` because the step may hand the text on and shorten it. A
    // mark taken before the step could then be larger than the text.
    mark_ = out_.text().size();
  }

 private:
  TextOut& out_;
  std::string seam_;
  std::size_t mark_;
  std::size_t since_ = 0;
};

}  // namespace

void WriteCompactData(TextOut& out, CompactLayer layer, const grid::Grid& grid,
                      const std::vector<ValidPoint>& points, const GeoJsonOptions& options,
                      bool withCoordinates) {
  // Both arrays are indexed by the `CompactLayer` value, so their order must follow the
  // enumerators Point, MultiPoint, LineString.
  static constexpr const char* kNames[] = {"Point", "MultiPoint", "LineString"};
  static constexpr const char* kElements[] = {"ExifP", "GpxP", "GpxL"};
  BlockWriter blocks(out, kElements[static_cast<int>(layer)]);
  std::string& text = out.text();
  text += "{\"type\":\"VelmoraCompact\",\"layer\":\"";
  text += kNames[static_cast<int>(layer)];
  // "count" is the number of valid points. Each label array and the coordinate array is indexed by
  // the same point order.
  text += "\",\"count\":" + std::to_string(points.size()) + ",\"properties\":";
  switch (layer) {
    case CompactLayer::Point:
      PointProperties(text, options);
      break;
    case CompactLayer::MultiPoint:
      MultiPointProperties(text, options);
      break;
    case CompactLayer::LineString:
      LineProperties(text, options);
      break;
  }
  // Only the Point layer carries labels. The other layers draw the same points without popups
  // texts.
  if (layer == CompactLayer::Point) {
    text += ",\"labels\":[";
    // The keys are made exactly as for the GeoJSON text, so a duplicate title gets the same column
    // suffix in both forms.
    const std::vector<std::string> keys = LabelKeys(options.labels);
    for (std::size_t k = 0; k < options.labels.size(); ++k) {
      if (k > 0) text += ',';
      text += "{\"key\":";
      AppendString(text, keys[k]);
      text += ",\"texts\":[";
      const int col = options.labels[k].col;
      // Column 0 and columns past the grid give an empty text for every point. This keeps each
      // label array as long as "count".
      const bool inGrid = col > 0 && col < grid.colCount();
      for (std::size_t i = 0; i < points.size(); ++i) {
        if (i > 0) text += ',';
        // Each label text counts as one record, so a block can be cut after any point's text.
        AppendString(text, inGrid ? std::string_view(grid.cell(col, points[i].row)) : std::string_view());
        blocks.recordDone();
      }
      text += "]}";
    }
    text += ']';
  }
  if (withCoordinates) {
    text += ",\"coordinates\":[";
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (i > 0) text += ',';
      // Coordinates are flattened: pair i sits at indices 2i (longitude) and 2i+1 (latitude).
      AppendNumber(text, points[i].lon);
      text += ',';
      AppendNumber(text, points[i].lat);
      blocks.recordDone();
    }
    text += ']';
  }
  text += '}';
}

}  // namespace velmora::maps
