#pragma once
// What the program reads from each service's answer: the fragments cut with
// ExtractBetween and the failure markers. Pure functions of the answer text
// (as read by ReadAnswerText: UTF-8, lines joined with CR LF). Any answer
// (empty, huge, not UTF-8, without markers) gives empty values, never an
// error.

#include <optional>
#include <string>
#include <string_view>

namespace velmora::services {

/// GSI reverse geocoder (JSON). `noAddress`: the answer is "{}" apart from
/// line breaks around it (at sea, outside Japan): nothing is stored.
struct GsiReverseGeocodeAnswer {
  bool noAddress = false;
  std::string muniCd;    ///< five digits, e.g. "13101"
  std::string townName;  ///< empty when it begins with a backslash (an escape); unescaped
};
GsiReverseGeocodeAnswer CutGsiReverseGeocode(std::string_view answer);

/// A JSON string's content with its escapes read (\uXXXX with surrogate
/// pairs, \/, \" …); an escape JSON does not know is kept as written.
std::string UnescapeJsonString(std::string_view text);

/// Yahoo reverse geocoder: the first <Address> element.
std::string CutYahooReverseGeocode(std::string_view answer);

/// A geocoder's answer: adopted name and coordinates (texts as answered).
struct GeocodeAnswer {
  std::string name;
  std::string lat;
  std::string lon;
};
/// Yahoo geocoder: <Name>, and <Coordinates>lon,lat</Coordinates> (first ones).
GeocodeAnswer CutYahooGeocode(std::string_view answer);
/// CSIS geocoder: the first <address>, <longitude>, <latitude>.
GeocodeAnswer CutCsisGeocode(std::string_view answer);

/// GSI elevation. `noData`: the trimmed answer is the service's no-data
/// answer; `elevation` is then empty.
struct GsiElevationAnswer {
  bool noData = false;
  std::string elevation;
};
GsiElevationAnswer CutGsiElevation(std::string_view answer);

/// Yahoo altitude. `nullHeight`: the answer contains EllipsoidHeight":null.
struct YahooAltitudeAnswer {
  bool nullHeight = false;
  std::string altitude;
};
YahooAltitudeAnswer CutYahooAltitude(std::string_view answer);

/// A converted coordinate pair. `error`: the service's error marker;
/// `ok`: the pair was found.
struct ConvertedLatLon {
  bool error = false;
  bool ok = false;
  std::string lat;
  std::string lon;
};
/// Yahoo datum conversion: " <Code>400</Code>" is an error; the pair is
/// <Coordinates format="lon,lat">lon,lat</Coordinates>.
ConvertedLatLon CutYahooDatumConvert(std::string_view answer);
/// GSI TKY2JGD: "<ErrMsg>" is an error; <latitude> and <longitude>.
ConvertedLatLon CutGsiTky2Jgd(std::string_view answer);

/// Yahoo distance: " <Code>400</Code>" or " <Code>503</Code>" is an error;
/// otherwise the kilometres of <Distance> (text as answered).
struct YahooDistanceAnswer {
  bool error = false;
  std::string kilometres;
};
YahooDistanceAnswer CutYahooDistance(std::string_view answer);

/// mapcode encoder (JSON body of a 200 answer): the "mapcode" of the last
/// element of "mapcodes" (the international code); nullopt for anything else.
std::optional<std::string> ReadMapcodeCodes(std::string_view body);
/// mapcode decoder: "latDeg" and "lonDeg" as text; nullopt when the body is
/// not a JSON object.
struct MapcodeCoords {
  std::string lat;
  std::string lon;
};
std::optional<MapcodeCoords> ReadMapcodeCoords(std::string_view body);

/// One entry of the GSI municipality list (the lines after the one that
/// contains kMuniListMarker): fields 2, 3 and 4 of the comma-separated line.
inline constexpr std::string_view kMuniListMarker = "GSI.MUNI_ARRAY = {};";
struct MuniListEntry {
  std::string muniCd;      ///< the code padded to five digits ("1100" -> "01100")
  std::string prefecture;  ///< field 2
  std::string city;        ///< field 4, first "　" and first "';" removed
};
/// nullopt for a line with fewer than four fields.
std::optional<MuniListEntry> CutMuniListLine(std::string_view line);

}  // namespace velmora::services
