#include "tools/geodesic_texts.h"

#include <GeographicLib/Accumulator.hpp>
#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicExact.hpp>
#include <GeographicLib/Math.hpp>
#include <charconv>
#include <cmath>
#include <vector>

#include "common/parallel_for.h"

namespace velmora::tools {
namespace {

constexpr int kDistanceDecimals = 3;                   // -p 3
constexpr int kAngleDecimals = kDistanceDecimals + 5;  // the tools' angle precision
constexpr int kPlanimeterDecimals = 6;                 // Planimeter's default -p 6
constexpr int kAreaDecimals = kPlanimeterDecimals - 5;

// The text the tools write for a number: fixed notation with `decimals`
// (the stream form std::fixed with that precision, correctly rounded, "nan",
// "inf" and "-inf" as such), without a stream.
std::string Fixed(double value, int decimals) {
  if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
  char buffer[400];  // the largest double in fixed notation with 8 decimals
  const auto [end, ec] =
      std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return ec == std::errc() ? std::string(buffer, end) : std::string();
}

// 1 or −1 when the edge from longitude `lon1` to `lon2` crosses the prime
// meridian eastwards or westwards, else 0 (±0 counts as east of it).
int Transit(double lon1, double lon2) {
  using GeographicLib::Math;
  const double lon12 = Math::AngDiff(lon1, lon2);
  lon1 = Math::AngNormalize(lon1);
  lon2 = Math::AngNormalize(lon2);
  // An edge from 180 to 360 (0) crosses eastwards; one from −180 to −360
  // (−0) westwards.
  if (lon12 > 0 && ((lon1 < 0 && lon2 >= 0) || (lon1 > 0 && lon2 == 0))) return 1;
  return lon12 < 0 && lon1 >= 0 && lon2 < 0 ? -1 : 0;
}

// The summed edge areas (clockwise) as the polygon's area: counter-clockwise
// positive, in (−whole/2, whole/2], with `whole` the ellipsoid's area and an
// odd number of crossings of the prime meridian taken into account.
double ReducedArea(GeographicLib::Accumulator<> area, int crossings, double whole) {
  area.remainder(whole);
  if (crossings & 1) area += (area < 0 ? 1 : -1) * whole / 2;
  area *= -1;
  if (area > whole / 2)
    area -= whole;
  else if (area <= -whole / 2)
    area += whole;
  return 0 + area();
}

}  // namespace

GeodesicInverseTexts GeodesicInverse(double lat1, double lon1, double lat2, double lon2) {
  double distance = 0;
  double azimuth1 = 0;
  double azimuth2 = 0;
  GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, distance, azimuth1, azimuth2);
  return {Fixed(azimuth1, kAngleDecimals), Fixed(azimuth2, kAngleDecimals), DistanceText(distance)};
}

std::string DistanceText(double metres) { return Fixed(metres, kDistanceDecimals); }

double GeodesicDistance(double lat1, double lon1, double lat2, double lon2) {
  double s12 = 0;
  GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, s12);
  return s12;
}

PlanimeterTexts Planimeter(std::span<const PolygonVertex> vertices) {
  static const GeographicLib::GeodesicExact exact(GeographicLib::Constants::WGS84_a(),
                                                  GeographicLib::Constants::WGS84_f());
  const std::size_t count = vertices.size();
  if (count < 2) return {std::to_string(count), Fixed(0, kPlanimeterDecimals), Fixed(0, kAreaDecimals)};
  // The edges, the last one closing the polygon, solved on a few threads;
  // then summed in order, as a polygon that adds its points one by one sums
  // them (the texts are the same to the last digit).
  struct Edge {
    double length = 0;
    double area = 0;
  };
  std::vector<Edge> edges(count);
  constexpr unsigned kMask = GeographicLib::GeodesicExact::LATITUDE |
                             GeographicLib::GeodesicExact::LONGITUDE |
                             GeographicLib::GeodesicExact::DISTANCE | GeographicLib::GeodesicExact::AREA |
                             GeographicLib::GeodesicExact::LONG_UNROLL;
  ParallelFor(
      count,
      [&](std::size_t i) {
        const PolygonVertex& a = vertices[i];
        const PolygonVertex& b = vertices[i + 1 < count ? i + 1 : 0];
        double unused = 0;
        exact.GenInverse(a.latitude, a.longitude, b.latitude, b.longitude, kMask, edges[i].length, unused,
                         unused, unused, unused, unused, edges[i].area);
      },
      2000);
  GeographicLib::Accumulator<> perimeter, area;
  int crossings = 0;
  for (std::size_t i = 0; i + 1 < count; ++i) {
    perimeter += edges[i].length;
    area += edges[i].area;
    crossings += Transit(vertices[i].longitude, vertices[i + 1].longitude);
  }
  const double closedPerimeter = perimeter(edges.back().length);
  area += edges.back().area;
  crossings += Transit(vertices.back().longitude, vertices.front().longitude);
  const double closedArea = ReducedArea(area, crossings, exact.EllipsoidArea());
  return {std::to_string(count), Fixed(closedPerimeter, kPlanimeterDecimals),
          Fixed(closedArea, kAreaDecimals)};
}

}  // namespace velmora::tools
