#pragma once
// The request URL of every outside service: host (configuration), path, query
// keys and value order. Every value is percent-encoded as a query value (or
// path segment); the services whose requests were always sent fully encoded
// get EncodeWholeUrl over the result as well, which turns the blanks and
// non-ASCII text of the fixed parts into escapes.
//
// Coordinates are the decimal-degree texts the commands pass (latitude and
// longitude as separate texts); Yahoo "coordinates" always put the longitude
// first.

#include <string>
#include <string_view>

#include "common/datum_direction.h"
#include "services/service_config.h"

namespace velmora::services {

/// The datum conversions name their direction in their own words, each in
/// one place:
/// - Yahoo! JAPAN names the source datum: "wgs" (JgdToTokyo) or "tky"
///   (TokyoToJgd), in the query and in its history key;
std::string_view YahooSourceDatumName(DatumDirection direction);
/// - the GSI TKY2JGD service takes "sokuti=2" (JgdToTokyo) or "sokuti=1"
///   (TokyoToJgd) in the query, and its history key says "WtoJ" or "JtoW".
std::string_view GsiTky2JgdSokuti(DatumDirection direction);
std::string_view GsiTky2JgdDirectionName(DatumDirection direction);

// GSI
std::string GsiReverseGeocodeUrl(const ServiceHosts& hosts, std::string_view lat, std::string_view lon);
std::string GsiElevationUrl(const ServiceHosts& hosts, std::string_view lat, std::string_view lon);
std::string GsiTky2JgdUrl(const ServiceHosts& hosts, DatumDirection direction, std::string_view lat,
                          std::string_view lon);
std::string GsiMuniListUrl(const ServiceHosts& hosts);

// Yahoo! JAPAN (appid = YahooAppId)
std::string YahooReverseGeocodeUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view lat,
                                   std::string_view lon);
std::string YahooGeocodeUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view address);
std::string YahooAltitudeUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view lat,
                             std::string_view lon);
std::string YahooDatumConvertUrl(const ServiceHosts& hosts, std::string_view appId, DatumDirection direction,
                                 std::string_view lat, std::string_view lon);
std::string YahooDistanceUrl(const ServiceHosts& hosts, std::string_view appId, std::string_view lat1,
                             std::string_view lon1, std::string_view lat2, std::string_view lon2);

// University of Tokyo CSIS
std::string CsisGeocodeUrl(const ServiceHosts& hosts, std::string_view address);

// mapcode REST
std::string MapcodeCodesUrl(const ServiceHosts& hosts, std::string_view lat, std::string_view lon);
std::string MapcodeCoordsUrl(const ServiceHosts& hosts, std::string_view mapcode);

// History keys of the services whose key is composite.
std::string BracketPair(std::string_view lat, std::string_view lon);  ///< "[" lat "," lon "]"
std::string YahooDatumServiceName(DatumDirection direction);          ///< "Yahoo_DatumConvert(wgs)"
std::string GsiTky2JgdServiceName(DatumDirection direction);          ///< "GsiGo_TKY2JGD_API(WtoJ)"

}  // namespace velmora::services
