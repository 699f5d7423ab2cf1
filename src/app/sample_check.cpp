/*
 * Reduces CheckLatLon to its pass-or-fail result for a latitude and longitude pair read under the
 * given display settings.
 */
#include "app/sample_check.h"

#include "coords/latlon_text.h"

namespace velmora::app {

bool SampleIsValidLatLon(std::string_view lat, std::string_view lon, const DisplayFormatSettings& settings) {
  return CheckLatLon(lat, lon, settings).ok;
}

}  // namespace velmora::app
