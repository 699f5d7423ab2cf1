#pragma once
// Japan's nineteen plane rectangular coordinate systems (平面直角座標系).
//
// Each system is a transverse Mercator projection of the GRS80 ellipsoid
// (a = 6378137 m, f = 1/298.257222101) with its own origin (see
// `PlaneSystemOrigin`) and the scale factor 0.9999 on its central meridian.
// X is the northing and Y the easting, both in metres from the system's
// origin.
//
// Formulas: the Gauss–Krüger series in powers of the third flattening n as
// published by the Geospatial Information Authority of Japan (GSI) for the
// plane rectangular systems (the formulas behind its survey calculation site),
// truncated exactly as published: five α, β and A terms, six δ terms.
// Intermediate values are long double (in the forward projection the terms
// j = 2..5 of the series, below 5 m, are formed in double: their rounding is
// far below the last bit of the long double sums); results are handed over as
// double.
//
// Accuracy: within each system's area the series agrees with an exact
// transverse Mercator to far below a millimetre; forward followed by inverse
// returns the point to below 1e-9 degree.
//
// Out-of-domain input gives a result with ok = false; nothing here throws.

#include "coords/latlon.h"

namespace velmora {

/// Number of plane rectangular systems; systems are numbered 1..19.
inline constexpr int kPlaneSystemCount = 19;

/// Origin of one system, in decimal degrees.
struct PlaneOrigin {
  bool ok = false;            ///< false when the system number is not 1..19
  long double latitude = 0;   ///< φ0, degrees north
  long double longitude = 0;  ///< λ0, degrees east (the central meridian)
};

/// `PlaneSystemOrigin`: the fixed origin table. system 1..19.
///   1: 33, 129°30′   2: 33, 131       3: 36, 132°10′   4: 33, 133°30′
///   5: 36, 134°20′   6: 36, 136       7: 36, 137°10′   8: 36, 138°30′
///   9: 36, 139°50′  10: 40, 140°50′  11: 44, 140°15′  12: 44, 142°15′
///  13: 44, 144°15′  14: 26, 142      15: 26, 127°30′  16: 26, 124
///  17: 26, 131      18: 20, 136      19: 26, 154
PlaneOrigin PlaneSystemOrigin(int system);

/// Result of `LatLonToPlaneXY`.
struct PlaneXY {
  bool ok = false;  ///< false for input outside the domain; then all values are 0
  double y = 0;     ///< easting Y, metres (positive east of the central meridian)
  double x = 0;     ///< northing X, metres (positive north of the origin)
  /// Direction angle of true north (真北方向角), degrees: minus the meridian
  /// convergence γ. Negative east of the central meridian in the northern
  /// hemisphere, positive west of it, 0 on it.
  double northAngle = 0;
  double scale = 0;  ///< point scale factor (縮尺係数); 0.9999 on the central meridian
};

/// `LatLonToPlaneXY`: the forward projection of system `system`.
/// - system: 1..19.
/// - point: latitude in decimal degrees north, -90 < lat < 90 (the poles are
///   outside the domain: direction angle and scale are undefined there);
///   longitude in decimal degrees east, with |lon - λ0| < 90.
PlaneXY LatLonToPlaneXY(int system, LatLon point);

/// Result of `PlaneXYToLatLon`.
struct PlaneLatLon {
  bool ok = false;  ///< false for input outside the domain; then all values are 0
  /// Decimal degrees, each rounded to double as the other results are.
  LatLon point;
  double northAngle = 0;  ///< direction angle of true north, degrees (as in `PlaneXY`)
  double scale = 0;       ///< point scale factor
};

/// `PlaneXYToLatLon`: the inverse projection of system `system`.
/// - system: 1..19.
/// - x: northing X in metres; y: easting Y in metres. Both finite; points
///   whose footpoint lies beyond a pole (more than a quarter meridian north
///   or south of the equator) are outside the domain.
PlaneLatLon PlaneXYToLatLon(int system, long double x, long double y);

}  // namespace velmora
