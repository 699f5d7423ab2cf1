// GPX tracks to CSV text: the first segment, the element columns in their
// fixed order, and values that keep their spaces and commas.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "grid/gpx.h"
#include "grid/table_parser.h"

namespace velmora::grid {
namespace {

namespace fs = std::filesystem;

// Wraps the given points in a document with one track and one segment, each tag on its own line.
std::string Track(const std::string& points) {
  return "<?xml version=\"1.0\"?>\n<gpx version=\"1.1\">\n<trk><name>t</name>\n<trkseg>\n" + points +
         "</trkseg>\n</trk>\n</gpx>\n";
}

// The header lists lat and lon, then only the element columns some point has, in a fixed order
// whatever order the elements come in; a point lacking one gets an empty cell. Values with a comma
// or quote are CSV-quoted, inner line breaks become single spaces, entities and CDATA are decoded,
// text in a declared encoding is converted, and waypoints or routes give only the header.
TEST(GpxToCsv, Conversions) {
  const struct {
    const char* name;
    std::string gpx;
    std::string csv;
  } cases[] = {
      {"ele and time, one element per line",
       Track(
           "<trkpt lat=\"33.1\" lon=\"139.7\">\n<ele>44</ele>\n<time>2012-09-22T03:58:38Z</time>\n</trkpt>\n"
           "<trkpt lat=\"33.2\" "
           "lon=\"139.8\">\n<ele>45</ele>\n<time>2012-09-22T03:59:11Z</time>\n</trkpt>\n"),
       "lat,lon,ele,time(UTC)\r\n33.1,139.7,44,2012-09-22T03:58:38Z\r\n33.2,139.8,45,2012-09-22T03:59:"
       "11Z\r\n"},
      {"columns in the fixed order whatever the element order",
       Track("<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><name>n</name><type>t</type></trkpt>"),
       "lat,lon,ele,name,type\r\n1,2,3,n,t\r\n"},
      {"CR LF line ends and blanks inside the start tag",
       Track("<trkpt\r\n   lat=\"1.5\"\r\n   lon=\"2.5\" >\r\n  <ele>7</ele>\r\n</trkpt>\r\n"),
       "lat,lon,ele\r\n1.5,2.5,7\r\n"},
      {"value keeps its inner spaces", Track("<trkpt lat=\"1\" lon=\"2\"><name>Big  Rock hut</name></trkpt>"),
       "lat,lon,name\r\n1,2,Big  Rock hut\r\n"},
      {"value with a comma is quoted",
       Track("<trkpt lat=\"1\" lon=\"2\"><name>Mt. Fuji, summit</name></trkpt>"),
       "lat,lon,name\r\n1,2,\"Mt. Fuji, summit\"\r\n"},
      {"value with a double quote is quoted",
       Track("<trkpt lat=\"1\" lon=\"2\"><name>say \"hi\"</name></trkpt>"),
       "lat,lon,name\r\n1,2,\"say \"\"hi\"\"\"\r\n"},
      {"line break inside a value becomes a space",
       Track("<trkpt lat=\"1\" lon=\"2\"><name>\n  first line\r\nsecond\n</name></trkpt>"),
       "lat,lon,name\r\n1,2,first line second\r\n"},
      {"other elements and extensions are left out",
       Track("<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><hdop>1.2</hdop>"
             "<extensions><ele>99</ele><name>x</name></extensions></trkpt>"),
       "lat,lon,ele\r\n1,2,3\r\n"},
      {"missing element gives an empty cell in its column",
       Track("<trkpt lat=\"1\" lon=\"2\"><ele>3</ele><time>T1</time></trkpt>"
             "<trkpt lat=\"4\" lon=\"5\"><time>T2</time></trkpt>"),
       "lat,lon,ele,time(UTC)\r\n1,2,3,T1\r\n4,5,,T2\r\n"},
      {"every segment of every track, in document order",
       "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"></trkpt></trkseg>"
       "<trkseg><trkpt lat=\"8\" lon=\"9\"><ele>1</ele></trkpt></trkseg></trk>"
       "<trk><trkseg><trkpt lat=\"5\" lon=\"6\"/></trkseg></trk></gpx>",
       "lat,lon,ele\r\n1,2,\r\n8,9,1\r\n5,6,\r\n"},
      {"attributes in any order and either quote",
       Track("<trkpt lon='139.7' lat=\"35.6\"><ele>3</ele></trkpt>"), "lat,lon,ele\r\n35.6,139.7,3\r\n"},
      {"entities decoded",
       Track("<trkpt lat=\"1\" lon=\"2\"><name>A&amp;B &#x5BCC;&#22763;&lt;</name></trkpt>"),
       "lat,lon,name\r\n1,2,A&B \xE5\xAF\x8C\xE5\xA3\xAB<\r\n"},
      {"link gives its href",
       Track("<trkpt lat=\"1\" lon=\"2\"><link href=\"http://a/b\"><text>t</text></link></trkpt>"),
       "lat,lon,link\r\n1,2,http://a/b\r\n"},
      {"waypoints and routes are no track",
       "<gpx><wpt lat=\"1\" lon=\"2\"/><rte><rtept lat=\"3\" lon=\"4\"/></rte></gpx>", "lat,lon\r\n"},
      {"empty text", "", "lat,lon\r\n"},
      {"empty segment", Track(""), "lat,lon\r\n"},
      {"CDATA value is text", Track("<trkpt lat=\"1\" lon=\"2\"><name><![CDATA[a <b> c]]></name></trkpt>"),
       "lat,lon,name\r\n1,2,a <b> c\r\n"},
      {"declared Shift_JIS encoding",
       "<?xml version=\"1.0\" encoding=\"Shift_JIS\"?><gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\">"
       "<name>\x95\x78\x8E\x6D</name></trkpt></trkseg></trk></gpx>",
       "lat,lon,name\r\n1,2,\xE5\xAF\x8C\xE5\xA3\xAB\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(GpxToCsv(c.gpx), c.csv) << c.name;
}

TEST(GpxToCsv, RefusesWhatIsNotWellFormedOrDeclaresEntities) {
  const struct {
    const char* name;
    std::string gpx;
    const char* why;  // part of the message
  } cases[] = {
      {"unclosed segment", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><ele>5</ele></trkpt>", "line 1"},
      {"entity expansion",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY a \"aaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;\">]>\n"
       "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><name>&b;</name></trkpt></trkseg></trk></gpx>",
       "entity declarations"},
      {"external entity",
       "<?xml version=\"1.0\"?>\n<!DOCTYPE gpx [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>\n<gpx>&x;</gpx>",
       "entity declarations"},
      {"undefined entity",
       "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"><name>&x;</name></trkpt></trkseg></trk></gpx>",
       "line 1"},
  };
  for (const auto& c : cases) {
    try {
      GpxToCsv(c.gpx);
      // Reached only when no exception was thrown.
      ADD_FAILURE() << c.name << ": no error";
    } catch (const GpxError& e) {
      EXPECT_NE(std::string(e.what()).find(c.why), std::string::npos) << c.name << ": " << e.what();
    }
  }
}

TEST(GpxToCsv, ValueWithCommaStaysOneCellAfterParsing) {
  const std::string csv = GpxToCsv(
      Track("<trkpt lat=\"35.36\" lon=\"138.73\"><ele>3776</ele><name>Fuji, Kengamine peak</name></trkpt>"));
  // The parser adds one row and one column in front: the 4 items land in columns 1 to 4, the
  // header in row 1 and the point in row 2, and the comma value stays one cell.
  const ParsedTable t = ParseTableText(csv);
  ASSERT_EQ(t.colCount, 5);
  EXPECT_EQ(t.columns[4].get(1), "name");
  EXPECT_EQ(t.columns[4].get(2), "Fuji, Kengamine peak");
}

TEST(GpxToCsv, RealTracks) {
  const std::string dir = std::string(VELMORA_SHARED_DIR) + "/data/gpx/";
  // Skips rather than fails when the shared reference data directory is absent.
  if (!fs::exists(dir)) GTEST_SKIP() << "shared reference data not found at " << dir;
  const struct {
    const char* file;
    int points;
    const char* firstLine;
    const char* lastTime;
  } cases[] = {
      {"hachijojima_2012-09-22T03_58_38Z_mytracks.gpx", 254,
       "33.100068,139.779471,44,2012-09-22T03:58:38.000Z", "2012-09-22T04:24:21.000Z"},
      {"kobe_2015-09-26T11_31_26Z_yamatabi.gpx", 173, "34.72629,135.23662,109,2015-09-26T11:31:26Z",
       "2015-09-26T14:43:59Z"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    // Each file is converted through disk into a fixed temporary file that is removed after its
    // case.
    const std::string out = (fs::temp_directory_path() / "velmora_test_TempGpx.csv").string();
    ConvertGpxFile(dir + c.file, out);
    std::ifstream in(out, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    const std::string csv = text.str();
    // The first CSV line, up to the first CR LF, must be the header with exactly these four
    // columns.
    EXPECT_EQ(csv.substr(0, csv.find("\r\n")), "lat,lon,ele,time(UTC)");
    const ParsedTable t = ParseTableFile(out);
    // One parsed row per point, plus the header line, plus the row the parser adds in front, so
    // points + 2.
    EXPECT_EQ(t.rowCount, c.points + 2);
    ASSERT_EQ(t.colCount, 5);
    std::string first;
    // Joins row 2, the first point, over columns 1 to 4 with commas to compare with the expected
    // first data line.
    for (int col = 1; col < 5; ++col) {
      if (col > 1) first += ',';
      first += t.columns[col].get(2);
    }
    EXPECT_EQ(first, c.firstLine);
    // Column 4 of the last parsed row holds the last point's time.
    EXPECT_EQ(t.columns[4].get(t.rowCount - 1), c.lastTime);
    fs::remove(out);
  }
}

}  // namespace
}  // namespace velmora::grid
