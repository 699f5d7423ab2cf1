// Arbitrary bytes as a UTM or MGRS text: the readers must never crash or
// hang, must give a point on the globe whenever they accept a text, and a
// point they give must write and read back to within the 1 m truncation.
// The first 16 bytes also serve as a latitude/longitude pair for the writers.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "coords/utm_mgrs.h"

namespace {

using velmora::MgrsStyle;

void Require(bool condition) {
  if (!condition) std::abort();
}

double Metres(long double lat1, long double lon1, long double lat2, long double lon2) {
  const double k = 6371000.0 * 3.14159265358979323846 / 180;
  const double dy = static_cast<double>(lat1 - lat2) * k;
  const double dx =
      static_cast<double>(lon1 - lon2) * k * std::cos(static_cast<double>(lat1) * 3.14159265358979 / 180);
  return std::hypot(dx, dy);
}

// Where writing a point and reading it back must land near it: away from the
// poles and inside -180..180.
bool RoundTripRegion(long double lat, long double lon) {
  return lat > -79.9L && lat < 83.9L && lon >= -180 && lon <= 180;
}

void CheckRoundTrip(long double lat, long double lon) {
  if (!RoundTripRegion(lat, lon)) return;
  const std::string mgrs = velmora::MgrsTextOf(MgrsStyle::kMgrs1m, {lat, lon});
  const velmora::UtmReading m = velmora::MgrsTextToLatLon(mgrs);
  Require(m.ok);
  Require(Metres(m.point.latitude, m.point.longitude, lat, lon) < 1.5);
  const std::string utm = velmora::MgrsTextOf(MgrsStyle::kUtm1m, {lat, lon});
  const velmora::UtmReading u = velmora::UtmTextToLatLon(utm);
  Require(u.ok);
  Require(Metres(u.point.latitude, u.point.longitude, lat, lon) < 1.5);
}

void CheckReading(const velmora::UtmReading& r) {
  if (!r.ok) {
    Require(r.point == velmora::LatLon{});
    return;
  }
  Require(std::isfinite(r.point.latitude) && std::isfinite(r.point.longitude));
  Require(r.point.latitude >= -90 && r.point.latitude <= 90);
  CheckRoundTrip(r.point.latitude, r.point.longitude);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  CheckReading(velmora::MgrsTextToLatLon(text));
  CheckReading(velmora::UtmTextToLatLon(text));

  if (size >= 16) {
    double lat, lon;
    std::memcpy(&lat, data, 8);
    std::memcpy(&lon, data + 8, 8);
    for (int style = -1; style <= 5; ++style) {
      const std::string written = velmora::MgrsTextOf(static_cast<MgrsStyle>(style), {lat, lon});
      const bool inDomain = style >= 0 && style <= 4 && lat >= -90 && lat <= 90 && lon >= -180 && lon <= 180;
      if (!inDomain) Require(written.empty());
    }
    if (std::isfinite(lat) && std::isfinite(lon)) CheckRoundTrip(lat, lon);
  }
  return 0;
}
