/*
 * Checks the answer cutters, which take the text of a web service's answer and pull out its
 * fields, against recorded fixture answers and short hand-written strings. Fixture answers first
 * go through ReadAnswerText, so each cutter sees the CR LF lines the request layer gives it. Each
 * cutter reports failure in its own way: an empty field, a flag such as noAddress, noData or
 * error, or std::nullopt. The last two tests check that malformed input gives empty results from
 * every cutter, and how ReadAnswerText joins lines and repairs bytes.
 */
#include <gtest/gtest.h>

#include <functional>

#include "services/answer_cutters.h"
#include "services/web_request.h"
#include "support/service_fixtures.h"

namespace velmora::services {
namespace {

using testsupport::Fixture;

// Answers are read the way the request layer reads them (CR LF lines).
std::string Answer(const std::string& name) { return ReadAnswerText(Fixture(name)); }

// Each row pairs a recorded answer with the flag and two fields it must give; the empty-municd row
// shows that a missing municipality code still lets the town name be cut.
TEST(AnswerCutters, GsiReverseGeocoderAnswers) {
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    const char* file;
    bool noAddress;
    std::string muniCd, town;
  };
  const Case cases[] = {
      {"gsi_revgeo_marunouchi.json", false, "13101", "丸の内一丁目"},
      {"gsi_revgeo_goryokaku.json", false, "01202", "五稜郭町"},
      {"gsi_revgeo_mukaihara.json", false, "14364", "向原"},
      {"gsi_revgeo_sea.json", true, "", ""},
      {"gsi_revgeo_empty_municd.json", false, "", "丸の内一丁目"},
  };
  for (const Case& c : cases) {
    // Streaming c.file after each check names the failing fixture, since one loop runs every row.
    const GsiReverseGeocodeAnswer a = CutGsiReverseGeocode(Answer(c.file));
    EXPECT_EQ(a.noAddress, c.noAddress) << c.file;
    EXPECT_EQ(a.muniCd, c.muniCd) << c.file;
    EXPECT_EQ(a.townName, c.town) << c.file;
  }
  // An empty JSON object counts as an answer without an address, not as an address with empty
  // fields.
  EXPECT_TRUE(CutGsiReverseGeocode("\r\n{}\r\n").noAddress);
  EXPECT_EQ(CutGsiReverseGeocode(R"({"results":{"muniCd":"13101","lv01Nm":"\u2010x"}})").townName, "");
}

TEST(AnswerCutters, GsiElevationAnswers) {
  VELMORA_REQUIRE_FIXTURES();
  struct Case {
    const char* file;
    bool noData;
    std::string elevation;
  };
  // noData and an empty elevation are separate outcomes: the legacy row gives noData false with no
  // elevation, so an empty elevation alone does not mean the service reported no data.
  const Case cases[] = {
      {"gsi_elevation_escaped.json", false, "550"},
      {"gsi_elevation_nodata.json", true, ""},
      {"gsi_elevation_legacy_spaced.json", false, ""},  // older spaced form: end marker never found
  };
  for (const Case& c : cases) {
    const GsiElevationAnswer a = CutGsiElevation(Answer(c.file));
    EXPECT_EQ(a.noData, c.noData) << c.file;
    EXPECT_EQ(a.elevation, c.elevation) << c.file;
  }
  // Dashes in both fields are the no-data form, and they are recognised in a single-line answer
  // too.
  EXPECT_TRUE(CutGsiElevation("{\"elevation\":\"-----\",\"hsrc\":\"-----\"}\r\n").noData);
}

TEST(AnswerCutters, YahooAnswers) {
  VELMORA_REQUIRE_FIXTURES();
  EXPECT_EQ(CutYahooReverseGeocode(Answer("yahoo_revgeo_meguro.xml")), "東京都目黒区目黒本町５丁目１６");

  const GeocodeAnswer setagaya = CutYahooGeocode(Answer("yahoo_geocoder_setagaya.xml"));
  EXPECT_EQ(setagaya.name, "東京都世田谷区");
  EXPECT_EQ(setagaya.lon, "139.65324950");
  EXPECT_EQ(setagaya.lat, "35.64657460");
  // Concatenating lat and lon checks, in one assertion, that a zero-hit answer leaves both empty.
  const GeocodeAnswer zero = CutYahooGeocode(Answer("yahoo_geocoder_zero.xml"));
  EXPECT_EQ(zero.lat + zero.lon, "");

  EXPECT_EQ(CutYahooAltitude(Answer("yahoo_altitude.xml")).altitude, "28.3");
  // A short JSON body whose EllipsoidHeight is null sets nullHeight.
  EXPECT_TRUE(CutYahooAltitude("{\"EllipsoidHeight\":null}").nullHeight);

  const ConvertedLatLon datum = CutYahooDatumConvert(Answer("yahoo_datum_wgs.xml"));
  EXPECT_TRUE(datum.ok);
  EXPECT_EQ(datum.lon, "139.73682313");
  EXPECT_EQ(datum.lat, "35.65964579");
  // The 400 error fixture sets the datum cutter's error flag; the distance checks below use the
  // same fixture.
  EXPECT_TRUE(CutYahooDatumConvert(Answer("yahoo_error_400.xml")).error);

  EXPECT_EQ(CutYahooDistance(Answer("yahoo_distance.xml")).kilometres, "400.31");
  struct ErrorCase {
    const char* file;
    bool recognised;
  };
  // Only the 400 fixture is recognised as an error by the distance cutter, while the 401 and 403
  // fixtures leave error false, and every row gives no kilometres.
  for (const ErrorCase& c : {ErrorCase{"yahoo_error_400.xml", true}, ErrorCase{"yahoo_error_401.xml", false},
                             ErrorCase{"yahoo_error_403.xml", false}}) {
    const YahooDistanceAnswer a = CutYahooDistance(Answer(c.file));
    EXPECT_EQ(a.error, c.recognised) << c.file;
    EXPECT_EQ(a.kilometres, "") << c.file;
  }
  // A hand-written error body, with a space before Code and status 503, is still recognised.
  EXPECT_TRUE(CutYahooDistance("<Error> <Code>503</Code></Error>").error);
}

TEST(AnswerCutters, CsisAndTky2JgdAnswers) {
  VELMORA_REQUIRE_FIXTURES();
  const GeocodeAnswer kashiwa = CutCsisGeocode(Answer("csis_geocode_kashiwa.xml"));
  // The CSIS name keeps its levels joined by slashes, and the coordinates stay text with six
  // decimals.
  EXPECT_EQ(kashiwa.name, "千葉県/柏市/柏の葉/五丁目/1番地");
  EXPECT_EQ(kashiwa.lon, "139.931870");
  EXPECT_EQ(kashiwa.lat, "35.900192");
  EXPECT_EQ(CutCsisGeocode(Answer("csis_geocode_otemachi.xml")).name, "北海道/函館市/大手町");
  // An HTML error page leaves name, lat and lon all empty.
  const GeocodeAnswer error = CutCsisGeocode(Answer("csis_error_500.html"));
  EXPECT_EQ(error.name + error.lat + error.lon, "");

  const ConvertedLatLon wtoj = CutGsiTky2Jgd(Answer("gsi_tky2jgd_wtoj.xml"));
  EXPECT_TRUE(wtoj.ok);
  EXPECT_EQ(wtoj.lat, "35.667153");
  EXPECT_EQ(wtoj.lon, "139.779080");
  EXPECT_TRUE(CutGsiTky2Jgd(Answer("gsi_tky2jgd_error.xml")).error);
}

TEST(AnswerCutters, MapcodeJson) {
  VELMORA_REQUIRE_FIXTURES();
  // Mapcode answers are passed as raw fixture text, not through ReadAnswerText.
  EXPECT_EQ(ReadMapcodeCodes(Fixture("mapcode_codes_lux.json")), "VJ0L6.9PNQ");
  // When codes for several territories are listed, the one string returned is the last code, not a
  // joined list.
  EXPECT_EQ(ReadMapcodeCodes(Fixture("mapcode_codes_nld_territories.json")),
            "VHVN4.YZ74");  // the last of the list
  EXPECT_EQ(ReadMapcodeCodes(Fixture("mapcode_codes_error_400.json")), std::nullopt);
  const auto coords = ReadMapcodeCoords(Fixture("mapcode_coords_lux.json"));
  ASSERT_TRUE(coords.has_value());
  EXPECT_EQ(coords->lat, "50.141726");
  EXPECT_EQ(coords->lon, "6.1358875");
  // A JSON array where an object is expected gives nullopt.
  EXPECT_EQ(ReadMapcodeCoords("[1,2]"), std::nullopt);
  // An empty mapcodes list gives nullopt, not an empty string.
  EXPECT_EQ(ReadMapcodeCodes("{\"mapcodes\":[]}"), std::nullopt);
}

TEST(AnswerCutters, MunicipalityList) {
  VELMORA_REQUIRE_FIXTURES();
  const std::string list = Fixture("gsi_muni.js");
  std::istringstream in(list);
  std::string line;
  // The loop body is empty: the condition reads and drops every line up to and including the one
  // holding kMuniListMarker, so the entries start on the line after it.
  while (std::getline(in, line) && line.find(kMuniListMarker) == std::string::npos) {
  }
  std::vector<MuniListEntry> entries;
  while (std::getline(in, line)) {
    const auto entry = CutMuniListLine(line);
    // Every line after the marker must parse, and the ASSERT stops at the first one that does not
    // and prints it.
    ASSERT_TRUE(entry.has_value()) << line;
    entries.push_back(*entry);
  }
  ASSERT_EQ(entries.size(), 1919u);
  EXPECT_EQ(entries[0].muniCd, "01100");
  EXPECT_EQ(entries[0].prefecture, "北海道");
  EXPECT_EQ(entries[0].city, "札幌市");
  const auto ward = CutMuniListLine("GSI.MUNI_ARRAY[\"1101\"] = '1,北海道,1101,札幌市　中央区';");
  ASSERT_TRUE(ward.has_value());
  EXPECT_EQ(ward->city, "札幌市中央区");
  EXPECT_EQ(CutMuniListLine("GSI.MUNI_ARRAY[\"13101\"] = '13,東京都,13101,千代田区';")->muniCd, "13101");
  // A line without the expected fields gives nullopt.
  EXPECT_EQ(CutMuniListLine("too,few,fields"), std::nullopt);
}

TEST(AnswerCutters, BadAnswersGiveEmptyValues) {
  // An 8 MiB answer of one repeated byte checks that a start marker with no end gives no value
  // even in a large input.
  std::string huge(8 * 1024 * 1024, 'x');
  huge.replace(100, 9, "<Address>");  // a start marker without its end
  const std::string notUtf8 = "\xff\xfe<\x00A\x80\xc3(<Distance>\xe3\x81";
  struct Case {
    const char* name;
    std::string answer;
  };
  const Case cases[] = {
      {"empty", ""}, {"huge", huge}, {"not UTF-8", notUtf8}, {"no markers", "<html>ok</html>"}};
  for (const Case& c : cases) {
    // Each input is cut twice, once as raw bytes and once after ReadAnswerText, so a cutter cannot
    // pass only because of the CR LF framing or the byte repair.
    for (const std::string& text : {c.answer, ReadAnswerText(c.answer)}) {
      EXPECT_EQ(CutYahooReverseGeocode(text), "") << c.name;
      const GeocodeAnswer y = CutYahooGeocode(text);
      const GeocodeAnswer u = CutCsisGeocode(text);
      // The six geocoder fields are concatenated so that one assertion covers both cutters.
      EXPECT_EQ(y.name + y.lat + y.lon + u.name + u.lat + u.lon, "") << c.name;
      const GsiReverseGeocodeAnswer g = CutGsiReverseGeocode(text);
      EXPECT_EQ(g.muniCd + g.townName, "") << c.name;
      EXPECT_EQ(CutGsiElevation(text).elevation, "") << c.name;
      EXPECT_EQ(CutYahooAltitude(text).altitude, "") << c.name;
      EXPECT_FALSE(CutYahooDatumConvert(text).ok) << c.name;
      EXPECT_FALSE(CutGsiTky2Jgd(text).ok) << c.name;
      EXPECT_EQ(CutYahooDistance(text).kilometres, "") << c.name;
      EXPECT_EQ(ReadMapcodeCodes(text), std::nullopt) << c.name;
      EXPECT_EQ(ReadMapcodeCoords(text), std::nullopt) << c.name;
    }
  }
}

TEST(ReadAnswerText, JoinsLinesWithCrLfAndRepairsBadBytes) {
  struct Case {
    const char* name;
    std::string bytes, text;
  };
  // After reading, every line ends in CR LF, the last one included, and a lone CR also ends a line
  // (b\rc gives b\r\n then c\r\n). Empty input stays empty, with no line added. In the truncated
  // case each of the two bytes becomes its own replacement sequence, so two come out.
  const Case cases[] = {
      {"empty", "", ""},
      {"one line without end", "{}", "{}\r\n"},
      {"LF lines", "a\nb\n", "a\r\nb\r\n"},
      {"mixed ends", "a\r\nb\rc", "a\r\nb\r\nc\r\n"},
      {"byte-order mark dropped", "\xEF\xBB\xBFx", "x\r\n"},
      {"invalid byte replaced", "a\xFFz", "a\xEF\xBF\xBDz\r\n"},
      {"truncated sequence replaced", "\xE6\x9D", "\xEF\xBF\xBD\xEF\xBF\xBD\r\n"},
      {"valid multibyte kept", "東京", "東京\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(ReadAnswerText(c.bytes), c.text) << c.name;
}

}  // namespace
}  // namespace velmora::services
