// Arbitrary bytes as a Natural Area Code: decoding must never crash, must
// give a point on the globe whenever it accepts a text, and the point must
// encode and decode back to itself within half a cell. The first 17 bytes
// also serve as a length and a latitude/longitude pair for the encoder.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "coords/natural_area_code.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

void CheckRoundTrip(int length, long double lat, long double lon) {
  const velmora::NacCode code = velmora::NacOf(length, {lat, lon});
  Require(code.ok);
  Require(code.longitude.size() == static_cast<std::size_t>(length));
  Require(code.latitude.size() == static_cast<std::size_t>(length));
  if (length < 2) return;
  const velmora::NacReading back = velmora::NacTextToLatLon(code.text());
  Require(back.ok);
  const long double cells = std::pow(30.0L, length);
  Require(std::fabs(back.point.latitude - lat) <= 180 / cells / 2 + 1e-9L);
  Require(std::fabs(back.point.longitude - lon) <= 360 / cells / 2 + 1e-9L);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const velmora::NacReading r = velmora::NacTextToLatLon(text);
  if (r.ok) {
    Require(r.point.latitude >= -90 && r.point.latitude <= 90);
    Require(r.point.longitude >= -180 && r.point.longitude <= 180);
    CheckRoundTrip(8, r.point.latitude, r.point.longitude);
  } else {
    Require(r.point == velmora::LatLon{});
  }
  (void)velmora::NacAxisValue(text);

  if (size >= 17) {
    const int length = data[0] % 14;  // 0..13, both ends outside the domain
    double lat, lon;
    std::memcpy(&lat, data + 1, 8);
    std::memcpy(&lon, data + 9, 8);
    const bool inDomain = length >= 1 && length <= 12 && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
    if (inDomain) {
      CheckRoundTrip(length, lat, lon);
    } else {
      Require(!velmora::NacOf(length, {lat, lon}).ok);
    }
  }
  return 0;
}
