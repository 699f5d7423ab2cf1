// Map pages from the shipped templates, the working files of the GeoJSON
// window with their restore across runs, the window settings, and the
// command-line maplinks and geojson.

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <thread>

#include "maps/geojson_workspace.h"
#include "maps/json_text.h"
#include "maps/map_pages.h"
#include "support/cli_run_fixture.h"
#include "support/fill_document.h"

namespace velmora::maps {
namespace {

namespace fs = std::filesystem;
using testsupport::FillDocument;

// The shipped templates are read from the Html folder under the program folder that the build
// passes in.
const fs::path kTemplates = fs::path(VELMORA_PROGRAM_DIR) / "Html";

// Binary mode keeps BOM and CR bytes, so the file tests see the exact bytes written.
std::string Read(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The text between <script type="application/json" id="ID"> and </script>.
std::string DataBlock(const std::string& page, const std::string& id) {
  const std::string open = "<script type=\"application/json\" id=\"" + id + "\">";
  const std::size_t from = page.find(open);
  // "(missing)" is no JSON, so a page without the block fails the parse comparisons instead of
  // matching by chance.
  if (from == std::string::npos) return "(missing)";
  const std::size_t start = from + open.size();
  return page.substr(start, page.find("</script>", start) - start);
}

// A single pass over the template: A's replacement contains B's placeholder, yet only the original
// B is replaced, giving "[x*--B--*][y]".
TEST(MapPages, FillPlaceholdersIgnoresPlaceholdersInsideReplacements) {
  const std::string page =
      FillPlaceholders("[*--A--*][*--B--*]", {{"*--A--*", "x*--B--*"}, {"*--B--*", "y"}});
  EXPECT_EQ(page, "[x*--B--*][y]");
  EXPECT_EQ(FillPlaceholders("no places", {{"*--A--*", "x"}}), "no places");
}

TEST(MapPages, LargeTextsAreCutIntoBlocksAtCharacterBoundaries) {
  std::string big = "[";
  // 20000 entries mixing multi-byte characters and angle brackets make a text several blocks long.
  for (int i = 0; i < 20000; ++i) big += "\"地点<" + std::to_string(i) + ">\",";
  big += "0]";
  const GeoJsonTexts safe = ScriptSafeTexts({big, "", ""});
  // Each cut closes one script element and opens a continuation element marked as going on with
  // the ExifP data.
  const std::string seam = "</script>\n<script type=\"application/json\" data-continues=\"ExifP\">";
  std::string joined;
  std::size_t blocks = 0;
  // Splits the text at every seam and checks each block's size and first byte.
  for (std::size_t from = 0;; ++blocks) {
    const std::size_t at = safe.point.find(seam, from);
    const std::string block =
        safe.point.substr(from, at == std::string::npos ? std::string::npos : at - from);
    EXPECT_LE(block.size(), kPageBlockSize);
    // A UTF-8 continuation byte has the form 10xxxxxx, so masking with 0xC0 gives 0x80 only for a
    // byte inside a character.
    EXPECT_NE(static_cast<unsigned char>(block.front()) & 0xC0, 0x80u);  // no block starts inside a character
    joined += block;
    if (at == std::string::npos) break;
    from = at + seam.size();
  }
  EXPECT_GT(blocks, 3u);
  // Joined again, the blocks equal the whole text made script-safe in one piece, and they parse to
  // the same JSON as the original.
  EXPECT_EQ(joined, ScriptSafeJson(big));
  EXPECT_EQ(nlohmann::json::parse(joined), nlohmann::json::parse(big));
}

// Only whole numbers from 0 to 22, with blanks trimmed, are kept. 23, empty text, trailing text, a
// sign or an exponent all give "12".
TEST(MapPages, ZoomTextsAreWholeNumbersOrTheDefault) {
  const struct {
    const char* in;
    const char* out;
  } cases[] = {{"15", "15"}, {" 3 ", "3"},           {"0", "0"},   {"22", "22"}, {"23", "12"},
               {"", "12"},   {"12); alert(1", "12"}, {"-1", "12"}, {"1e1", "12"}};
  for (const auto& c : cases) EXPECT_EQ(ValidZoomText(c.in), c.out) << c.in;
}

TEST(MapPages, EditorPageHasCentreZoomAndMarker) {
  const std::optional<std::string> tpl = ReadTemplate(kTemplates / "MapGetClickLatLonHtml.txt");
  ASSERT_TRUE(tpl);
  // The folder URL becomes the prefix of the script sources, and the centre and zoom go into the
  // map options and the marker.
  const std::string page = FillEditorPage(*tpl, "35.5", "139.25", "14", "file:///opt/v/Html");
  EXPECT_NE(page.find("center: [35.5,139.25], zoom: 14}"), std::string::npos);
  EXPECT_NE(page.find("var marker = L.marker([35.5,139.25]).addTo(map);\nL.control.scale"),
            std::string::npos);
  EXPECT_NE(page.find("src=\"file:///opt/v/Html/leaflet/leaflet.min.js\""), std::string::npos);
  // No "*--" remains, so every placeholder in the template was filled.
  EXPECT_EQ(page.find("*--"), std::string::npos);
}

TEST(MapPages, FileUrlsEncodeBlanksAndJapanese) {
  // The blank becomes %20, and each of the six UTF-8 bytes of the two Japanese characters becomes
  // a %XX pair.
  EXPECT_EQ(FileUrl("/a b/地図"), "file:///a%20b/%E5%9C%B0%E5%9B%B3");
}

// The point text and the multi-point text choose the template; in these cases the line text never
// changes the choice, and a line text alone gives no page.
TEST(MapPages, DisplayedTemplateFollowsTheTexts) {
  EXPECT_EQ(DisplayedPageTemplate({"p", "m", ""}), "MapOnGpxExifHtml.txt");
  EXPECT_EQ(DisplayedPageTemplate({"p", "", "l"}), "MapOnlyExifHtml.txt");
  EXPECT_EQ(DisplayedPageTemplate({"", "m", "l"}), "MapOnGpxHtml.txt");
  EXPECT_EQ(DisplayedPageTemplate({"", "", "l"}), "");
}

class GeoJsonFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // The pid and the test name keep each test's folder apart, and the folder is emptied before
    // and after each test.
    dir = fs::temp_directory_path() / ("velmora-maps-" + std::to_string(::getpid()) + "-" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }
  // Builds the outputs from columns 1 and 2 of the given rows, using the shipped template folder.
  GeoJsonOutputs make(const std::vector<std::vector<std::string>>& rows, GeoJsonOptions options = {}) {
    FillDocument(doc, rows);
    return MakeGeoJsonOutputs(doc.grid(), CollectValidPoints(doc, 1, 2, {}), options, {kTemplates});
  }
  fs::path dir;
  grid::TableDocument doc;
};

TEST_F(GeoJsonFiles, PagesCarryTheTextsAsSafeData) {
  // The text holds a closing script tag, a script element and a three-byte sequence, so the page
  // can be checked to carry it only as data.
  const std::string hostile = "</script><script>alert(1)</script>\xE2\x80\xA8";
  GeoJsonOptions options;
  // Column 3 is used as the label, so the text above and a placeholder-shaped text end up in the
  // features.
  options.labels = {{"名称", 3}};
  const GeoJsonOutputs out = make(
      {{"lat", "lon", "名称"}, {"35.5", "139.25", hostile}, {"36", "140", "*--GpxPGeoJson--*"}}, options);
  EXPECT_TRUE(out.missingTemplates.empty());
  // The centre is the first valid point.
  EXPECT_EQ(out.centre, "35.5,139.25");
  const std::string& page = out.displayedPage;
  EXPECT_NE(page.find("<title>CSVデータから作成したGeoJson</title>"), std::string::npos);
  EXPECT_NE(page.find("VelmoraMap.show('map', [35.5,139.25], ['ExifP', 'GpxP', 'GpxL']);"),
            std::string::npos);
  // The raw script element from the cell never appears in the page.
  EXPECT_EQ(page.find("<script>alert(1)"), std::string::npos);
  // Each data block parses to the same JSON as its text, so the escaping keeps the values.
  for (const auto& [id, text] : {std::pair{"ExifP", out.texts.point}, std::pair{"GpxP", out.texts.multiPoint},
                                 std::pair{"GpxL", out.texts.lineString}})
    EXPECT_EQ(nlohmann::json::parse(DataBlock(page, id)), nlohmann::json::parse(text)) << id;
  ASSERT_EQ(out.plotPages.size(), 2u);
  EXPECT_EQ(out.plotPages[0].fileName, "MapOnGpxLine.Html");
  EXPECT_NE(out.plotPages[0].text.find("<title>位置のプロット</title>"), std::string::npos);
  EXPECT_EQ(out.plotPages[1].fileName, "MapOnGpxLineExif.Html");
  EXPECT_NE(DataBlock(out.plotPages[1].text, "ExifP"), "(missing)");
}

TEST_F(GeoJsonFiles, OnlyThePointTextUsesTheExifOnlyPage) {
  const GeoJsonTexts texts{"{}", "", ""};
  // A point text alone gives the page that lists only ExifP, and a line text alone gives no page.
  const std::string page = MakeDisplayedPage(texts, "35,139", {kTemplates});
  EXPECT_NE(page.find("['ExifP']"), std::string::npos);
  EXPECT_TRUE(MakeDisplayedPage({"", "", "{}"}, "35,139", {kTemplates}).empty());
}

TEST_F(GeoJsonFiles, MissingTemplatesAreNamed) {
  FillDocument(doc, {{"lat", "lon"}, {"35", "139"}});
  const GeoJsonOutputs out =
      MakeGeoJsonOutputs(doc.grid(), CollectValidPoints(doc, 1, 2, {}), {}, {dir / "no-such-folder"});
  EXPECT_FALSE(out.texts.point.empty());
  EXPECT_TRUE(out.displayedPage.empty());
  EXPECT_EQ(out.missingTemplates.size(), 3u);
}

TEST_F(GeoJsonFiles, WorkingFilesHaveABomAndCrLfAndEmptyTextsRemoveTheirFile) {
  const GeoJsonOutputs two = make({{"lat", "lon"}, {"35", "139"}, {"36", "140"}});
  // An empty result means no file failed to be written.
  EXPECT_TRUE(WriteGeoJsonOutputs(dir, two, true).empty());
  const std::string line = Read(dir / "GpxL.GeoJson");
  // Working files start with a UTF-8 BOM and use CRLF line ends, with no doubled CR.
  EXPECT_TRUE(line.starts_with("\xEF\xBB\xBF{\r\n  \"type\": \"Feature\",\r\n"));
  EXPECT_EQ(line.find("\r\r"), std::string::npos);
  // ReadWorkingText gives back exactly the in-memory text, so the BOM and CR bytes are taken off
  // on reading.
  EXPECT_EQ(ReadWorkingText(dir / "GpxL.GeoJson"), two.texts.lineString);
  EXPECT_TRUE(fs::exists(dir / "MapOnGpxLineExif.Html"));
  // A table with one valid row leaves no LineString of the table before.
  const GeoJsonOutputs one = make({{"lat", "lon"}, {"35", "139"}, {"x", "y"}});
  EXPECT_TRUE(WriteGeoJsonOutputs(dir, one, false).empty());
  EXPECT_FALSE(fs::exists(dir / "GpxL.GeoJson"));
  EXPECT_TRUE(fs::exists(dir / "GpxP.GeoJson"));
}

TEST_F(GeoJsonFiles, TextsComeBackWhenThePageWasNotTouched) {
  const GeoJsonOutputs out = make({{"lat", "lon"}, {"35", "139"}, {"36", "140"}});
  ASSERT_TRUE(WriteGeoJsonOutputs(dir, out, false).empty());
  const std::string stamp = FileTimeStamp(dir / "MapOnGpxExif.html");
  // The stamp is 19 characters, the same shape as the stamp passed below.
  ASSERT_EQ(stamp.size(), 19u);
  // Restoring needs the page file's time to match the stamp. A different stamp, or a removed page,
  // gives nothing.
  const std::optional<RestoredTexts> restored = RestoreWorkingTexts(dir, stamp);
  ASSERT_TRUE(restored);
  EXPECT_EQ(restored->texts.point, out.texts.point);
  EXPECT_EQ(restored->texts.lineString, out.texts.lineString);
  EXPECT_EQ(restored->page, out.displayedPage);
  EXPECT_FALSE(RestoreWorkingTexts(dir, "2001/01/01 00:00:00"));
  fs::remove(dir / "MapOnGpxExif.html");
  EXPECT_FALSE(RestoreWorkingTexts(dir, stamp));
}

TEST(GeoJsonSettingsFile, DefaultsRangesAndRoundTrip) {
  IniFile ini;
  // An empty ini gives the defaults, and the second argument becomes pageStamp.
  GeoJsonSettings read = ReadGeoJsonSettings(ini, "2026/12/13 10:00:00");
  EXPECT_FALSE(read.bounds);
  EXPECT_EQ(read.multiPointIconIndex, 3);
  EXPECT_EQ(read.lineStringColor, "$00FF0000");
  EXPECT_EQ(read.pageStamp, "2026/12/13 10:00:00");
  ini.setValue("GeoJson", "PointIconSize", "99");
  ini.setValue("GeoJson", "LineStringColor", "clRed");
  ini.setValue("GeoJson", "Obsolete", "1");
  read = ReadGeoJsonSettings(ini, "");
  // Size 99 is not kept, and 20 is read instead; the colour name clRed is read as "$000000FF".
  EXPECT_EQ(read.pointIconSize, 20);
  EXPECT_EQ(read.lineStringColor, "$000000FF");
  read.bounds = WindowBounds{10, 20, 640, 480};
  read.defaultFolder = "/home/u/地図";
  WriteGeoJsonSettings(ini, read);
  // Writing drops the unknown key.
  EXPECT_FALSE(ini.hasKey("GeoJson", "Obsolete"));
  // A round trip through the ini text keeps the bounds, a folder with Japanese text and the
  // colour.
  const GeoJsonSettings again = ReadGeoJsonSettings(IniFile::Parse(ini.toText()), "");
  EXPECT_EQ(again.bounds->width, 640);
  EXPECT_EQ(again.defaultFolder, "/home/u/地図");
  EXPECT_EQ(again.lineStringColor, "$000000FF");
}

TEST(MapFormSettingsFile, ZoomIsAlwaysAZoom) {
  IniFile ini;
  // A missing or empty Zoom reads as "12", and a written "17" reads back unchanged.
  EXPECT_EQ(ReadMapFormSettings(ini).zoom, "12");
  ini.setValue("MapForm", "Zoom", "");
  EXPECT_EQ(ReadMapFormSettings(ini).zoom, "12");
  WriteMapFormSettings(ini, {WindowBounds{1, 2, 300, 200}, "17"});
  EXPECT_EQ(ReadMapFormSettings(ini).zoom, "17");
  EXPECT_EQ(ReadMapFormSettings(ini).bounds->height, 200);
}

class MapCommandLine : public testsupport::CliRunTest {};

// Row numbers count the title as row 1, so --row 2 is the first data row, and it prints nine
// links, one per line.
TEST_F(MapCommandLine, MapLinksOfARow) {
  const std::string file = write("t.csv", "緯度,経度\r\n35.681236,139.767125\r\n34.7024854,135.4959506\r\n");
  const Run r = cli({"maplinks", file, "--row", "2"});
  ASSERT_EQ(r.code, 0) << r.err;
  std::vector<std::string> lines;
  for (std::size_t from = 0; from < r.out.size();) {
    const std::size_t nl = r.out.find('\n', from);
    lines.push_back(r.out.substr(from, nl - from));
    from = nl + 1;
  }
  ASSERT_EQ(lines.size(), 9u);
  // Here the link uses zoom 15, the default, since no zoom is set on the command line.
  EXPECT_EQ(lines[1], "https://www.google.co.jp/maps?q=35.681236,139.767125&ll=35.681236,139.767125&z=15");
  EXPECT_EQ(lines[7], "https://www.its-mo.com/map/top_z/128440787_503173292_12//#top");
  // The title row and a row past the end give code 1, and a missing --row gives code 2.
  EXPECT_EQ(cli({"maplinks", file, "--row", "1"}).code, 1);  // the title row
  EXPECT_EQ(cli({"maplinks", file, "--row", "4"}).code, 1);
  EXPECT_EQ(cli({"maplinks", file}).code, 2);
}

TEST_F(MapCommandLine, GeoJsonWritesTheWindowsFiles) {
  const std::string file = write("t.csv", "名称,緯度,経度\r\n\"</script>\",35.5,139.25\r\n山,36,140\r\n");
  const fs::path out = fs::path(file).parent_path() / "out";
  fs::create_directories(out);
  const Run r =
      cli({"geojson", file, "-o", out.string(), "--labels", "A", "--icon", "4", "--icon-size", "30",
           "--line-width", "9", "--line-color", "$000000FF", "--program-folder", VELMORA_PROGRAM_DIR});
  ASSERT_EQ(r.code, 0) << r.err;
  EXPECT_EQ(r.out, "points: 2\n");
  const nlohmann::json point = nlohmann::json::parse(ReadWorkingText(out / "ExifP.GeoJson"));
  EXPECT_EQ(point["features"][0]["properties"]["名称"], "</script>");
  // The anchor's second value equals the icon size of 30.
  EXPECT_EQ(point["features"][0]["properties"]["_iconAnchor"], nlohmann::json::parse("[10, 30]"));
  const nlohmann::json line = nlohmann::json::parse(ReadWorkingText(out / "GpxL.GeoJson"));
  // "$000000FF" becomes "#FF0000": the colour's three bytes are written in reverse order.
  EXPECT_EQ(line["properties"]["_color"], "#FF0000");
  EXPECT_EQ(line["properties"]["_weight"], 9);
  EXPECT_TRUE(fs::exists(out / "GpxP.GeoJson"));
  EXPECT_TRUE(Read(out / "MapOnGpxExif.html").starts_with("\xEF\xBB\xBF<!DOCTYPE html>"));
  // Icon index 8 is rejected with code 2.
  EXPECT_EQ(cli({"geojson", file, "-o", out.string(), "--icon", "8"}).code, 2);
  // A missing folder is made, as mkdir -p makes it.
  EXPECT_EQ(
      cli({"geojson", file, "-o", (out / "missing").string(), "--program-folder", VELMORA_PROGRAM_DIR}).code,
      0);
  EXPECT_TRUE(fs::exists(out / "missing" / "ExifP.GeoJson"));
}

}  // namespace
}  // namespace velmora::maps
