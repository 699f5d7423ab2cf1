#pragma once
// Geocentric (earth-centred, earth-fixed) coordinates and the datum shift
// between the Tokyo Datum and JGD2000.
//
// Angles are decimal degrees (north and east positive); lengths are metres.
// Geocentric X points to latitude 0 / longitude 0, Y to longitude 90° east,
// Z to the north pole. Nothing here throws; non-finite input gives
// non-finite output.

#include <string>

#include "common/datum_direction.h"
#include "coords/latlon.h"

namespace velmora {

/// An ellipsoid by its semi-major axis a (m) and first eccentricity squared e².
struct Ellipsoid {
  long double a = 0;
  long double e2 = 0;
};

/// Bessel 1841 (Tokyo Datum): a = 6377397.155 m, e² = 0.006674372231802145.
inline constexpr Ellipsoid kBessel{6377397.155L, 0.006674372231802145L};
/// GRS80 (JGD2000): a = 6378137 m, e² = 0.006694380022900788.
inline constexpr Ellipsoid kGrs80{6378137.0L, 0.006694380022900788L};

/// Translation from Tokyo-Datum geocentric to JGD2000 geocentric, metres
/// (the reverse shift takes the opposite signs).
inline constexpr long double kTokyoToJgdDx = -146.414L;
inline constexpr long double kTokyoToJgdDy = 507.337L;
inline constexpr long double kTokyoToJgdDz = 680.507L;

struct Xyz {
  long double x = 0;
  long double y = 0;
  long double z = 0;
};

struct GeodeticPoint {
  LatLon latLon;           ///< degrees, longitude -180..180
  long double height = 0;  ///< ellipsoidal height, metres
};

/// `GeodeticToXyz`: a point (degrees) and its ellipsoidal height h (m) on
/// `ellipsoid` to geocentric X, Y, Z (m). Closed form, exact to rounding.
Xyz GeodeticToXyz(LatLon point, long double height, const Ellipsoid& ellipsoid);

/// `XyzToGeodetic`: geocentric X, Y, Z (m) to latitude, longitude (degrees)
/// and ellipsoidal height (m) by Bowring's closed formula without iteration.
/// Near the earth's surface (|h| below a few km) the error is below 1e-10
/// degree and 0.1 mm; at the poles (p = 0) the height is not meaningful.
GeodeticPoint XyzToGeodetic(long double x, long double y, long double z, const Ellipsoid& ellipsoid);

/// `BowringDatumShift`: the three-parameter shift through geocentric
/// coordinates: source ellipsoid → translate → target ellipsoid (Bowring);
/// TokyoToJgd goes from Bessel to GRS80, JgdToTokyo back.
/// `height` is the ellipsoidal height on the source ellipsoid (callers pass
/// 0). Accurate to the three-parameter model (a few metres against the grid
/// method); a J⇒W followed by W⇒J returns the point to a few 1e-8 degree
/// (both start at height 0).
LatLon BowringDatumShift(DatumDirection direction, LatLon point, long double height = 0);

/// `JgdToTokyoLatLon`: BowringDatumShift(JgdToTokyo, point, 0).
LatLon JgdToTokyoLatLon(LatLon point);

/// `MeshFraction`: the position (t, u) of a point inside its third-mesh cell
/// (30″ × 45″), t from 0 at the south edge to 1 at the north edge, u from 0
/// at the west edge to 1 at the east edge, measured from the digits of the
/// point's standard third-mesh code. nullopt-like: `ok` false outside the
/// area mesh codes cover (latitude 20..46, longitude 122..154).
struct MeshFractionResult {
  bool ok = false;
  long double t = 0;
  long double u = 0;
  std::string meshCode;  ///< the 8-digit code the fractions are measured in
};
MeshFractionResult MeshFraction(LatLon point);

}  // namespace velmora
