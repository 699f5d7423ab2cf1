/*
 * Builds each outside service's request URL by joining a configured host, a fixed path and query
 * keys, with every caller value first passed through EncodeQueryValue or EncodePathSegment. The
 * Yahoo geocode, datum and distance builders, the CSIS builder and the mapcode builders then run
 * EncodeWholeUrl over the joined text. That second pass leaves the % of escapes made in the first
 * pass as they are, because EncodeWholeUrl never escapes %. The direction helpers give each datum
 * service its own word for a direction, used in its query and in the history service names built
 * at the end.
 */
#include "services/service_urls.h"

#include "services/url_encoding.h"

namespace velmora::services {

namespace {

// Short alias so each value reads as Q(...) in the builders. It escapes & = # + % ? so a value
// cannot add or change query keys.
std::string Q(std::string_view value) { return EncodeQueryValue(value); }

}  // namespace

// Every value other than JgdToTokyo yields "tky"; the two GSI helpers below follow the same
// two-way pattern.
std::string_view YahooSourceDatumName(DatumDirection direction) {
  return direction == DatumDirection::JgdToTokyo ? "wgs" : "tky";
}
std::string_view GsiTky2JgdSokuti(DatumDirection direction) {
  return direction == DatumDirection::JgdToTokyo ? "sokuti=2" : "sokuti=1";
}
std::string_view GsiTky2JgdDirectionName(DatumDirection direction) {
  return direction == DatumDirection::JgdToTokyo ? "WtoJ" : "JtoW";
}

std::string GsiReverseGeocodeUrl(const ServiceHosts& hosts, std::string_view lat, std::string_view lon) {
  return hosts.gsiReverseGeocoder + "/reverse-geocoder/LonLatToAddress?lat=" + Q(lat) + "&lon=" + Q(lon);
}

// Returned without EncodeWholeUrl, so the configured host and the fixed path reach the request
// exactly as written.
std::string GsiElevationUrl(const ServiceHosts& hosts, std::string_view lat, std::string_view lon) {
  return hosts.gsiElevation + "/general/dem/scripts/getelevation.php?lat=" + Q(lat) + "&lon=" + Q(lon) +
         "&outtype=JSON";
}

// The sokuti text is inserted without Q because it carries its own "=". Example: TokyoToJgd with
// lat 35.6 and lon 139.7 gives
// ...tky2jgd.pl?outputType=xml&sokuti=1&Place=1&latitude=35.6&longitude=139.7.
std::string GsiTky2JgdUrl(const ServiceHosts& hosts, DatumDirection direction, std::string_view lat,
                          std::string_view lon) {
  return EncodeWholeUrl(hosts.gsiSurveyCalc + "/sokuchi/surveycalc/tky2jgd/tky2jgd.pl?outputType=xml&" +
                        std::string(GsiTky2JgdSokuti(direction)) + "&Place=1" + "&latitude=" + Q(lat) +
                        "&longitude=" + Q(lon));
}

std::string GsiMuniListUrl(const ServiceHosts& hosts) { return hosts.gsiWebMap + "/js/muni.js"; }

std::string YahooReverseGeocodeUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view lat,
                                   std::string_view lon) {
  return hosts.yahooMapApi + "/geoapi/V1/reverseGeoCoder?lat=" + Q(lat) + "&lon=" + Q(lon) +
         "&appid=" + Q(appId);
}

std::string YahooGeocodeUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view address) {
  return EncodeWholeUrl(hosts.yahooMapApi + "/geocode/V1/geoCoder?appid=" + Q(appId) +
                        "&query=" + Q(address));
}

std::string YahooAltitudeUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view lat,
                             std::string_view lon) {
  // The comma between longitude and latitude is written outside Q, so it stays a literal comma and
  // is not escaped.
  return hosts.yahooMapApi + "/alt/V1/getAltitude?appid=" + Q(appId) + "&coordinates=" + Q(lon) + "," +
         Q(lat) + "&output=xml";
}

std::string YahooDatumConvertUrl(const ServiceHosts& hosts, std::string_view appId, DatumDirection direction,
                                 std::string_view lat, std::string_view lon) {
  return EncodeWholeUrl(hosts.yahooMapApi + "/datum/V1/datumConvert?appid=" + Q(appId) + "&coordinates=" +
                        Q(lon) + "," + Q(lat) + "&datum=" + std::string(YahooSourceDatumName(direction)));
}

std::string YahooDistanceUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view lat1,
                             std::string_view lon1, std::string_view lat2, std::string_view lon2) {
  // The two points are separated by a blank, which EncodeWholeUrl turns into %20. For example,
  // lon1 139.7, lat1 35.6, lon2 135.5 and lat2 34.7 give coordinates=139.7,35.6%20135.5,34.7.
  return EncodeWholeUrl(hosts.yahooMapApi + "/dist/V1/distance?appid=" + Q(appId) +
                        "&coordinates=" + Q(lon1) + "," + Q(lat1) + " " + Q(lon2) + "," + Q(lat2));
}

std::string CsisGeocodeUrl(const ServiceHosts& hosts, std::string_view address) {
  return EncodeWholeUrl(hosts.csisGeocoder + "/cgi-bin/simple_geocode.cgi?charset=UTF8&addr=" + Q(address));
}

std::string MapcodeCodesUrl(const ServiceHosts& hosts, std::string_view lat, std::string_view lon) {
  // Each coordinate is encoded as a path segment, so a "/" in it cannot add a path level. The ", "
  // separator becomes ",%20" after the whole-URL pass.
  return EncodeWholeUrl(hosts.mapcodeRest + "/mapcode/codes/" + EncodePathSegment(lat) + ", " +
                        EncodePathSegment(lon));
}

std::string MapcodeCoordsUrl(const ServiceHosts& hosts, std::string_view mapcode) {
  return EncodeWholeUrl(hosts.mapcodeRest + "/mapcode/coords/" + EncodePathSegment(mapcode));
}

// Values are joined without escaping, because the result is a history key and not URL text.
std::string BracketPair(std::string_view lat, std::string_view lon) {
  return "[" + std::string(lat) + "," + std::string(lon) + "]";
}

std::string YahooDatumServiceName(DatumDirection direction) {
  return "Yahoo_DatumConvert(" + std::string(YahooSourceDatumName(direction)) + ")";
}

// For example, TokyoToJgd gives "GsiGo_TKY2JGD_API(JtoW)", matching the "sokuti=1" that the
// request carries for that direction.
std::string GsiTky2JgdServiceName(DatumDirection direction) {
  return "GsiGo_TKY2JGD_API(" + std::string(GsiTky2JgdDirectionName(direction)) + ")";
}

}  // namespace velmora::services
