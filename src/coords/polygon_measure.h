#pragma once
// Area, centroid and side lengths of a polygon given in plane coordinates,
// and the difference between two latitude/longitude pairs.
//
// Polygon: the shoelace formula, with the centroid as the area-weighted mean
// of the centroids of the triangles (origin, Pi, Pi+1). Positive and negative
// triangles are averaged in two separate running means and joined at the
// end. All sums are long double. Any consistent unit works; areas come out in
// that unit squared.

#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_format_settings.h"
#include "coords/latlon.h"

namespace velmora {

/// One vertex in plane coordinates (for instance X northing, Y easting, in
/// metres).
struct PlanePoint {
  long double x = 0;
  long double y = 0;
};

/// Result of `PolygonMeasure`.
struct PolygonMeasurement {
  bool ok = false;            ///< false for fewer than 3 vertices or a non-finite coordinate
  long double area = 0;       ///< |net signed area|; a bow tie's lobes cancel
  long double centroidX = 0;  ///< 0 when the area is 0
  long double centroidY = 0;  ///< 0 when the area is 0
  long double perimeter = 0;  ///< sum of the side lengths
  /// sides[i] is the length of the side from vertex i to vertex i + 1; the
  /// last entry is the closing side back to vertex 0.
  std::vector<long double> sides;
};

/// `PolygonMeasure`: measures the polygon P0..Pn, closed from Pn back to P0.
/// Clockwise and counter-clockwise orders give the same result. Vertices may
/// repeat; self-intersecting figures give the absolute net signed area.
PolygonMeasurement PolygonMeasure(std::span<const PlanePoint> vertices);

/// Difference of two points, first minus second, in decimal degrees (no
/// wrapping at ±180).
struct LatLonDifference {
  long double latitude = 0;   ///< first.latitude - second.latitude
  long double longitude = 0;  ///< first.longitude - second.longitude
};

/// First point minus second point.
LatLonDifference LatLonDifferenceOf(LatLon first, LatLon second);

/// How `LatLonDifferenceTexts` writes a difference.
enum class DifferenceUnit {
  kDecimal = 0,      ///< "10進": fixed notation with 15 decimals, "-0.250000000000000"
  kSexagesimal = 1,  ///< "60進": "-  0ﾟ15'00.000000000000000000\"" (see `SexagesimalDifferenceText`)
};

/// A difference in decimal degrees as fixed notation with 15 decimals
/// ("%.15f"): 0.25 gives "0.250000000000000".
std::string DecimalDifferenceText(long double degrees);

/// A difference as degrees, minutes and seconds of its magnitude: the whole
/// degrees right-aligned in three places, "ﾟ" (U+FF9F), the minutes in two
/// digits, "'", the seconds with two integer digits and 18 decimals and the
/// double quote; "-" in front when the difference is negative. Seconds are
/// not carried into the minutes. -0.25 gives "-  0ﾟ15'00.000000000000000000\"".
std::string SexagesimalDifferenceText(long double degrees);

/// Texts of one row of the difference command.
struct DifferenceTexts {
  std::string latitude;
  std::string longitude;
};

/// A difference written in `unit`.
DifferenceTexts DifferenceTextsOf(LatLonDifference difference, DifferenceUnit unit);

/// Reads both pairs with `ReadCheckedLatLon` under `settings` and writes
/// first minus second in `unit`. nullopt when either pair is not valid.
std::optional<DifferenceTexts> LatLonDifferenceTexts(std::string_view lat1, std::string_view lon1,
                                                     std::string_view lat2, std::string_view lon2,
                                                     DifferenceUnit unit,
                                                     const DisplayFormatSettings& settings);

}  // namespace velmora
