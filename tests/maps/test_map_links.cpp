// The map point chosen from each shape of selection, the nine web-map links
// of a known point (the いつもNAVI link in Tokyo-Datum milliseconds of arc),
// the documentation links and the Google route.

#include <gtest/gtest.h>

#include "maps/map_point.h"
#include "maps/route_map.h"
#include "maps/web_map_links.h"
#include "support/fill_document.h"

namespace velmora::maps {
namespace {

using testsupport::FillDocument;

// Title row, then two points; column C is a text column.
grid::TableDocument SampleTable() {
  // Row 3 has non-numeric texts in D and E, and row 4 has an unreadable latitude, so both rows
  // test the fallbacks.
  grid::TableDocument doc;
  FillDocument(doc, {{"緯度", "経度", "名称", "lat2", "lon2"},
                     {"35.681236", "139.767125", "東京駅", "35.6585805", "139.7454329"},
                     {"34.7024854", "135.4959506", "大阪駅", "x", "y"},
                     {"bad", "139.1", "", "", ""}});
  doc.setLatLon(1, 2);
  return doc;
}

// A GridSelection is given as left column, top row, right column, bottom row; {1, 2, 2, 3} spans
// two rows.
TEST(MapPoint, EverySelectionShape) {
  const grid::TableDocument doc = SampleTable();
  const DisplayFormatSettings settings;
  struct Case {
    const char* name;
    GridSelection selection;
    // widen is true when the choice asks to grow the one-cell selection over the pair it used.
    const char* lat;  // empty: no point
    const char* lon;
    int latCol, lonCol, row;
    bool widen;
  } cases[] = {
      {"two adjacent cells", {4, 2, 5, 2}, "35.6585805", "139.7454329", 4, 5, 2, false},
      {"one cell, pair to its right", {4, 2, 4, 2}, "35.6585805", "139.7454329", 4, 5, 2, true},
      {"one cell of a text column falls back to the designations",
       {3, 3, 3, 3},
       "34.7024854",
       "135.4959506",
       1,
       2,
       3,
       false},
      {"invalid pair of two cells falls back", {4, 3, 5, 3}, "34.7024854", "135.4959506", 1, 2, 3, false},
      {"three columns use the designations", {1, 2, 3, 2}, "35.681236", "139.767125", 1, 2, 2, false},
      // Its two end cells (A and E) would make a valid pair of their own.
      {"five columns use the designations, not their end cells",
       {1, 2, 5, 2},
       "35.681236",
       "139.767125",
       1,
       2,
       2,
       false},
      {"two rows give no point", {1, 2, 2, 3}, "", "", -1, -1, -1, false},
      {"a row without a valid pair", {1, 4, 1, 4}, "", "", 1, 2, 4, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The choice is read from the selection first, and falls back to the designated columns of the
    // selection's row.
    const MapPointChoice choice = ChooseMapPoint(doc, c.selection, settings);
    EXPECT_EQ(choice.point.lat, c.lat);
    EXPECT_EQ(choice.point.lon, c.lon);
    EXPECT_EQ(choice.point.valid(), std::string(c.lat) != "");
    // Columns and row are only compared for a valid point, so the numbers given for the no-point
    // cases are never checked.
    if (choice.point.valid()) {
      EXPECT_EQ(choice.point.latCol, c.latCol);
      EXPECT_EQ(choice.point.lonCol, c.lonCol);
      EXPECT_EQ(choice.point.row, c.row);
    }
    EXPECT_EQ(choice.widenSelection, c.widen);
  }
}

// With the designations cleared, C2 (text) has no fallback and gives no point, while A2 still
// pairs with B2 on its right.
TEST(MapPoint, NoDesignationsNoFallback) {
  grid::TableDocument doc = SampleTable();
  doc.setLatLon(-1, -1);
  EXPECT_FALSE(ChooseMapPoint(doc, {3, 2, 3, 2}, {}).point.valid());
  EXPECT_TRUE(ChooseMapPoint(doc, {1, 2, 1, 2}, {}).point.valid());  // the pair right of the cell
}

// Designated columns A and C give a point whose longitude column stays C, not the column right of
// the latitude.
TEST(MapPoint, DesignatedColumnsApartKeepTheirOwnLongitudeColumn) {
  grid::TableDocument doc;
  FillDocument(doc, {{"lat", "name", "lon"}, {"35.5", "x", "139.5"}});
  doc.setLatLon(1, 3);
  const MapPoint p = DesignatedMapPoint(doc, 2, {});
  ASSERT_TRUE(p.valid());
  EXPECT_EQ(p.latCol, 1);
  EXPECT_EQ(p.lonCol, 3);
}

TEST(WebMapLinks, NineLinksOfAKnownPointInMenuOrder) {
  MapZoomSettings zooms;  // the defaults: 15, 15, 16, 15, 15, 15, 15, 12
  // Raising only this zoom shows that it changes only its own link (z=17), while the rest keep the
  // defaults.
  zooms.google = 17;
  const auto links = BuildWebMapLinks("35.681236", "139.767125", zooms);
  const char* expected[kWebMapCount][2] = {
      {"GsiGoMap1",
       "https://maps.gsi.go.jp/#15/35.681236/139.767125/"
       "&base=std&ls=std%7Cchiikimesh&disp=10&lcd=chiikimesh&vs=c1j0l0u0t0z0r1f2"},
      {"GoogleMap1", "https://www.google.co.jp/maps?q=35.681236,139.767125&ll=35.681236,139.767125&z=17"},
      {"YaHoo1", "https://map.yahoo.co.jp/place?lat=35.681236&lon=139.767125&zoom=16&maptype=basic"},
      {"MapFan1", "https://mapfan.com/map?c=35.681236,139.767125,15&s=std,pc,ja"},
      {"Mapion1", "https://www.mapion.co.jp/m2/35.681236,139.767125,15"},
      {"OpenStreetMap1",
       "https://www.openstreetmap.org/search?whereami=1&query=35.681236%2C139.767125#map=15/35.681236/"
       "139.767125"},
      {"BingMapBrowser",
       "https://www.bing.com/maps/"
       "?v=2&cp=35.681236~139.767125&lvl=15&dir=0&sty=c&sp=point.35.681236_139.767125_"
       "35.681236, 139.767125&q=35.681236,139.767125"},
      // Tokyo Datum by the three-parameter shift: 128440787.94 and 503173292.89 ms.
      {"Navi1", "https://www.its-mo.com/map/top_z/128440787_503173292_12//#top"},
      {"Mapillary", "https://www.mapillary.com/app/?lat=35.681236&lng=139.767125&z=12"},
  };
  // Links are compared by index, so both the menu order and the count are fixed.
  for (int i = 0; i < kWebMapCount; ++i) {
    EXPECT_EQ(links[i].menuName, expected[i][0]);
    EXPECT_EQ(links[i].url, expected[i][1]);
  }
}

// These cases check that the link's millisecond values drop their fractions rather than round
// them.
TEST(WebMapLinks, TokyoDatumMillisecondsTruncateTowardZero) {
  // Reference: GRS80 → geocentric → minus (−146.414, 507.337, 680.507) → Bessel, iterated exactly.
  const struct {
    const char* lat;
    const char* lon;
    const char* navi;
  } cases[] = {
      {"35.6585805", "139.7454329", "/map/top_z/128359221_503095191_12//#top"},
      {"34.7024854", "135.4959506", "/map/top_z/124917272_487795608_12//#top"},
  };
  for (const auto& c : cases) {
    // Setting itsumoNavi to an empty base leaves only the path, so index 7 (the eighth link) is
    // compared without its host.
    const auto links = BuildWebMapLinks(c.lat, c.lon, {}, {.itsumoNavi = ""});
    EXPECT_EQ(links[7].url, c.navi) << c.lat;
  }
}

// Every documentation link must pair an "Action…" name with an https address, and the first entry
// is fixed.
TEST(DocumentationLinks, EveryActionHasAnHttpsPage) {
  for (const DocumentationLink& link : DocumentationLinks()) {
    EXPECT_TRUE(std::string_view(link.url).starts_with("https://")) << link.action;
    EXPECT_TRUE(std::string_view(link.action).starts_with("Action")) << link.url;
  }
  EXPECT_EQ(DocumentationLinks()[0].url,
            "https://geocode.csis.u-tokyo.ac.jp/geocode-cgi/geocode.cgi?action=start");
}

TEST(RouteMap, CoordinatesOfEveryValidRowAndTheLimitWarning) {
  grid::TableDocument doc;
  std::vector<std::vector<std::string>> rows{{"lat", "lon"}};
  // "35." plus 10 to 39 gives 35.10 to 35.39. The route shows the first as 35.1, so coordinates
  // are rewritten as numbers rather than copied as text.
  for (int i = 0; i < 30; ++i) rows.push_back({"35." + std::to_string(10 + i), "139.5"});
  rows.push_back({"bad", "139.5"});
  FillDocument(doc, rows);
  doc.setLatLon(1, 2);
  // A one-cell selection still yields every data row, with no address function given.
  const RouteMap route = BuildRouteMap(doc, {1, 2, 1, 2}, {}, nullptr);
  EXPECT_TRUE(route.error.empty());
  EXPECT_TRUE(route.tooLong);
  // rowCount counts all 31 data rows including the bad one, while stopCount counts only the 30
  // valid ones, which is enough to set tooLong.
  EXPECT_EQ(route.rowCount, 31);
  EXPECT_EQ(route.stopCount, 30);
  EXPECT_TRUE(route.url.starts_with("https://www.google.co.jp/maps/dir/35.1,139.5/35.11,139.5/"));
  // The route ends at 35.39, so the bad last row is skipped.
  EXPECT_TRUE(route.url.ends_with("/35.39,139.5"));
}

TEST(RouteMap, SelectedRowsOnlyAndColumnAServes) {
  grid::TableDocument doc;
  FillDocument(doc, {{"lat", "lon"}, {"35.1", "139.1"}, {"35.2", "139.2"}, {"35.3", "139.3"}});
  doc.setLatLon(1, 2);
  // The selection covers rows 3 and 4, so only those two rows become stops.
  const RouteMap route = BuildRouteMap(doc, {1, 3, 2, 4}, {}, nullptr);
  EXPECT_EQ(route.url, "https://www.google.co.jp/maps/dir/35.2,139.2/35.3,139.3");
  EXPECT_FALSE(route.tooLong);
}

TEST(RouteMap, AddressesWhenNoCoordinatesAndAMessageWhenNeither) {
  grid::TableDocument doc;
  FillDocument(
      doc,
      {{"住所", "番地"}, {"東京都千代田区", "丸の内1/9"}, {"大阪府大阪市", "梅田3"}, {"100%", "?a=1#b"}});
  // With no coordinate columns designated, columns A and B are named as address columns and the
  // address function supplies each row's text.
  doc.setPosAddCols("AB");
  const RowAddress address = [&](int row) {
    return doc.grid().cellText(1, row) + doc.grid().cellText(2, row);
  };
  const RouteMap route = BuildRouteMap(doc, {1, 2, 1, 2}, {}, address);
  // In addresses, "/" becomes %2F, "%" becomes %25, "?" becomes %3F and "#" becomes %23, while
  // Japanese text and "=" pass unchanged.
  EXPECT_EQ(route.url,
            "https://www.google.co.jp/maps/dir/東京都千代田区丸の内1%2F9/大阪府大阪市梅田3/100%25%3Fa=1%23b");
  doc.setPosAddCols("AZ");  // Z is no column of this table
  // An address column outside the table gives kRouteColumnsMissing and no address.
  EXPECT_EQ(BuildRouteMap(doc, {1, 2, 1, 2}, {}, address).error, kRouteColumnsMissing);
  EXPECT_TRUE(BuildRouteMap(doc, {1, 2, 1, 2}, {}, address).url.empty());
}

}  // namespace
}  // namespace velmora::maps
