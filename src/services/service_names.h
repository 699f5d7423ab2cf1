#pragma once
// The `Service` texts of the history rows, one per outside service.

#include <string_view>

namespace velmora::services::service_names {

inline constexpr std::string_view kYahooReverseGeocode = "Yahoo_ReGeoGecode";
inline constexpr std::string_view kGsiReverseGeocode = "GsiGo_ReGeoGecode";
inline constexpr std::string_view kUTokyoGeocode = "U_Tokyo_GeoGecode";
inline constexpr std::string_view kYahooGeocode = "Yahoo_GeoGecode";
inline constexpr std::string_view kGsiElevation = "GsiGo_Elevation";
inline constexpr std::string_view kYahooElevation = "Yahoo_Elevation";
inline constexpr std::string_view kYahooDistance = "Yahoo_Distance";
inline constexpr std::string_view kMapcodeEncode = "Mapcode_REST_API";
inline constexpr std::string_view kMapcodeDecode = "ReMapcode_REST_API";
inline constexpr std::string_view kNaroReverseGeocode = "Naro_ReGeoGecode";  ///< old rows only
// The datum services are named by YahooDatumServiceName / GsiTky2JgdServiceName.

}  // namespace velmora::services::service_names
