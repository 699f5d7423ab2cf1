#include "tools/geodesic_texts.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicExact.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <charconv>
#include <cmath>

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

}  // namespace

GeodesicInverseNumbers GeodesicInverseOf(double lat1, double lon1, double lat2, double lon2) {
  GeodesicInverseNumbers n;
  GeographicLib::Geodesic::WGS84().Inverse(lat1, lon1, lat2, lon2, n.distance, n.azimuth1, n.azimuth2);
  return n;
}

GeodesicInverseTexts TextsOf(const GeodesicInverseNumbers& n) {
  return {Fixed(n.azimuth1, kAngleDecimals), Fixed(n.azimuth2, kAngleDecimals), DistanceText(n.distance)};
}

GeodesicInverseTexts GeodesicInverse(double lat1, double lon1, double lat2, double lon2) {
  return TextsOf(GeodesicInverseOf(lat1, lon1, lat2, lon2));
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
  GeographicLib::PolygonAreaExact polygon(exact, false);
  for (const PolygonVertex& v : vertices) polygon.AddPoint(v.latitude, v.longitude);
  double perimeter = 0, area = 0;
  const unsigned count = polygon.Compute(false, true, perimeter, area);
  return {std::to_string(count), Fixed(perimeter, kPlanimeterDecimals), Fixed(area, kAreaDecimals)};
}

}  // namespace velmora::tools
