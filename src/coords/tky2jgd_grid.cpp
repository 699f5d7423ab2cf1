/*
 * Holds the Tokyo-to-JGD2000 shift grid in a hash map keyed by cell row and column, and converts
 * points by bilinear interpolation among the four grid points around them. add turns a mesh code
 * into a cell index. shift finds the point's cell through MeshFraction, fetches the four corners
 * with find and interpolates db and dl. convert applies shift once forward, or twice as a
 * fixed-point iteration backward, reporting lines through an optional log callback.
 */
#include "coords/tky2jgd_grid.h"

#include <optional>

#include "common/number_format.h"

namespace velmora {
namespace {

struct CellIndex {
  std::uint32_t lat = 0;  ///< whole 30″ rows north of the equator
  std::uint32_t lon = 0;  ///< whole 45″ columns east of 100°
};

// The cell of an 8-digit third-mesh code (pp uu q v r s).
std::optional<CellIndex> CellOfCode(std::string_view code) {
  if (code.size() != 8) return std::nullopt;
  int d[8];
  for (int i = 0; i < 8; ++i) {
    const char c = code[static_cast<std::size_t>(i)];
    if (c < '0' || c > '9') return std::nullopt;
    d[i] = c - '0';
  }
  // Digits q and v count eighths, so 8 or 9 names no cell; r and s may be 0..9.
  if (d[4] > 7 || d[5] > 7) return std::nullopt;
  // Row = pp·80 + q·10 + r: 53394600 gives row 53·80 + 4·10 + 0 = 4280 and column 39·80 + 6·10 + 0
  // = 3180. Adjacent cells differ by one even across q/v or pp/uu boundaries.
  return CellIndex{static_cast<std::uint32_t>((d[0] * 10 + d[1]) * 80 + d[4] * 10 + d[6]),
                   static_cast<std::uint32_t>((d[2] * 10 + d[3]) * 80 + d[5] * 10 + d[7])};
}

// A column index is at most 99·80 + 79 = 7999 < 2^13, so shifting the row by 13 bits keeps keys
// distinct.
std::uint32_t KeyOf(std::uint32_t latIndex, std::uint32_t lonIndex) { return latIndex << 13 | lonIndex; }

// Inverse of CellOfCode, so a neighbour's index is written with its carry: column 3189 + 1 = 3190
// gives v = 7, s = 0.
std::string CodeOf(std::uint32_t latIndex, std::uint32_t lonIndex) {
  return FormatInteger(latIndex / 80, 2, 2) + FormatInteger(lonIndex / 80, 2, 2) +
         FormatInteger(latIndex % 80 / 10, 1) + FormatInteger(lonIndex % 80 / 10, 1) +
         FormatInteger(latIndex % 10, 1) + FormatInteger(lonIndex % 10, 1);
}

std::string Number(long double value) { return FormatGeneral(value, 15); }

}  // namespace

bool Tky2JgdGrid::add(std::string_view meshCode, long double db, long double dl) {
  const std::optional<CellIndex> cell = CellOfCode(meshCode);
  if (!cell) return false;
  // Assignment replaces an earlier point of the same cell; values are kept as double.
  points_[KeyOf(cell->lat, cell->lon)] = Shift{static_cast<double>(db), static_cast<double>(dl)};
  return true;
}

const Tky2JgdGrid::Shift* Tky2JgdGrid::find(std::uint32_t latIndex, std::uint32_t lonIndex) const {
  const auto it = points_.find(KeyOf(latIndex, lonIndex));
  return it == points_.end() ? nullptr : &it->second;
}

Tky2JgdGridShift Tky2JgdGrid::shift(LatLon point, const Tky2JgdLog& log) const {
  Tky2JgdGridShift result;
  const MeshFractionResult fraction = MeshFraction(point);
  if (!fraction.ok) return result;
  const std::optional<CellIndex> cell = CellOfCode(fraction.meshCode);
  if (!cell) return result;
  // Order is south-west, east, north, north-east; k maps back to row + (k ≥ 2) and column + k mod
  // 2, which both the log and the interpolation rely on.
  const Shift* corners[4] = {find(cell->lat, cell->lon), find(cell->lat, cell->lon + 1),
                             find(cell->lat + 1, cell->lon), find(cell->lat + 1, cell->lon + 1)};
  for (int k = 0; k < 4; ++k) {
    // Each corner is checked before it is logged, so the log stops at the first missing corner and
    // result stays ok = false with zero shifts.
    if (corners[k] == nullptr) return result;
    if (log)
      log(CodeOf(cell->lat + (k >= 2 ? 1 : 0), cell->lon + (k % 2)) + ": " + Number(corners[k]->db) + ", " +
          Number(corners[k]->dl));
  }
  const long double t = fraction.t;
  const long double u = fraction.u;
  if (log) log(Number(t) + ", " + Number(u));
  // u weights the eastern corners and t the northern ones: u = t = 0 gives v0, u = 1, t = 0 gives
  // v1, u = 0, t = 1 gives v2, and u = t = 1 gives v3. The member pointer lets one lambda serve
  // both db and dl.
  const auto interpolate = [&](double Shift::*value) {
    const long double v0 = corners[0]->*value, v1 = corners[1]->*value, v2 = corners[2]->*value,
                      v3 = corners[3]->*value;
    return v0 + (v1 - v0) * u + (v2 - v0) * t + (v3 - v1 - v2 + v0) * u * t;
  };
  result.db = interpolate(&Shift::db);
  result.dl = interpolate(&Shift::dl);
  result.ok = true;
  if (log) log(Number(result.db) + ", " + Number(result.dl));
  return result;
}

LatLon Tky2JgdGrid::convert(DatumDirection direction, LatLon point, const Tky2JgdLog& log) const {
  const long double latitude = point.latitude;
  const long double longitude = point.longitude;
  if (log) log("緯度:" + Number(latitude) + ", 経度:" + Number(longitude));
  const LatLon missing{kTky2JgdNoValue, kTky2JgdNoValue};
  LatLon result;
  if (direction == DatumDirection::TokyoToJgd) {
    const Tky2JgdGridShift s = shift(point, log);
    // A missing shift returns kTky2JgdNoValue for both coordinates and skips the final log line.
    if (!s.ok) return missing;
    // Shifts are seconds of arc; dividing by 3600 gives degrees.
    result = {latitude + s.db / 3600, longitude + s.dl / 3600};
  } else {
    // 1/300° is 12″. The shift at this start gives the Tokyo estimate (point minus shift); the
    // second step takes the shift at that estimate and subtracts it from the given point again.
    const Tky2JgdGridShift first = shift({latitude - 1.0L / 300, longitude + 1.0L / 300}, log);
    if (!first.ok) return missing;
    const Tky2JgdGridShift second = shift({latitude - first.db / 3600, longitude - first.dl / 3600}, log);
    if (!second.ok) return missing;
    result = {latitude - second.db / 3600, longitude - second.dl / 3600};
  }
  if (log) log(Number(result.latitude) + ", " + Number(result.longitude));
  return result;
}

}  // namespace velmora
