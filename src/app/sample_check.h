#pragma once
// Whether the designation samples read as a valid coordinate pair.

#include <string>

namespace velmora::app {

bool SampleIsValidLatLon(const std::string& lat, const std::string& lon);

}  // namespace velmora::app
