// The three GeoJSON texts: their lines for a known table, parsed back with a
// JSON parser; anchors, colours, label columns and hostile cell texts.

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "maps/compact_points.h"
#include "maps/geojson_texts.h"
#include "maps/json_text.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"

namespace velmora::maps {
namespace {

using nlohmann::json;
using testsupport::FillDocument;

// A filled document together with the points taken from it.
struct Table {
  grid::TableDocument doc;
  std::vector<ValidPoint> points;
};

Table MakeTable(const std::vector<std::vector<std::string>>& rows) {
  Table t;
  FillDocument(t.doc, rows);
  // Columns 1 and 2 are read as latitude and longitude. Rows whose coordinates do not parse, such
  // as "bad", are dropped from points.
  t.points = CollectValidPoints(t.doc, 1, 2, {});
  return t;
}

// The Point text steps its progress once per feature, over the valid points.
TEST(GeoJsonTexts, PointTextStepsItsProgressPerFeature) {
  // Four data rows with one bad row leave 3 points. The expected maximum and step count follow
  // those points, not the rows.
  const Table t = MakeTable({{"lat", "lon"}, {"35.5", "139.25"}, {"bad", "1"}, {"36", "140"}, {"37", "141"}});
  testsupport::ScriptedContext progress;
  const GeoJsonTexts texts = MakeGeoJsonTexts(t.doc.grid(), t.points, {}, &progress);
  EXPECT_FALSE(texts.point.empty());
  EXPECT_EQ(progress.progressStarts, 1);
  EXPECT_EQ(progress.progressMaximum, 3);
  EXPECT_EQ(progress.progressSteps, 3);
}

TEST(GeoJsonTexts, PointTextLineByLine) {
  // The bad row is dropped, so the two features come from the first and third data rows.
  const Table t =
      MakeTable({{"lat", "lon", "名称"}, {"35.5", "139.25", "駅"}, {"bad", "1", "x"}, {"36", "140", "山"}});
  ASSERT_EQ(t.points.size(), 2u);
  GeoJsonOptions options;
  options.labels = {{"名称", 3}};
  const std::string text = MakePointGeoJson(t.doc.grid(), t.points, options);
  // The exact opening text of the output, indentation included. Label properties come first, then
  // the point text. Coordinates are written longitude first, then latitude.
  const std::string firstFeature =
      "{\n"
      "   \"type\": \"FeatureCollection\",\n"
      "   \"features\": [\n"
      "   {\n"
      "   \"type\": \"Feature\",\n"
      "   \"properties\": {\n"
      "        \"名称\" : \"駅\" ,\n"
      "        \"point\" : \"lat=35.5, lon=139.25\",\n"
      "        \"_markerType\": \"Icon\",\n"
      "        \"_iconUrl\": \"https://maps.google.com/mapfiles/ms/icons/red-dot.png\",\n"
      "        \"_iconSize\": [\n"
      "          20,\n"
      "          20\n"
      "        ],\n"
      "        \"_iconAnchor\": [\n"
      "          10,\n"
      "          20\n"
      "        ]\n"
      "      },\n"
      "      \"geometry\" : {\n"
      "        \"type\": \"Point\",\n"
      "        \"coordinates\": [\n"
      "          139.25, 35.5\n"
      "        ]\n"
      "    }\n"
      " }\n"
      ",\n";
  EXPECT_EQ(text.substr(0, firstFeature.size()), firstFeature);
  // The last feature has no trailing comma before the array closes.
  EXPECT_TRUE(text.ends_with("    }\n }\n  ]\n}\n")) << text.substr(text.size() - 40);
  const json parsed = json::parse(text);
  ASSERT_EQ(parsed["features"].size(), 2u);
  EXPECT_EQ(parsed["features"][1]["properties"]["名称"], "山");
  // json numbers compare by value, so 140 and 36 written as integers match.
  EXPECT_EQ(parsed["features"][1]["geometry"]["coordinates"], json::parse("[140, 36]"));
}

TEST(GeoJsonTexts, AnchorsOfDotsAndPushpins) {
  const struct {
    int icon, size, anchorX;
  } cases[] = {{0, 20, 10}, {4, 20, 6}, {6, 2, 0}, {3, 60, 30}, {7, 59, 19}};
  const Table t = MakeTable({{"lat", "lon"}, {"35", "139"}});
  for (const auto& c : cases) {
    GeoJsonOptions options;
    options.pointIconIndex = c.icon;
    options.pointIconSize = c.size;
    const json parsed = json::parse(MakePointGeoJson(t.doc.grid(), t.points, options));
    const json& props = parsed["features"][0]["properties"];
    EXPECT_EQ(props["_iconAnchor"], json::array({c.anchorX, c.size})) << c.icon;
    EXPECT_EQ(props["_iconSize"], json::array({c.size, c.size}));
    // The URL is the shared location followed by the file name at the icon's index.
    EXPECT_EQ(props["_iconUrl"], std::string(kPointIconLocation) + kPointIconFiles[c.icon]);
  }
}

TEST(GeoJsonTexts, NoLabelColumnStartsWithThePointLine) {
  const Table t = MakeTable({{"lat", "lon"}, {"35", "139"}});
  const std::string text = MakePointGeoJson(t.doc.grid(), t.points, {});
  // With no label columns, the properties start with the point line.
  EXPECT_NE(text.find("   \"properties\": {\n        \"point\" : \"lat=35, lon=139\",\n"), std::string::npos);
}

TEST(GeoJsonTexts, HostileTitlesAndCellsStayData) {
  const std::string hostile = "</script><script>alert(1)</script>";
  const Table t = MakeTable({{"lat", "lon", "a\"b\\c"},
                             {"35", "139", hostile},
                             {"36", "140", std::string("tab\tnl\ncr\r\x01 \xE2\x80\xA8 bad\xFF")}});
  GeoJsonOptions options;
  // A label with an empty title is passed as well, and the title with a quote and a backslash must
  // become a valid key.
  options.labels = {{"a\"b\\c", 3}, {"", 3}};
  options.multiPointTitle = "quote\" title";
  options.lineStringTitle = "back\\slash";
  const GeoJsonTexts texts = MakeGeoJsonTexts(t.doc.grid(), t.points, options);
  const json point = json::parse(texts.point);
  EXPECT_EQ(point["features"][0]["properties"]["a\"b\\c"], hostile);
  EXPECT_EQ(point["features"][1]["properties"]["a\"b\\c"],
            std::string("tab\tnl\ncr\r\x01 \xE2\x80\xA8 bad\xEF\xBF\xBD"));
  EXPECT_EQ(json::parse(texts.multiPoint)["properties"]["name"], "quote\" title");
  EXPECT_EQ(json::parse(texts.lineString)["properties"]["name"], "back\\slash");
  // In a page the JSON cannot close its script, and means the same.
  const std::string safe = ScriptSafeJson(texts.point);
  EXPECT_EQ(safe.find("</script>"), std::string::npos);
  EXPECT_EQ(safe.find('<'), std::string::npos);
  EXPECT_EQ(safe.find("\xE2\x80\xA8"), std::string::npos);
  EXPECT_EQ(json::parse(safe), point);
}

TEST(GeoJsonTexts, MultiPointIsAValidFeature) {
  const Table t = MakeTable({{"lat", "lon"}, {"35.5", "139.25"}, {"36", "140"}});
  const std::string text = MakeMultiPointGeoJson(t.points, {});
  // Exact output with the default title and icon. A comma separates the pairs, but none follows
  // the last one.
  EXPECT_EQ(text,
            "{\n"
            "  \"type\": \"Feature\",\n"
            "  \"properties\": {\n"
            "    \"name\": \"CSVファイルから作成した MultiPoint\",\n"
            "    \"geometryのtype\": \"MultiPoint\",\n"
            "    \"_markerType\": \"Icon\",\n"
            "    \"_iconUrl\": \"https://maps.gsi.go.jp/portal/sys/v4/symbols/081.png\",\n"
            "    \"_iconSize\": [5,5],\n"
            "    \"_iconAnchor\": [2,2]\n"
            "   },\n"
            "  \"geometry\": {\n"
            "  \"type\": \"MultiPoint\",\n"
            "  \"coordinates\": [\n"
            "    [139.25,35.5],\n"
            "    [140,36]\n"
            "\t\t]\n"
            "  }\n"
            "}\n");
  const json parsed = json::parse(text);
  EXPECT_EQ(parsed["type"], "Feature");
  EXPECT_EQ(parsed["geometry"]["type"], "MultiPoint");
}

TEST(GeoJsonTexts, LineStringColourWidthAndTooFewPoints) {
  const Table two = MakeTable({{"lat", "lon"}, {"35.5", "139.25"}, {"36", "140"}});
  GeoJsonOptions options;
  options.lineWidth = 7;
  const json line = json::parse(MakeLineStringGeoJson(two.points, options));
  // The stored default colour reads as $00FF0000, and its low byte comes out first in the HTML
  // form, so it is blue.
  EXPECT_EQ(line["properties"]["_color"], "#0000FF");  // the default "$00FF0000"
  EXPECT_EQ(line["properties"]["_weight"], 7);
  EXPECT_EQ(line["properties"]["_opacity"], 0.5);
  EXPECT_EQ(line["geometry"]["coordinates"], json::parse("[[139.25,35.5],[140,36]]"));

  // With one valid point, LineString is empty because it needs two points, while MultiPoint is
  // still written for that one point.
  const Table one = MakeTable({{"lat", "lon"}, {"35.5", "139.25"}, {"x", "y"}});
  EXPECT_TRUE(MakeLineStringGeoJson(one.points, options).empty());
  EXPECT_FALSE(MakeMultiPointGeoJson(one.points, options).empty());
  const Table none = MakeTable({{"lat", "lon"}, {"x", "y"}});
  // With no valid points, all three texts are empty.
  const GeoJsonTexts empty = MakeGeoJsonTexts(none.doc.grid(), none.points, options);
  EXPECT_TRUE(empty.point.empty());
  EXPECT_TRUE(empty.multiPoint.empty());
  EXPECT_TRUE(empty.lineString.empty());
}

TEST(GeoJsonTexts, ColourTexts) {
  const struct {
    ColourValue value;
    const char* html;
    const char* delphi;
  } cases[] = {{0x00FF0000, "#0000FF", "$00FF0000"},
               {0x000000FF, "#FF0000", "$000000FF"},
               {0x00123456, "#563412", "$00123456"}};
  for (const auto& c : cases) {
    EXPECT_EQ(HtmlColourText(c.value), c.html);
    EXPECT_EQ(DelphiColourText(c.value), c.delphi);
  }
}

TEST(GeoJsonTexts, EveryNotationOfTheTableGivesJsonNumbers) {
  // Sexagesimal, packed and tiny values all reach the texts as decimal
  // degrees that JSON reads.
  const Table t = MakeTable({{"lat", "lon"},
                             {"N 35ﾟ42'36.0659\"", "E 139ﾟ48'38.6406\""},
                             {"354236.0659", "1394838.6406"},
                             {"0.000001", "-0.0000001"},
                             {"-90", "180"}});
  // All four notations parse, so no row is dropped.
  ASSERT_EQ(t.points.size(), 4u);
  const json line = json::parse(MakeLineStringGeoJson(t.points, {}));
  for (const json& pair : line["geometry"]["coordinates"]) {
    ASSERT_TRUE(pair[0].is_number() && pair[1].is_number()) << pair.dump();
  }
  // 35°42'36.0659" is 35 + 42/60 + 36.0659/3600, which is 35.7100183.
  EXPECT_NEAR(line["geometry"]["coordinates"][0][1].get<double>(), 35.7100183, 1e-7);
  // A value this small must still be written as a JSON number, as the loop above checks.
  EXPECT_NEAR(line["geometry"]["coordinates"][2][0].get<double>(), -0.0000001, 1e-12);
}

TEST(GeoJsonTexts, EveryChosenLabelKeepsItsOwnProperty) {
  // Same titles, the program's own property names and titles that look like
  // script internals: each label column keeps its value under its own name.
  const Table t = MakeTable({{"lat", "lon", "名称", "名称", "point", "_iconUrl", "__proto__", "_memo"},
                             {"35", "139", "c", "d", "e", "f", "g", "h"}});
  GeoJsonOptions options;
  // The titles are read from row 1 of the grid for columns 3 to 8.
  for (int col = 3; col <= 8; ++col) options.labels.push_back({t.doc.grid().cellText(col, 1), col});
  options.labels.push_back({"名称", 3});  // the same column chosen twice
  // The first 名称 keeps its title. The repeated title, and titles that clash with the program's own
  // point and _iconUrl properties, gain the column letter: D, E, F. __proto__ and _memo keep their
  // titles. Column 3 chosen a second time becomes "名称 (C)".
  const std::vector<std::string> expected = {"名称",      "名称 (D)", "point (E)", "_iconUrl (F)",
                                             "__proto__", "_memo",    "名称 (C)"};
  EXPECT_EQ(LabelKeys(options.labels), expected);
  const json properties =
      json::parse(MakePointGeoJson(t.doc.grid(), t.points, options))["features"][0]["properties"];
  const std::vector<std::string> values = {"c", "d", "e", "f", "g", "h", "c"};
  for (std::size_t k = 0; k < expected.size(); ++k)
    EXPECT_EQ(properties[expected[k]], values[k]) << expected[k];
  // The program's own properties keep their values beside the renamed labels.
  EXPECT_EQ(properties["point"], "lat=35, lon=139");
  EXPECT_EQ(properties["_iconUrl"], "https://maps.google.com/mapfiles/ms/icons/red-dot.png");
}

TEST(GeoJsonTexts, ScriptSafeTextsEscapeEveryCharacterThatCouldEndTheScript) {
  const struct {
    const char* name;
    std::string in;
    std::string out;
  } cases[] = {
      {"less than", "\"a<b\"", "\"a\\u003cb\""},
      {"greater than", "\"a>b\"", "\"a\\u003eb\""},
      {"ampersand", "\"a&b\"", "\"a\\u0026b\""},
      {"line separator", "\"a\xE2\x80\xA8\"", "\"a\\u2028\""},
      {"paragraph separator", "\"a\xE2\x80\xA9\"", "\"a\\u2029\""},
      {"other E2 character stays", "\"\xE2\x80\xA6\"", "\"\xE2\x80\xA6\""},
      {"blanks between tokens go", "{ \"a\" :\r\n [1, 2] }", "{\"a\":[1,2]}"},
      {"blanks in strings stay", "\"a b\"", "\"a b\""},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ScriptSafeJson(c.in), c.out) << c.name;
    std::string content;
    AppendScriptSafeStringContent(content, c.in.substr(1, c.in.size() - 2));
    // The string-content check runs only for inputs that are one quoted string without blanks. The
    // two cases about blanks are left out.
    if (c.in.front() == '"' && c.in.find(' ') == std::string::npos) {
      EXPECT_EQ("\"" + content + "\"", c.out) << c.name;
    }
  }
}

TEST(GeoJsonTexts, JsonNumbersAreRecognised) {
  const struct {
    const char* text;
    bool number;
  } cases[] = {{"35", true},  {"-0.5", true}, {"1e-05", true}, {"1E+5", true}, {"0", true},
               {"", false},   {"-", false},   {".5", false},   {"5.", false},  {"05", false},
               {"+5", false}, {"1e", false},  {"nan", false},  {"1 ", false}};
  // No leading plus, no leading zero, no bare dot on either side, digits required after the
  // exponent, and no trailing blank.
  for (const auto& c : cases) EXPECT_EQ(IsJsonNumber(c.text), c.number) << c.text;
}

TEST(GeoJsonTexts, CompactFormCarriesCoordinatesLabelsAndStyles) {
  const Table t = MakeTable({{"lat", "lon", "名称", "名称"},
                             {"35.5", "139.25", "</script>&\xE2\x80\xA9", "x"},
                             {"N 35ﾟ30'", "E 139ﾟ15'", "二", "y"}});
  GeoJsonOptions options;
  options.labels = {{"名称", 3}, {"名称", 4}};
  options.pointIconIndex = 5;
  options.pointIconSize = 30;
  TextOut first, second, line;
  // Only this call passes true, and only its output is expected to carry the coordinates. The
  // MultiPoint output below has none.
  WriteCompactData(first, CompactLayer::Point, t.doc.grid(), t.points, options, true);
  WriteCompactData(second, CompactLayer::MultiPoint, t.doc.grid(), t.points, options, false);
  WriteCompactData(line, CompactLayer::LineString, t.doc.grid(), t.points, options, false);
  for (const std::string* text : {&first.text(), &second.text(), &line.text()}) {
    // None of the three outputs may hold a raw <, >, & or line break.
    EXPECT_EQ(text->find_first_of("<>&\n"), std::string::npos) << *text;
    EXPECT_EQ(text->find("\xE2\x80\xA9"), std::string::npos);
  }
  const json point = json::parse(first.text());
  EXPECT_EQ(point["type"], "VelmoraCompact");
  EXPECT_EQ(point["layer"], "Point");
  EXPECT_EQ(point["count"], 2);
  // Coordinates form one flat array of longitude, latitude pairs, two numbers per point.
  EXPECT_EQ(point["coordinates"], json::parse("[139.25,35.5,139.25,35.5]"));
  EXPECT_EQ(point["labels"][0]["key"], "名称");
  EXPECT_EQ(point["labels"][0]["texts"], json::parse("[\"</script>&\\u2029\",\"二\"]"));
  EXPECT_EQ(point["labels"][1]["key"], "名称 (D)");
  EXPECT_EQ(point["properties"]["_iconUrl"], "https://maps.google.com/mapfiles/ms/icons/blue-pushpin.png");
  // Icon 5 at size 30 expects the anchor [30/3, 30], which is [10,30].
  EXPECT_EQ(point["properties"]["_iconAnchor"], json::parse("[10,30]"));
  const json multi = json::parse(second.text());
  EXPECT_FALSE(multi.contains("coordinates"));
  // The MultiPoint style keeps its 5-pixel icon anchor of [2,2], whatever the point icon options
  // say.
  EXPECT_EQ(multi["properties"]["_iconAnchor"], json::parse("[2,2]"));
  EXPECT_EQ(json::parse(line.text())["properties"]["_color"], "#0000FF");
}

}  // namespace
}  // namespace velmora::maps
