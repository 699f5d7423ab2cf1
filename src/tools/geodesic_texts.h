#pragma once
// Geodesics on the WGS84 ellipsoid (GeographicLib, in-process), written as
// the GeographicLib tools write them, so that the distance and area commands
// give the texts that `GeodSolve -i -p 3` and `Planimeter -E` would.
//
// - Inverse problem: azimuths at both points in degrees with 8 decimals
//   (clockwise from north, −180..180; the second is the forward azimuth at
//   point 2), distance in metres with 3 decimals. Accurate to about 15 nm.
// - Polygon: the vertices in order, closed from the last back to the first
//   (edges are geodesics, exact algorithms): the number of vertices, the
//   perimeter in metres with 6 decimals and the area in square metres with
//   1 decimal, positive when the vertices run counter-clockwise, negative
//   when clockwise, as `Planimeter` reports it.
// Latitudes must lie in −90..90; other input gives "nan" texts, as the tools
// would print an error instead.

#include <span>
#include <string>

namespace velmora::tools {

struct GeodesicInverseTexts {
  std::string azimuth1;
  std::string azimuth2;
  std::string distance;
};

/// The line `GeodSolve -i -p 3` writes for "lat1 lon1 lat2 lon2".
GeodesicInverseTexts GeodesicInverse(double lat1, double lon1, double lat2, double lon2);

/// The distance alone, in metres (the azimuths are not computed).
double GeodesicDistance(double lat1, double lon1, double lat2, double lon2);
/// A distance in metres as `GeodSolve -p 3` writes it.
std::string DistanceText(double metres);

struct PolygonVertex {
  double latitude = 0;
  double longitude = 0;
};

struct PlanimeterTexts {
  std::string count;
  std::string perimeter;
  std::string area;
};

/// The line `Planimeter -E` writes for the vertices.
PlanimeterTexts Planimeter(std::span<const PolygonVertex> vertices);

}  // namespace velmora::tools
