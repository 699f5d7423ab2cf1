#include "app/sample_check.h"

#include <charconv>

namespace velmora::app {

bool SampleIsValidLatLon(const std::string& lat, const std::string& lon) {
  auto read = [](const std::string& text, double limit) {
    double v = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), v);
    return r.ec == std::errc() && r.ptr == text.data() + text.size() && v >= -limit && v <= limit;
  };
  return read(lat, 90) && read(lon, 180);
}

}  // namespace velmora::app
