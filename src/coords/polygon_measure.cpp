/*
 * Measures a closed plane polygon in one walk over its sides. Each side adds its length to the
 * perimeter, and its triangle with the origin adds a signed area and a centroid to one of two
 * running means, chosen by the sign of that area. The two means are joined after the walk into the
 * net area and the centroid. The remaining functions write latitude/longitude differences as
 * decimal or sexagesimal text, reading the pairs through ReadCheckedLatLon first.
 */
#include "coords/polygon_measure.h"

#include <cmath>

#include "common/number_format.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

// A running area-weighted mean of triangle centroids.
struct WeightedMean {
  long double area = 0;
  long double x = 0;
  long double y = 0;

  // Incremental mean: x moves toward tx by the new weight's share of the total, so no large
  // weighted sum is kept. In the negative mean a and area are both negative, so the share stays
  // positive and a + area is never zero.
  void add(long double a, long double tx, long double ty) {
    x += a * (tx - x) / (a + area);
    y += a * (ty - y) / (a + area);
    area += a;
  }
};

}  // namespace

PolygonMeasurement PolygonMeasure(std::span<const PlanePoint> vertices) {
  if (vertices.size() < 3) return {};
  for (const PlanePoint& p : vertices)
    if (!std::isfinite(p.x) || !std::isfinite(p.y)) return {};

  PolygonMeasurement out;
  out.sides.reserve(vertices.size());
  WeightedMean positive, negative;
  for (std::size_t i = 0; i < vertices.size(); ++i) {
    const PlanePoint& a = vertices[i];
    // The modulo closes the ring: for the last vertex, b is vertex 0.
    const PlanePoint& b = vertices[(i + 1) % vertices.size()];
    const long double side = std::hypot(b.x - a.x, b.y - a.y);
    out.sides.push_back(side);
    out.perimeter += side;
    // Triangle (origin, a, b): half the cross product is its signed area and (0 + a + b)/3 its
    // centroid. For the unit square (0,0),(1,0),(1,1),(0,1), the two sides not through the origin
    // give 0.5 each, with centroids (2/3,1/3) and (1/3,2/3); the mean gives area 1 and centroid
    // (1/2,1/2).
    const long double signedArea = (a.x * b.y - a.y * b.x) / 2;
    const long double tx = (a.x + b.x) / 3;
    const long double ty = (a.y + b.y) / 3;
    // Zero-area triangles, whose side is collinear with the origin, are skipped, so their
    // centroids carry no weight.
    if (signedArea > 0) {
      positive.add(signedArea, tx, ty);
    } else if (signedArea < 0) {
      negative.add(signedArea, tx, ty);
    }
  }
  // negative.area is at most 0, so net is the signed area; a clockwise ring gives a negative net,
  // and fabs makes the orientation irrelevant.
  const long double net = positive.area + negative.area;
  out.area = std::fabs(net);
  if (out.area != 0) {
    // This is (P·px + N·nx)/net rearranged; with only clockwise triangles P is 0 and the result
    // reduces to negative.x.
    out.centroidX = positive.x + negative.area * (negative.x - positive.x) / net;
    out.centroidY = positive.y + negative.area * (negative.y - positive.y) / net;
  }
  // An overflowing sum ends as infinity; the whole result is then discarded, sides included.
  out.ok = std::isfinite(out.area) && std::isfinite(out.perimeter) && std::isfinite(out.centroidX) &&
           std::isfinite(out.centroidY);
  if (!out.ok) return {};
  return out;
}

LatLonDifference LatLonDifferenceOf(LatLon first, LatLon second) {
  return {first.latitude - second.latitude, first.longitude - second.longitude};
}

std::string DecimalDifferenceText(long double degrees) { return FormatFixed(degrees, 15); }

std::string SexagesimalDifferenceText(long double degrees) {
  const long double magnitude = std::fabs(degrees);
  const long double whole = std::trunc(magnitude);
  const long double minutes = std::trunc((magnitude - whole) * 60);
  // The remainder after whole degrees and minutes: -0.25 gives 0, 15 and 0.
  long double seconds = (magnitude - (whole + minutes / 60)) * 3600;
  if (seconds < 0) seconds = 0;  // rounding just below a whole minute
  std::string out;
  if (degrees < 0) out += '-';
  out += FormatInteger(static_cast<long long>(whole), 3);
  out += "\xEF\xBE\x9F";  // "ﾟ"
  out += FormatInteger(static_cast<long long>(minutes), 0, 2);
  out += '\'';
  out += FormatPicture(seconds, "00.000000000000000000");
  out += '"';
  return out;
}

DifferenceTexts DifferenceTextsOf(LatLonDifference difference, DifferenceUnit unit) {
  if (unit == DifferenceUnit::kSexagesimal)
    return {SexagesimalDifferenceText(difference.latitude), SexagesimalDifferenceText(difference.longitude)};
  return {DecimalDifferenceText(difference.latitude), DecimalDifferenceText(difference.longitude)};
}

std::optional<DifferenceTexts> LatLonDifferenceTexts(std::string_view lat1, std::string_view lon1,
                                                     std::string_view lat2, std::string_view lon2,
                                                     DifferenceUnit unit,
                                                     const DisplayFormatSettings& settings) {
  const std::optional<LatLon> first = ReadCheckedLatLon(lat1, lon1, settings);
  const std::optional<LatLon> second = ReadCheckedLatLon(lat2, lon2, settings);
  // Both pairs are read first; if either fails, no partial texts are returned.
  if (!first || !second) return std::nullopt;
  return DifferenceTextsOf(LatLonDifferenceOf(*first, *second), unit);
}

}  // namespace velmora
