#pragma once
// Whether the designation samples read as a valid coordinate pair.

#include <string_view>

#include "common/display_format_settings.h"

namespace velmora::app {

bool SampleIsValidLatLon(std::string_view lat, std::string_view lon, const DisplayFormatSettings& settings);

}  // namespace velmora::app
