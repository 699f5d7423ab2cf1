#pragma once
// A point on the ellipsoid as every coordinate unit takes and gives it:
// latitude first, then longitude, both in decimal degrees (north and east
// positive) and in long double, the precision the units compute in.
//
// Plain data: the units state the datum and the domain they accept; a point
// carries neither. A point read from a table cell comes from
// `ReadCheckedLatLon` (coords/latlon_text.h).

namespace velmora {

struct LatLon {
  long double latitude = 0;   ///< degrees north, -90..90
  long double longitude = 0;  ///< degrees east, -180..180

  friend bool operator==(const LatLon&, const LatLon&) = default;
};

}  // namespace velmora
