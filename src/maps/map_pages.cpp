/*
 * Builds map pages from HTML templates. Templates are read whole, without a byte-order mark.
 * FillPlaceholders collects replacement texts, while WritePlaceholders streams into a TextOut
 * through writer callbacks and steps it after each place. GeoJSON texts pass through
 * ScriptSafeTexts, which escapes them and splits them into JSON script blocks, before FillMapPage
 * puts them in. WriteCompactMapPage instead lets WriteCompactData write the data while the page
 * streams out. Editor pages get the folder URL, the centre, a zoom clamped to 0–22 and a marker.
 */
#include "maps/map_pages.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/number_format.h"
#include "maps/compact_points.h"
#include "maps/json_text.h"

namespace velmora::maps {

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view replacement) {
  // The search resumes after the inserted text, so replacing "X" with "XX" in "aXb" gives "aXXb",
  // done once.
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + replacement.size()))
    text.replace(at, placeholder.size(), replacement);
}

std::string FileUrl(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
  // The absolute path with forward slashes; every other byte is percent-encoded in upper-case hex,
  // so a space becomes "%20", ':' becomes "%3A", and each byte of a UTF-8 name is encoded on its
  // own.
  for (unsigned char c : std::filesystem::absolute(path).generic_string()) {
    const bool plain = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') ||
                       c == '-' || c == '.' || c == '_' || c == '~' || c == '/';
    if (plain) {
      url += static_cast<char>(c);
    } else {
      url += '%';
      url += kHex[c >> 4];
      url += kHex[c & 0xF];
    }
  }
  return url;
}

std::optional<std::string> ReadTemplate(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::ostringstream text;
  text << in.rdbuf();
  if (in.bad()) return std::nullopt;
  std::string out = std::move(text).str();
  // The byte-order mark is removed so the template starts at its first character.
  if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
  return out;
}

std::string ValidZoomText(std::string_view zoom) {
  const std::optional<long long> value = ParseInteger(TrimBlanks(zoom));
  // Text that does not parse, or a value outside 0–22, gives "12": "23" and "-1" both do.
  if (!value || *value < 0 || *value > 22) return "12";
  return std::to_string(*value);
}

std::string FillEditorPage(std::string template_text, std::string_view lat, std::string_view lon,
                           std::string_view zoom, std::string_view folderUrl) {
  const std::string latLon = std::string(lat) + "," + std::string(lon);
  // The folder is put in at every place; FillPlaceholders below fills only the first of each.
  ReplaceAll(template_text, kHtmlFolderPlaceholder, folderUrl);
  const std::string zoomText = "zoom: " + ValidZoomText(zoom);
  // Replaces the first "L.control.scale" with the marker code followed by that same text, so the
  // scale call still follows.
  const std::string marker = "var marker = L.marker([" + latLon + "]).addTo(map);\nL.control.scale";
  return FillPlaceholders(
      template_text,
      {{kCentrePlaceholder, latLon}, {kZoomPlaceholder, zoomText}, {"L.control.scale", marker}});
}

std::string_view DisplayedPageTemplate(const GeoJsonTexts& texts) {
  return DisplayedPageTemplate(!texts.point.empty(), !texts.multiPoint.empty());
}

std::string_view DisplayedPageTemplate(bool hasPoint, bool hasMultiPoint) {
  // Only MultiPoint gives "MapOnGpxHtml.txt"; neither gives an empty view.
  if (hasPoint && hasMultiPoint) return "MapOnGpxExifHtml.txt";
  if (hasPoint) return "MapOnlyExifHtml.txt";
  if (hasMultiPoint) return "MapOnGpxHtml.txt";
  return {};
}

const PlotPage* FindPlotPage(int mapType) {
  // The first page with that map type wins; nullptr for an unknown type.
  for (const PlotPage& page : kPlotPages)
    if (page.mapType == mapType) return &page;
  return nullptr;
}

void WritePlaceholders(TextOut& out, std::string_view template_text,
                       const std::vector<PlaceholderWriter>& writers) {
  // Every place is found in the template itself, before anything is put in,
  // so a placeholder inside a replacement text is never taken for a place.
  struct Place {
    std::size_t at;
    const PlaceholderWriter* writer;
  };
  std::vector<Place> places;
  for (const PlaceholderWriter& w : writers) {
    // Only the first place of each placeholder is found; one the template lacks is skipped.
    const std::size_t at = template_text.find(w.placeholder);
    if (at != std::string_view::npos) places.push_back({at, &w});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
  std::size_t from = 0;
  for (const Place& p : places) {
    // A place that starts inside an earlier filled one is skipped.
    if (p.at < from) continue;  // overlapping placeholders: the first one wins
    out += template_text.substr(from, p.at - from);
    p.writer->write(out);
    out.step();
    from = p.at + p.writer->placeholder.size();
  }
  out += template_text.substr(from);
}

std::string FillPlaceholders(std::string_view template_text,
                             std::initializer_list<Replacement> replacements) {
  // Template plus every replacement: an upper bound, since the placeholders themselves are
  // dropped.
  std::size_t size = template_text.size();
  std::vector<PlaceholderWriter> writers;
  for (const Replacement& r : replacements) {
    size += r.text.size();
    writers.push_back({r.placeholder, [text = r.text](TextOut& out) { out += text; }});
  }
  TextOut out;
  out.text().reserve(size);
  WritePlaceholders(out, template_text, writers);
  return std::move(out.text());
}

namespace {

// A script-safe text cut into blocks: after every kPageBlockSize bytes (moved
// back to the start of a UTF-8 character) the data element is closed and a
// continuation element of `id` opened. The text holds no "<", so these are
// the only tags in it.
std::string InBlocks(std::string safe, std::string_view id) {
  // A text of 2.5 blocks comes out as three pieces joined by two seams.
  if (safe.size() <= kPageBlockSize) return safe;
  const std::string seam =
      "</script>\n<script type=\"application/json\" data-continues=\"" + std::string(id) + "\">";
  std::string out;
  // One seam per full block, plus one spare.
  out.reserve(safe.size() + (safe.size() / kPageBlockSize + 1) * seam.size());
  std::size_t from = 0;
  while (safe.size() - from > kPageBlockSize) {
    std::size_t cut = from + kPageBlockSize;
    while (cut > from && (static_cast<unsigned char>(safe[cut]) & 0xC0) == 0x80) --cut;
    out.append(safe, from, cut - from);
    out += seam;
    from = cut;
  }
  out.append(safe, from);
  return out;
}

}  // namespace

GeoJsonTexts ScriptSafeTexts(const GeoJsonTexts& texts) {
  // Each text is escaped, then split into blocks under the stem of its working file name.
  return {InBlocks(ScriptSafeJson(texts.point), "ExifP"), InBlocks(ScriptSafeJson(texts.multiPoint), "GpxP"),
          InBlocks(ScriptSafeJson(texts.lineString), "GpxL")};
}

std::string FillMapPage(std::string_view template_text, std::string_view title, const GeoJsonTexts& safeTexts,
                        std::string_view centre, const PageLibrary& library) {
  return FillPlaceholders(template_text, {{kTitlePlaceholder, title},
                                          {kStylePlaceholder, library.styles},
                                          {kScriptPlaceholder, library.scripts},
                                          {kCentrePlaceholder, centre},
                                          {kPointPlaceholder, safeTexts.point},
                                          {kMultiPointPlaceholder, safeTexts.multiPoint},
                                          {kLineStringPlaceholder, safeTexts.lineString}});
}

void WriteCompactMapPage(TextOut& out, std::string_view template_text, std::string_view title,
                         const CompactPoints& data, std::string_view centre, const PageLibrary& library) {
  // The first data element of the page (in the template's order) carries the
  // coordinates.
  bool coordinatesWritten = false;
  const auto element = [&](CompactLayer layer, bool present) {
    // `layer` and `present` are copied because `element` returns before the writers run; `data`
    // and the flag stay alive until WritePlaceholders returns.
    return [&, layer, present](TextOut& to) {
      // An absent layer writes nothing and leaves the coordinates to a later element.
      if (!present) return;
      WriteCompactData(to, layer, data.grid, data.points, data.options, !coordinatesWritten);
      coordinatesWritten = true;
    };
  };
  const bool any = !data.points.empty();
  const auto text = [](std::string_view t) { return [t](TextOut& to) { to += t; }; };
  WritePlaceholders(out, template_text,
                    {{kTitlePlaceholder, text(title)},
                     {kStylePlaceholder, text(library.styles)},
                     {kScriptPlaceholder, text(library.scripts)},
                     {kCentrePlaceholder, text(centre)},
                     {kPointPlaceholder, element(CompactLayer::Point, any)},
                     {kMultiPointPlaceholder, element(CompactLayer::MultiPoint, any)},
                     {kLineStringPlaceholder,
                      element(CompactLayer::LineString, data.withLine && data.points.size() >= 2)}});
}

}  // namespace velmora::maps
