#include "maps/map_pages.h"

#include <algorithm>
#include <fstream>
#include <sstream>
#include <vector>

#include "common/number_format.h"
#include "maps/json_text.h"

namespace velmora::maps {

void ReplaceAll(std::string& text, std::string_view placeholder, std::string_view replacement) {
  for (std::size_t at = text.find(placeholder); at != std::string::npos;
       at = text.find(placeholder, at + replacement.size()))
    text.replace(at, placeholder.size(), replacement);
}

std::string FileUrl(const std::filesystem::path& path) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string url = "file://";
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
  if (out.starts_with("\xEF\xBB\xBF")) out.erase(0, 3);
  return out;
}

std::string ValidZoomText(std::string_view zoom) {
  const std::optional<long long> value = ParseInteger(TrimBlanks(zoom));
  if (!value || *value < 0 || *value > 22) return "12";
  return std::to_string(*value);
}

std::string FillEditorPage(std::string template_text, std::string_view lat, std::string_view lon,
                           std::string_view zoom, std::string_view folderUrl) {
  const std::string latLon = std::string(lat) + "," + std::string(lon);
  ReplaceAll(template_text, kHtmlFolderPlaceholder, folderUrl);
  const std::string zoomText = "zoom: " + ValidZoomText(zoom);
  const std::string marker = "var marker = L.marker([" + latLon + "]).addTo(map);\nL.control.scale";
  return FillPlaceholders(
      template_text,
      {{kCentrePlaceholder, latLon}, {kZoomPlaceholder, zoomText}, {"L.control.scale", marker}});
}

std::string_view DisplayedPageTemplate(const GeoJsonTexts& texts) {
  if (!texts.point.empty() && !texts.multiPoint.empty()) return "MapOnGpxExifHtml.txt";
  if (!texts.point.empty()) return "MapOnlyExifHtml.txt";
  if (!texts.multiPoint.empty()) return "MapOnGpxHtml.txt";
  return {};
}

const PlotPage* FindPlotPage(int mapType) {
  for (const PlotPage& page : kPlotPages)
    if (page.mapType == mapType) return &page;
  return nullptr;
}

std::string FillPlaceholders(std::string_view template_text,
                             std::initializer_list<Replacement> replacements) {
  // Every place is found in the template itself, before anything is put in,
  // so a placeholder inside a replacement text is never taken for a place.
  struct Place {
    std::size_t at;
    const Replacement* replacement;
  };
  std::vector<Place> places;
  for (const Replacement& r : replacements) {
    const std::size_t at = template_text.find(r.placeholder);
    if (at != std::string_view::npos) places.push_back({at, &r});
  }
  std::sort(places.begin(), places.end(), [](const Place& a, const Place& b) { return a.at < b.at; });
  std::size_t size = template_text.size();
  for (const Place& p : places) size += p.replacement->text.size();
  std::string out;
  out.reserve(size);
  std::size_t from = 0;
  for (const Place& p : places) {
    if (p.at < from) continue;  // overlapping placeholders: the first one wins
    out.append(template_text.substr(from, p.at - from));
    out.append(p.replacement->text);
    from = p.at + p.replacement->placeholder.size();
  }
  out.append(template_text.substr(from));
  return out;
}

GeoJsonTexts ScriptSafeTexts(const GeoJsonTexts& texts) {
  return {ScriptSafeJson(texts.point), ScriptSafeJson(texts.multiPoint), ScriptSafeJson(texts.lineString)};
}

std::string FillMapPage(std::string template_text, std::string_view title, const GeoJsonTexts& safeTexts,
                        std::string_view centre, std::string_view folderUrl) {
  ReplaceAll(template_text, kHtmlFolderPlaceholder, folderUrl);
  return FillPlaceholders(template_text, {{kTitlePlaceholder, title},
                                          {kCentrePlaceholder, centre},
                                          {kPointPlaceholder, safeTexts.point},
                                          {kMultiPointPlaceholder, safeTexts.multiPoint},
                                          {kLineStringPlaceholder, safeTexts.lineString}});
}

}  // namespace velmora::maps
