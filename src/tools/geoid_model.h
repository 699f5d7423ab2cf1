#pragma once
// The GSI geoid model in its ASCII distribution form
// ("gsigeo2011_ver2_1.asc") and the geoid height at a point.
//
// File: a header line "glamn glomn dgla dglo nla nlo ikind vern" (south-west
// corner latitude and longitude in degrees, spacings in degrees, number of
// latitude rows and longitude columns, a kind flag, a version text), then
// nla × nlo heights in metres, rows from south to north, each row west to
// east, as blank-separated numbers over any number of lines. 999.0000 marks
// a node without a value. Spacings written rounded (0.016667) are taken as
// the exact fraction of a degree they stand for (1/60).
//
// Height at a point: bilinear interpolation in the grid cell that contains
// it, with t and u the fractions from its south and west edges,
//   N = (1−t)(1−u) N00 + (1−t) u N01 + t (1−u) N10 + t u N11.
// A corner whose weight is exactly 0 is not used (a point on a grid line or
// node only needs the nodes it lies between); any used corner without a
// value, or a point outside the grid, gives no height. A used corner that is
// not a finite number ("nan", "inf" in the file) is not taken for "no
// value": the height is then not finite either, so the caller sees an answer
// that is no height rather than a point outside the model.

#include <cstddef>
#include <filesystem>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

namespace velmora::tools {

/// The value the model and the geoid program write for "no value".
inline constexpr double kGeoidNoValue = 999.0;
/// The most values a model may announce: 512 MB of heights (the published
/// model has about 2.2 million values).
inline constexpr std::size_t kGeoidMaxValues = std::size_t{1} << 26;

class GeoidModel {
 public:
  /// Reads a model; nullopt with the reason in `error` (file, 1-based line)
  /// when the header or the number of values is wrong. A header announcing
  /// more than kGeoidMaxValues values, or more than the rest of a seekable
  /// stream can hold, is refused before the values are allocated.
  static std::optional<GeoidModel> Load(const std::filesystem::path& file, std::string& error);
  static std::optional<GeoidModel> Read(std::istream& in, const std::string& name, std::string& error);

  /// Geoid height in metres at latitude/longitude (decimal degrees), or
  /// nullopt when the model has no value there; not finite when a node it
  /// uses is not a finite number.
  std::optional<double> height(double latitude, double longitude) const;

  double south() const { return south_; }
  double west() const { return west_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  const std::string& version() const { return version_; }

 private:
  double south_ = 0;
  double west_ = 0;
  double latStep = 0;
  double lonStep = 0;
  int rows_ = 0;
  int columns_ = 0;
  std::string version_;
  std::vector<double> values_;  ///< row-major from the south-west; exactly kGeoidNoValue for no value
};

/// The fixed-width input record of the geoid program for a row: the point
/// number (modulo 10000, "%4d"), two blanks, sixteen "A", then latitude and
/// longitude as degrees (width 6 and 5, sign kept), minutes ("00") and
/// seconds ("00.0000"); 52 characters. Without a point (`valid` false) only
/// the first 22 characters.
std::string GeoidInputRecord(int pointNumber, bool valid, double latitude, double longitude);

/// Reads a record back: nullopt for a name-only or unreadable record.
struct GeoidRecordPoint {
  int pointNumber = 0;
  double latitude = 0;
  double longitude = 0;
};
std::optional<GeoidRecordPoint> ReadGeoidInputRecord(const std::string& record, int& pointNumber);

/// The program's output line for a record: point number, name, latitude,
/// longitude and the geoid height ("%.4f", "999.0000" for none), blank
/// separated, the height fifth.
std::string GeoidOutputLine(int pointNumber, const std::optional<GeoidRecordPoint>& point,
                            const std::optional<double>& height);

}  // namespace velmora::tools
