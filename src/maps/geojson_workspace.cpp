/*
 * Turns the valid points into the files and map pages of a GeoJSON folder, and keeps the related
 * window and style settings in the ini file. `MakeGeoJsonOutputs` builds the texts and pages in
 * memory. `WriteGeoJsonFolder` streams them straight into the working files. Both plan the pages
 * from templates, need the page library, and switch to the compact page form above
 * `kCompactPageThreshold` points. In all write paths an empty text removes its file instead of
 * writing it. `RestoreWorkingTexts` reads the files back only when the displayed page's file time
 * equals the time stored in the settings.
 */
#include "maps/geojson_workspace.h"

#include <chrono>
#include <ctime>

#include "maps/compact_points.h"
#include "maps/map_pages.h"
#include "maps/working_file.h"

namespace velmora::maps {

namespace fs = std::filesystem;

std::string TemplateFolder::folderUrl() const { return FileUrl(folder); }

namespace {

std::optional<std::string> LoadTemplate(const TemplateFolder& templates, std::string_view name,
                                        std::vector<std::string>* missing) {
  // When a template cannot be read, its path under the HTML folder is added to `missing` (if
  // given), so the caller can name every absent template.
  std::optional<std::string> text = ReadTemplate(templates.folder / std::string(name));
  if (!text && missing) missing->push_back(std::string(kHtmlFolderName) + "/" + std::string(name));
  return text;
}

std::string TimeStampOf(std::time_t t) {
  std::tm local{};
  // Converts to local time with the POSIX `localtime_r`, so the stamp matches the clock the user
  // sees.
  localtime_r(&t, &local);
  char text[32];
  // For example, "2024/01/05 09:03:07": 19 characters, well within the buffer.
  std::strftime(text, sizeof text, "%Y/%m/%d %H:%M:%S", &local);
  return text;
}

int InRange(int value, int low, int high, int fallback) {
  // Both bounds are inclusive, and the fallback takes the place of any value outside them. For
  // example, (70, 2, 60, 20) gives 20.
  return value < low || value > high ? fallback : value;
}

std::optional<WindowBounds> ReadBounds(const IniFile& ini, std::string_view section) {
  // Width and Height must both be present and positive; a missing Top or Left reads as 0.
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
  // With no bounds nothing is written, so old keys stay unless the section was erased first.
  if (!b) return;
  ini.writeInt(section, "Top", b->top);
  ini.writeInt(section, "Left", b->left);
  ini.writeInt(section, "Height", b->height);
  ini.writeInt(section, "Width", b->width);
}

}  // namespace

std::string MakeDisplayedPage(const GeoJsonTexts& texts, std::string_view centre,
                              const TemplateFolder& templates) {
  // The template is chosen from the texts. An empty name, a missing template or a missing library
  // all give an empty page.
  const std::string_view name = DisplayedPageTemplate(texts);
  if (name.empty()) return {};
  const std::optional<std::string> text = LoadTemplate(templates, name, nullptr);
  const std::optional<PageLibrary> library = ReadPageLibrary(templates.folder);
  if (!text || !library) return {};
  return FillMapPage(*text, kDisplayedPageTitle, ScriptSafeTexts(texts), centre, *library);
}

namespace {

// The pages "作成" makes, by file name and template: the displayed page,
// then (with `withPlotPages`) those of map types 1 and 4.
struct PagePlan {
  // The name of the file the page is written to. A plan for the displayed page is recognised by
  // this name.
  std::string fileName;
  std::string_view title;
  std::string templateText;
};
// The order is the displayed page first, then map types 1 and 4. A template that cannot be read
// drops only its own page.
std::vector<PagePlan> PlanPages(bool hasPoints, bool withPlotPages, const TemplateFolder& templates,
                                std::vector<std::string>* missing) {
  std::vector<PagePlan> plans;
  const std::string_view displayed = DisplayedPageTemplate(hasPoints, hasPoints);
  if (!displayed.empty())
    if (std::optional<std::string> text = LoadTemplate(templates, displayed, missing))
      plans.push_back({std::string(kDisplayedPageFileName), kDisplayedPageTitle, std::move(*text)});
  if (!withPlotPages) return plans;
  for (int mapType : {1, 4}) {
    // The page for both map types 1 and 4 is used without a check, so `FindPlotPage` must know
    // both types.
    const PlotPage* page = FindPlotPage(mapType);
    const std::string_view name = hasPoints ? page->templateWithPoints : page->templateWithout;
    if (std::optional<std::string> text = LoadTemplate(templates, name, missing))
      plans.push_back({std::string(page->workingFile), kPlotPageTitle, std::move(*text)});
  }
  return plans;
}

std::string Centre(const std::vector<ValidPoint>& points) {
  // "lat,lon" of the first valid point, for example "35.1,139.2"; empty with no points.
  return points.empty() ? std::string() : points.front().lat + "," + points.front().lon;
}

}  // namespace

GeoJsonOutputs MakeGeoJsonOutputs(const grid::Grid& grid, const std::vector<ValidPoint>& points,
                                  const GeoJsonOptions& options, const TemplateFolder& templates,
                                  grid::CommandContext* progress) {
  GeoJsonOutputs out;
  // The texts are always made, even for a compact page, because the GeoJSON files beside the page
  // stay the full texts.
  out.texts = MakeGeoJsonTexts(grid, points, options, progress);
  out.centre = Centre(points);
  std::vector<PagePlan> plans = PlanPages(!points.empty(), true, templates, &out.missingTemplates);
  const std::optional<PageLibrary> library =
      plans.empty() ? std::nullopt : ReadPageLibrary(templates.folder, &out.missingTemplates);
  // Without the library, no page is made and the result holds only the texts, the centre and the
  // missing templates.
  if (!library) return out;
  const bool compact = points.size() > kCompactPageThreshold;
  // In the compact form the pages are built from the grid and the points, so the script-safe
  // copies are not made.
  const GeoJsonTexts safe = compact ? GeoJsonTexts{} : ScriptSafeTexts(out.texts);
  for (PagePlan& plan : plans) {
    std::string page;
    if (compact) {
      TextOut text;
      WriteCompactMapPage(text, plan.templateText, plan.title, {grid, points, options}, out.centre, *library);
      page = std::move(text.text());
    } else {
      page = FillMapPage(plan.templateText, plan.title, safe, out.centre, *library);
    }
    // The page is sorted by file name: the displayed page goes to its own field, every other page
    // to `plotPages`.
    if (plan.fileName == kDisplayedPageFileName)
      out.displayedPage = std::move(page);
    else
      out.plotPages.push_back({plan.fileName, std::move(page)});
  }
  return out;
}

bool WriteWorkingText(const fs::path& file, std::string_view text) {
  if (text.empty()) {
    std::error_code ec;
    // Removing a file that does not exist sets no error, so an empty text succeeds whether or not
    // the file was there.
    fs::remove(file, ec);
    return !ec;
  }
  return WriteWorkingFile(file,
                          [text](TextOut& out) {
                            // The text is written in slices of `kDrainBlock` bytes, with a step
                            // after each, so the output can be drained in bounded parts.
                            for (std::size_t from = 0; from < text.size(); from += TextOut::kDrainBlock) {
                              out += text.substr(from, TextOut::kDrainBlock);
                              out.step();
                            }
                          })
      .empty();
}

std::string ReadWorkingText(const fs::path& file) {
  std::optional<std::string> bytes = TextFileAccess::Disk().read(file);
  if (!bytes) return {};
  std::string_view in = *bytes;
  // Drops a leading UTF-8 byte order mark, so the text compares equal to one made in memory.
  if (in.starts_with("\xEF\xBB\xBF")) in.remove_prefix(3);
  std::string out;
  out.reserve(in.size());
  for (std::size_t i = 0; i < in.size(); ++i)
    if (!(in[i] == '\r' && i + 1 < in.size() && in[i + 1] == '\n')) out += in[i];
  return out;
}

namespace {

// Writes `text` under `name` in `folder` (an empty text removes the file);
// the reason goes to `failures` when that failed.
void WriteNamed(const fs::path& folder, std::string_view name, const std::function<void(TextOut&)>& write,
                bool empty, std::vector<WriteFailure>& failures) {
  const fs::path file = folder / std::string(name);
  if (empty) {
    std::error_code ec;
    fs::remove(file, ec);
    // A failed removal is recorded with the file's full path and the system message.
    if (ec) failures.push_back({std::string(name), "cannot remove " + file.string() + ": " + ec.message()});
    return;
  }
  // An empty reason from `WriteWorkingFile` means the write succeeded.
  if (std::string reason = WriteWorkingFile(file, write); !reason.empty())
    failures.push_back({std::string(name), std::move(reason)});
}

void WriteText(const fs::path& folder, std::string_view name, std::string_view text,
               std::vector<WriteFailure>& failures) {
  WriteNamed(
      folder, name,
      [text](TextOut& out) {
        for (std::size_t from = 0; from < text.size(); from += TextOut::kDrainBlock) {
          out += text.substr(from, TextOut::kDrainBlock);
          out.step();
        }
      },
      text.empty(), failures);
}

}  // namespace

std::vector<WriteFailure> WriteGeoJsonOutputs(const fs::path& folder, const GeoJsonOutputs& outputs,
                                              bool withPlotPages) {
  std::vector<WriteFailure> failed;
  // An empty text removes its file, so files left from an earlier table with more points do not
  // linger.
  WriteText(folder, kPointFileName, outputs.texts.point, failed);
  WriteText(folder, kMultiPointFileName, outputs.texts.multiPoint, failed);
  WriteText(folder, kLineStringFileName, outputs.texts.lineString, failed);
  WriteText(folder, kDisplayedPageFileName, outputs.displayedPage, failed);
  // Without the plot-page flag, existing plot-page files are left as they are.
  if (withPlotPages)
    for (const GeoJsonOutputs::Page& page : outputs.plotPages)
      WriteText(folder, page.fileName, page.text, failed);
  return failed;
}

GeoJsonFolderResult WriteGeoJsonFolder(const fs::path& folder, const grid::Grid& grid,
                                       const std::vector<ValidPoint>& points, const GeoJsonOptions& options,
                                       const TemplateFolder& templates, bool withPlotPages) {
  GeoJsonFolderResult result;
  // With no points the Point and MultiPoint files are removed, and with fewer than two points the
  // LineString file is removed too.
  const bool none = points.empty();
  WriteNamed(
      folder, kPointFileName, [&](TextOut& out) { WritePointGeoJson(out, grid, points, options); }, none,
      result.failures);
  WriteNamed(
      folder, kMultiPointFileName, [&](TextOut& out) { WriteMultiPointGeoJson(out, points, options); }, none,
      result.failures);
  WriteNamed(
      folder, kLineStringFileName, [&](TextOut& out) { WriteLineStringGeoJson(out, points, options); },
      points.size() < 2, result.failures);
  std::vector<PagePlan> plans = PlanPages(!none, withPlotPages, templates, &result.missingTemplates);
  const std::optional<PageLibrary> library =
      plans.empty() ? std::nullopt : ReadPageLibrary(templates.folder, &result.missingTemplates);
  // With no points, the old displayed page is removed before the library check. If a plan for it
  // exists and the library loads, the loop below writes it again.
  if (none) WriteNamed(folder, kDisplayedPageFileName, {}, true, result.failures);
  if (!library) return result;
  const std::string centre = Centre(points);
  // A small table's pages hold its GeoJSON texts, made once for all pages.
  const bool compact = points.size() > kCompactPageThreshold;
  // In the compact form the GeoJSON texts are never held in memory as a whole.
  const GeoJsonTexts safe =
      compact ? GeoJsonTexts{} : ScriptSafeTexts(MakeGeoJsonTexts(grid, points, options));
  for (const PagePlan& plan : plans) {
    WriteNamed(
        folder, plan.fileName,
        [&](TextOut& out) {
          if (compact)
            WriteCompactMapPage(out, plan.templateText, plan.title, {grid, points, options}, centre,
                                *library);
          else
            out += FillMapPage(plan.templateText, plan.title, safe, centre, *library);
        },
        false, result.failures);
  }
  return result;
}

std::string FileTimeStamp(const fs::path& file) {
  std::error_code ec;
  // Any error reading the file time, including a missing file, gives an empty stamp.
  const fs::file_time_type written = fs::last_write_time(file, ec);
  if (ec) return {};
  const auto system = std::chrono::file_clock::to_sys(written);
  return TimeStampOf(std::chrono::system_clock::to_time_t(system));
}

std::string NowTimeStamp() { return TimeStampOf(std::time(nullptr)); }

std::optional<RestoredTexts> RestoreWorkingTexts(const fs::path& userFolder, std::string_view storedStamp) {
  const fs::path page = userFolder / std::string(kDisplayedPageFileName);
  const std::string stamp = FileTimeStamp(page);
  // An empty stamp never matches, so a missing page always means nothing is restored. The match is
  // only to the second, because the stamp has no finer part.
  if (stamp.empty() || stamp != storedStamp) return std::nullopt;
  RestoredTexts restored;
  // A missing file reads as an empty text, so a restored set can lack some texts.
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
  // Each number outside its range falls back to its first-run default. The ranges match those in
  // `GeoJsonOptions`.
  g.pointIconIndex = InRange(ini.readInt(s, "PointIconIndex", 0), 0, kIconCount - 1, 0);
  g.pointIconSize = InRange(ini.readInt(s, "PointIconSize", 20), 2, 60, 20);
  g.multiPointIconIndex = InRange(ini.readInt(s, "MultiPointIconIndex", 3), 0, kIconCount - 1, 3);
  g.multiPointIconSize = InRange(ini.readInt(s, "MultiPointIconSize", 5), 1, 20, 5);
  g.lineStringSize = InRange(ini.readInt(s, "LineStringSize", 5), 2, 40, 5);
  const std::string colour = ini.readString(s, "LineStringColor", "$00FF0000");
  const std::optional<ColourValue> parsed = ColourFromText(colour);
  // A colour is kept only if it parses and its top byte is 0. It is then rewritten as "$" and
  // eight upper-case digits, so "$01FF0000" falls back to "$00FF0000".
  g.lineStringColor = parsed && (*parsed >> 24) == 0 ? DelphiColourText(*parsed) : "$00FF0000";
  // With no stored time, the stamp given by the caller is used.
  g.pageStamp = ini.readString(s, "MapOnGpxExif.htm作成時刻", nowStamp);
  return g;
}

void WriteGeoJsonSettings(IniFile& ini, const GeoJsonSettings& g) {
  const std::string_view s = kGeoJsonSection;
  // The section is erased first, so keys such as the bounds disappear when the settings no longer
  // have them.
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
  // The stored zoom passes through `ValidZoomText`, starting from "12" when the key is absent.
  m.zoom = ValidZoomText(ini.readString(kMapFormSection, "Zoom", "12"));
  return m;
}

void WriteMapFormSettings(IniFile& ini, const MapFormSettings& m) {
  // This section is not erased, so bounds stored earlier stay when `m.bounds` is empty.
  WriteBounds(ini, kMapFormSection, m.bounds);
  ini.writeString(kMapFormSection, "Zoom", ValidZoomText(m.zoom));
}

}  // namespace velmora::maps
