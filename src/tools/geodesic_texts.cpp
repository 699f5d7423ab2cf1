#include "tools/geodesic_texts.h"

#include <GeographicLib/Geodesic.hpp>
#include <GeographicLib/GeodesicExact.hpp>
#include <GeographicLib/PolygonArea.hpp>
#include <GeographicLib/Utility.hpp>

namespace velmora::tools {
namespace {

constexpr int kDistanceDecimals = 3;                   // -p 3
constexpr int kAngleDecimals = kDistanceDecimals + 5;  // the tools' angle precision
constexpr int kPlanimeterDecimals = 6;                 // Planimeter's default -p 6
constexpr int kAreaDecimals = kPlanimeterDecimals - 5;

}  // namespace

GeodesicInverseTexts GeodesicInverse(double lat1, double lon1, double lat2, double lon2) {
  const GeographicLib::Geodesic& geodesic = GeographicLib::Geodesic::WGS84();
  double s12 = 0, azi1 = 0, azi2 = 0;
  geodesic.Inverse(lat1, lon1, lat2, lon2, s12, azi1, azi2);
  using GeographicLib::Utility;
  return {Utility::str(azi1, kAngleDecimals), Utility::str(azi2, kAngleDecimals),
          Utility::str(s12, kDistanceDecimals)};
}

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
  using GeographicLib::Utility;
  return {std::to_string(count), Utility::str(perimeter, kPlanimeterDecimals),
          Utility::str(area, kAreaDecimals)};
}

}  // namespace velmora::tools
