#include "maps/geojson_workspace.h"

#include <chrono>
#include <ctime>

#include "maps/map_pages.h"

namespace velmora::maps {

namespace fs = std::filesystem;

std::string TemplateFolder::folderUrl() const { return FileUrl(folder); }

namespace {

std::optional<std::string> LoadTemplate(const TemplateFolder& templates, std::string_view name,
                                        std::vector<std::string>* missing) {
  std::optional<std::string> text = ReadTemplate(templates.folder / std::string(name));
  if (!text && missing) missing->push_back(std::string(kHtmlFolderName) + "/" + std::string(name));
  return text;
}

std::string TimeStampOf(std::time_t t) {
  std::tm local{};
  localtime_r(&t, &local);
  char text[32];
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

int InRange(int value, int low, int high, int fallback) {
  return value < low || value > high ? fallback : value;
}

std::optional<WindowBounds> ReadBounds(const IniFile& ini, std::string_view section) {
  if (!ini.hasKey(section, "Width") || !ini.hasKey(section, "Height")) return std::nullopt;
  WindowBounds b;
  b.top = ini.readInt(section, "Top", 0);
  b.left = ini.readInt(section, "Left", 0);
  b.height = ini.readInt(section, "Height", 0);
  b.width = ini.readInt(section, "Width", 0);
  if (b.width <= 0 || b.height <= 0) return std::nullopt;
  return b;
}

void WriteBounds(IniFile& ini, std::string_view section, const std::optional<WindowBounds>& b) {
  if (!b) return;
  ini.writeInt(section, "Top", b->top);
  ini.writeInt(section, "Left", b->left);
  ini.writeInt(section, "Height", b->height);
  ini.writeInt(section, "Width", b->width);
}

}  // namespace

std::string MakeDisplayedPage(const GeoJsonTexts& texts, std::string_view centre,
                              const TemplateFolder& templates) {
  const std::string_view name = DisplayedPageTemplate(texts);
  if (name.empty()) return {};
  const std::optional<std::string> text = LoadTemplate(templates, name, nullptr);
  if (!text) return {};
  return FillMapPage(*text, kDisplayedPageTitle, ScriptSafeTexts(texts), centre, templates.folderUrl());
}

GeoJsonOutputs MakeGeoJsonOutputs(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                                  const GeoJsonOptions& options, const TemplateFolder& templates,
                                  grid::CommandContext* progress) {
  GeoJsonOutputs out;
  out.texts = MakeGeoJsonTexts(grid, points, options, progress);
  if (!points.empty()) out.centre = points.front().lat + "," + points.front().lon;
  const GeoJsonTexts safe = ScriptSafeTexts(out.texts);
  const std::string_view displayed = DisplayedPageTemplate(out.texts);
  if (!displayed.empty()) {
    if (std::optional<std::string> text = LoadTemplate(templates, displayed, &out.missingTemplates))
      out.displayedPage = FillMapPage(*text, kDisplayedPageTitle, safe, out.centre, templates.folderUrl());
  }
  for (int mapType : {1, 4}) {
    const PlotPage* page = FindPlotPage(mapType);
    const std::string_view name = out.texts.point.empty() ? page->templateWithout : page->templateWithPoints;
    if (std::optional<std::string> text = LoadTemplate(templates, name, &out.missingTemplates))
      out.plotPages.push_back({std::string(page->workingFile),
                               FillMapPage(*text, kPlotPageTitle, safe, out.centre, templates.folderUrl())});
  }
  return out;
}

bool WriteWorkingText(const fs::path& file, std::string_view text) {
  if (text.empty()) {
    std::error_code ec;
    fs::remove(file, ec);
    return !ec;
  }
  std::string bytes = "\xEF\xBB\xBF";
  bytes.reserve(text.size() + text.size() / 16 + 3);
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) bytes += '\r';
    bytes += text[i];
  }
  return TextFileAccess::Disk().write(file, bytes);
}

std::string ReadWorkingText(const fs::path& file) {
  std::optional<std::string> bytes = TextFileAccess::Disk().read(file);
  if (!bytes) return {};
  std::string_view in = *bytes;
  if (in.starts_with("\xEF\xBB\xBF")) in.remove_prefix(3);
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i)
    if (!(in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')) out += in[i];
  return out;
}

std::vector<std::string> WriteGeoJsonOutputs(const fs::path& folder, const GeoJsonOutputs& outputs,
                                             bool withPlotPages) {
  std::vector<std::string> failed;
  const auto write = [&](std::string_view name, std::string_view text) {
    if (!WriteWorkingText(folder / std::string(name), text)) failed.emplace_back(name);
  };
  write(kPointFileName, outputs.texts.point);
  write(kMultiPointFileName, outputs.texts.multiPoint);
  write(kLineStringFileName, outputs.texts.lineString);
  write(kDisplayedPageFileName, outputs.displayedPage);
  if (withPlotPages)
    for (const GeoJsonOutputs::Page& page : outputs.plotPages) write(page.fileName, page.text);
  return failed;
}

std::string FileTimeStamp(const fs::path& file) {
  std::error_code ec;
  const fs::file_time_type written = fs::last_write_time(file, ec);
  if (ec) return {};
  const auto system = std::chrono::file_clock::to_sys(written);
  return TimeStampOf(std::chrono::system_clock::to_time_t(system));
}

std::string NowTimeStamp() { return TimeStampOf(std::time(nullptr)); }

std::optional<RestoredTexts> RestoreWorkingTexts(const fs::path& userFolder, std::string_view storedStamp) {
  const fs::path page = userFolder / std::string(kDisplayedPageFileName);
  const std::string stamp = FileTimeStamp(page);
  if (stamp.empty() || stamp != storedStamp) return std::nullopt;
  RestoredTexts restored;
  restored.texts.point = ReadWorkingText(userFolder / std::string(kPointFileName));
  restored.texts.multiPoint = ReadWorkingText(userFolder / std::string(kMultiPointFileName));
  restored.texts.lineString = ReadWorkingText(userFolder / std::string(kLineStringFileName));
  restored.page = ReadWorkingText(page);
  return restored;
}

GeoJsonSettings ReadGeoJsonSettings(const IniFile& ini, std::string_view nowStamp) {
  const std::string_view s = kGeoJsonSection;
  GeoJsonSettings g;
  g.bounds = ReadBounds(ini, s);
  g.defaultFolder = ini.readString(s, "Defaultfolder", "");
  g.pointIconIndex = InRange(ini.readInt(s, "PointIconIndex", 0), 0, kIconCount - 1, 0);
  g.pointIconSize = InRange(ini.readInt(s, "PointIconSize", 20), 2, 60, 20);
  g.multiPointIconIndex = InRange(ini.readInt(s, "MultiPointIconIndex", 3), 0, kIconCount - 1, 3);
  g.multiPointIconSize = InRange(ini.readInt(s, "MultiPointIconSize", 5), 1, 20, 5);
  g.lineStringSize = InRange(ini.readInt(s, "LineStringSize", 5), 2, 40, 5);
  const std::string colour = ini.readString(s, "LineStringColor", "$00FF0000");
  const std::optional<ColourValue> parsed = ColourFromText(colour);
  g.lineStringColor = parsed && (*parsed >> 24) == 0 ? DelphiColourText(*parsed) : "$00FF0000";
  g.pageStamp = ini.readString(s, "MapOnGpxExif.htm作成時刻", nowStamp);
  return g;
}

void WriteGeoJsonSettings(IniFile& ini, const GeoJsonSettings& g) {
  const std::string_view s = kGeoJsonSection;
  ini.eraseSection(s);
  WriteBounds(ini, s, g.bounds);
  ini.writeString(s, "Defaultfolder", g.defaultFolder);
  ini.writeInt(s, "PointIconIndex", g.pointIconIndex);
  ini.writeInt(s, "PointIconSize", g.pointIconSize);
  ini.writeInt(s, "MultiPointIconIndex", g.multiPointIconIndex);
  ini.writeInt(s, "MultiPointIconSize", g.multiPointIconSize);
  ini.writeInt(s, "LineStringSize", g.lineStringSize);
  ini.writeString(s, "LineStringColor", g.lineStringColor);
  ini.writeString(s, "MapOnGpxExif.htm作成時刻", g.pageStamp);
}

MapFormSettings ReadMapFormSettings(const IniFile& ini) {
  MapFormSettings m;
  m.bounds = ReadBounds(ini, kMapFormSection);
  m.zoom = ValidZoomText(ini.readString(kMapFormSection, "Zoom", "12"));
  return m;
}

void WriteMapFormSettings(IniFile& ini, const MapFormSettings& m) {
  WriteBounds(ini, kMapFormSection, m.bounds);
  ini.writeString(kMapFormSection, "Zoom", ValidZoomText(m.zoom));
}

}  // namespace velmora::maps
