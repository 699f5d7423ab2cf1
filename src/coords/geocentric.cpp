/*
 * Converts between geodetic latitude/longitude and geocentric XYZ on an ellipsoid, and chains the
 * two for the datum shift. The shift goes to XYZ on the source ellipsoid, translates, then comes
 * back on the target ellipsoid. MeshFraction reads a point's place in its third-mesh cell from the
 * digits of its mesh code.
 */
#include "coords/geocentric.h"

#include <cmath>
#include <numbers>

#include "coords/mesh_code.h"

namespace velmora {
namespace {

constexpr long double kDegree = std::numbers::pi_v<long double> / 180;

// The elementary functions in double precision: the 80-bit ones cost several
// times as much, and double already resolves a nanometre on the earth.
long double Sin(long double x) { return std::sin(static_cast<double>(x)); }
long double Cos(long double x) { return std::cos(static_cast<double>(x)); }
long double Atan2(long double y, long double x) {
  return std::atan2(static_cast<double>(y), static_cast<double>(x));
}

}  // namespace

Xyz GeodeticToXyz(LatLon point, long double height, const Ellipsoid& ellipsoid) {
  const long double phi = point.latitude * kDegree;
  const long double lambda = point.longitude * kDegree;
  const long double sinPhi = Sin(phi);
  const long double cosPhi = Cos(phi);
  // n is the prime-vertical radius of curvature, growing from a at the equator as sin²φ rises; Z
  // uses n(1 − e²) because the meridian section is flattened.
  const long double n = ellipsoid.a / std::sqrt(1 - ellipsoid.e2 * sinPhi * sinPhi);
  return Xyz{(n + height) * cosPhi * Cos(lambda), (n + height) * cosPhi * Sin(lambda),
             (n * (1 - ellipsoid.e2) + height) * sinPhi};
}

GeodeticPoint XyzToGeodetic(long double x, long double y, long double z, const Ellipsoid& ellipsoid) {
  const long double a = ellipsoid.a;
  const long double e2 = ellipsoid.e2;
  const long double p = std::sqrt(x * x + y * y);
  const long double root = std::sqrt(1 - e2);
  // θ is the auxiliary angle that lets the single Bowring step for φ below reach full accuracy
  // without iteration.
  const long double theta = Atan2(z, p * root);
  const long double sinTheta = Sin(theta);
  const long double cosTheta = Cos(theta);
  const long double phi = Atan2(z + (e2 * a / root) * sinTheta * sinTheta * sinTheta,
                                p - e2 * a * cosTheta * cosTheta * cosTheta);
  const long double sinPhi = Sin(phi);
  GeodeticPoint point;
  point.latLon.latitude = phi / kDegree;
  point.latLon.longitude = Atan2(y, x) / kDegree;
  // Height is the distance along the normal minus n; the division by cos φ is why it loses meaning
  // at the poles.
  point.height = p / Cos(phi) - a / std::sqrt(1 - e2 * sinPhi * sinPhi);
  return point;
}

LatLon BowringDatumShift(DatumDirection direction, LatLon point, long double height) {
  const bool toJgd = direction == DatumDirection::TokyoToJgd;
  const Ellipsoid& source = toJgd ? kBessel : kGrs80;
  const Ellipsoid& target = toJgd ? kGrs80 : kBessel;
  // The same translation serves both directions, negated for JgdToTokyo.
  const long double sign = toJgd ? 1 : -1;
  Xyz xyz = GeodeticToXyz(point, height, source);
  xyz.x += sign * kTokyoToJgdDx;
  xyz.y += sign * kTokyoToJgdDy;
  xyz.z += sign * kTokyoToJgdDz;
  return XyzToGeodetic(xyz.x, xyz.y, xyz.z, target).latLon;
}

LatLon JgdToTokyoLatLon(LatLon point) { return BowringDatumShift(DatumDirection::JgdToTokyo, point, 0); }

MeshFractionResult MeshFraction(LatLon point) {
  MeshFractionResult result;
  result.meshCode = StandardMeshCodeOf(MeshCodeLayout::Plain, point);
  if (result.meshCode.size() != 8) return result;
  const auto d = [&](int i) {
    return static_cast<long double>(result.meshCode[static_cast<std::size_t>(i)] - '0');
  };
  // Counts in 30″ units, 120 per degree: latitude 35.71 gives 4285.2, and code digits 5,3 / 4 / 5
  // subtract 4240, 40 and 5, leaving t = 0.2; u does the same with 80 units of 45″ per degree.
  result.t = point.latitude * 120 - 80 * (d(0) * 10 + d(1)) - 10 * d(4) - d(6);
  result.u = (point.longitude - 100 - (d(2) * 10 + d(3))) * 80 - 10 * d(5) - d(7);
  result.ok = true;
  return result;
}

}  // namespace velmora
