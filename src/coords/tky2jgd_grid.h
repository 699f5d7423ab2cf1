#pragma once
// The GSI Tokyo-Datum-to-JGD2000 parameter grid and the datum conversion by
// bilinear interpolation in it. Pure arithmetic: the grid points come from
// the caller (the database's TKY2JGDPara table is read by
// store/tky2jgd_grid_table.h).
//
// The grid holds one shift (dB″, dL″: latitude and longitude, seconds of arc,
// Tokyo Datum to JGD2000) per third-mesh corner, keyed by the 8-digit code of
// the cell whose south-west corner is the point. The whole grid is held in
// memory, so a conversion costs no query.
//
// A shift at a point (`Tky2JgdParaShift`): the four corners of the cell that
// contains the point (south-west, east, north, north-east neighbours), the
// fractions (t, u) of `MeshFraction`, and
//   dB = db0 + (db1 − db0) u + (db2 − db0) t + (db3 − db1 − db2 + db0) u t
// (the same for dL). A missing corner (sea, outside Japan) gives no shift.
//
// The conversion (`Tky2JgdParaConvert`):
// - Tokyo → JGD2000: the shift at the point, added;
// - JGD2000 → Tokyo: two fixed-point steps starting 12″ south and 12″ east
//   of the point; each step takes the shift at its own estimate (the four
//   corners of the cell that contains that estimate) and subtracts it from
//   the given point.
// −9999 (`kTky2JgdNoValue`) for both results when a shift is missing.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>

#include "common/datum_direction.h"
#include "coords/geocentric.h"
#include "coords/latlon.h"

namespace velmora {

/// Both results of a conversion that could not be made.
inline constexpr long double kTky2JgdNoValue = -9999;

/// The log lines of a conversion, in order ("緯度:35.1, 経度:139.2",
/// "53394600: 11.65709, -11.63389", …); none when the function is empty.
using Tky2JgdLog = std::function<void(std::string_view line)>;

struct Tky2JgdGridShift {
  bool ok = false;
  long double db = 0;  ///< seconds of arc, north positive
  long double dl = 0;  ///< seconds of arc, east positive
};

class Tky2JgdGrid {
 public:
  /// An empty grid (every shift missing).
  Tky2JgdGrid() = default;

  /// Room for `points` grid points (a hint; the grid grows as needed).
  void reserve(std::size_t points) { points_.reserve(points); }

  /// Adds or replaces one grid point; false when `meshCode` names no cell.
  bool add(std::string_view meshCode, long double db, long double dl);

  std::size_t size() const { return points_.size(); }
  bool empty() const { return points_.empty(); }

  /// `Tky2JgdParaShift` at `point`, degrees.
  Tky2JgdGridShift shift(LatLon point, const Tky2JgdLog& log = {}) const;

  /// `Tky2JgdParaConvert` of `point` (degrees) in `direction`;
  /// {kTky2JgdNoValue, kTky2JgdNoValue} when a shift is missing.
  LatLon convert(DatumDirection direction, LatLon point, const Tky2JgdLog& log = {}) const;

 private:
  struct Shift {
    double db;
    double dl;
  };
  const Shift* find(std::uint32_t latIndex, std::uint32_t lonIndex) const;

  std::unordered_map<std::uint32_t, Shift> points_;
};

}  // namespace velmora
