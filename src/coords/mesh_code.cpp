#include "coords/mesh_code.h"

#include <cmath>

#include "common/number_format.h"
#include "coords/half_width.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

// 1 m cells per degree: 1° / 0.03″ of latitude, 1° / 0.045″ of longitude.
constexpr long double kLatUnitsPerDegree = 120000;
constexpr long double kLonUnitsPerDegree = 80000;
// Both axes share the same division into 1 m cells: a first mesh is 80000
// of them, a second mesh 10000, a third mesh 1000.
constexpr long long kFirst = 80000;
constexpr long long kSecond = 10000;
constexpr long long kThird = 1000;
// A point this close below a cell edge (in 1 m cells) counts as on the edge.
constexpr long double kEdgeAllowance = 1e-7L;

// Whole 1 m cells from the point down to lat 0 (lon 100). -1 when outside.
struct CellCounts {
  long long lat = -1;
  long long lon = -1;
};

CellCounts CountCells(LatLon point) {
  const long double lat = point.latitude;
  const long double lon = point.longitude;
  if (!(lat >= kMeshSouth && lat <= kMeshNorth && lon >= kMeshWest && lon <= kMeshEast))
    return {};  // also rejects NaN
  return {static_cast<long long>(std::floor(lat * kLatUnitsPerDegree + kEdgeAllowance)),
          static_cast<long long>(std::floor((lon - 100) * kLonUnitsPerDegree + kEdgeAllowance))};
}

// The 14 digits of the 1 m code and the 3 subdivision digits, from which every
// layout is cut.
struct MeshDigits {
  char base[8];      // p p u u q v r s
  char extended[6];  // lat100 lon100 lat10 lon10 lat1 lon1
  char divided[3];   // half quarter eighth
};

char Digit(long long d) { return static_cast<char>('0' + d); }

MeshDigits DigitsOf(const CellCounts& c) {
  MeshDigits d;
  const long long p = c.lat / kFirst, u = c.lon / kFirst;
  const long long latInFirst = c.lat % kFirst, lonInFirst = c.lon % kFirst;
  const long long latInSecond = latInFirst % kSecond, lonInSecond = lonInFirst % kSecond;
  const long long latInThird = latInSecond % kThird, lonInThird = lonInSecond % kThird;
  d.base[0] = Digit(p / 10);
  d.base[1] = Digit(p % 10);
  d.base[2] = Digit(u / 10);
  d.base[3] = Digit(u % 10);
  d.base[4] = Digit(latInFirst / kSecond);
  d.base[5] = Digit(lonInFirst / kSecond);
  d.base[6] = Digit(latInSecond / kThird);
  d.base[7] = Digit(lonInSecond / kThird);
  d.extended[0] = Digit(latInThird / 100);
  d.extended[1] = Digit(lonInThird / 100);
  d.extended[2] = Digit(latInThird / 10 % 10);
  d.extended[3] = Digit(lonInThird / 10 % 10);
  d.extended[4] = Digit(latInThird % 10);
  d.extended[5] = Digit(lonInThird % 10);
  // Half, quarter and eighth cells are 500, 250 and 125 units on both axes.
  long long latRest = latInThird, lonRest = lonInThird;
  for (int level = 0, size = 500; level < 3; ++level, size /= 2) {
    const long long a = latRest / size, b = lonRest / size;
    d.divided[level] = Digit(2 * a + b + 1);
    latRest -= a * size;
    lonRest -= b * size;
  }
  return d;
}

std::string StandardLayout(const MeshDigits& d, MeshCodeLayout layout) {
  const std::string_view base(d.base, 8);
  switch (layout) {
    case MeshCodeLayout::Plain:
      return std::string(base);
    case MeshCodeLayout::Grouped: {
      std::string s;
      s.reserve(10);
      s.append(base.substr(0, 4))
          .append(1, '-')
          .append(base.substr(4, 2))
          .append(1, '-')
          .append(base.substr(6, 2));
      return s;
    }
    case MeshCodeLayout::Paired: {
      std::string s;
      s.reserve(9);
      s.append(base.substr(0, 4)).append(1, '-').append(base.substr(4, 4));
      return s;
    }
  }
  return {};
}

}  // namespace

std::optional<MeshType> MeshTypeOfNumber(int number) {
  if (number < NumberOf(MeshType::kStandard) || number > NumberOf(MeshType::kExtended1m)) return std::nullopt;
  return static_cast<MeshType>(number);
}

std::string MeshCodeOf(MeshType meshType, LatLon point) {
  const int type = NumberOf(meshType);
  if (type < 1 || type > 9) return {};
  const CellCounts counts = CountCells(point);
  if (counts.lat < 0) return {};
  const MeshDigits d = DigitsOf(counts);
  if (type <= 3) return StandardLayout(d, MeshCodeLayoutFromIndex(type - 1));
  std::string s(d.base, 8);
  if (type <= 6) {
    s.append(d.divided, static_cast<std::size_t>(type - 3));  // 9, 10 or 11 digits
  } else {
    s.append(d.extended, static_cast<std::size_t>(2 * (type - 6)));  // 10, 12 or 14 digits
  }
  return s;
}

std::string StandardMeshCodeOf(MeshCodeLayout layout, LatLon point) {
  if (IndexOf(layout) < 0 || IndexOf(layout) > DisplayFormatRanges::kMeshTypeMax) return {};
  const CellCounts counts = CountCells(point);
  if (counts.lat < 0) return {};
  return StandardLayout(DigitsOf(counts), layout);
}

std::optional<MeshCell> MeshCellOf(std::string_view codeText) {
  int digits[8];
  int count = 0;
  for (std::size_t i = 0; i < codeText.size();) {
    const unsigned char byte = static_cast<unsigned char>(codeText[i]);
    int digit = -1;
    if (byte < 0x80) {
      if (byte >= '0' && byte <= '9')
        digit = byte - '0';
      else if (byte != '-' && byte != ' ' && byte != '\t')
        return std::nullopt;  // a date, a time, a name: not a mesh code
      ++i;
    } else {
      const Utf8Char c = DecodeUtf8At(codeText, i);
      if (c.codePoint >= U'\uFF10' && c.codePoint <= U'\uFF19')
        digit = static_cast<int>(c.codePoint - U'\uFF10');
      else if (c.codePoint != U'\uFF0D' && c.codePoint != U'\u2212' && c.codePoint != U'\u3000')
        return std::nullopt;
      i += c.length;
    }
    if (digit < 0) continue;
    if (count < 8) digits[count] = digit;
    ++count;
  }
  // 8 digits, or a finer code of 9, 10, 11, 12 or 14 digits.
  if (count < 8 || count == 13 || count > 14) return std::nullopt;
  const int p = digits[0] * 10 + digits[1], u = digits[2] * 10 + digits[3];
  const int q = digits[4], v = digits[5], r = digits[6], s = digits[7];
  if (q > 7 || v > 7) return std::nullopt;

  MeshCell cell;
  cell.south = (p / 1.5L * 3600 + 300 * q + 30 * r) / 3600;
  cell.west = ((u + 100) * 3600.0L + 450 * v + 45 * s) / 3600;
  cell.north = cell.south + 1.0L / 120;
  cell.east = cell.west + 0.0125L;
  cell.centre = {cell.south + 1.0L / 240, cell.west + 0.00625L};
  // Only the cells the encoder writes.
  if (cell.south < kMeshSouth || cell.south > kMeshNorth || cell.west < kMeshWest || cell.west > kMeshEast)
    return std::nullopt;
  return cell;
}

std::optional<MeshPointTexts> MeshCodeToPoints(std::string_view codeText,
                                               const DisplayFormatSettings& settings) {
  const std::optional<MeshCell> cell = MeshCellOf(codeText);
  if (!cell) return std::nullopt;
  MeshPointTexts out;
  const auto write = [&settings](LatLon point, std::string& latText, std::string& lonText) {
    LatLonToDefaultText(FormatGeneral(point.latitude), FormatGeneral(point.longitude), settings, latText,
                        lonText);
  };
  write(cell->centre, out.centreLatitude, out.centreLongitude);
  write(cell->southWest(), out.southLatitude, out.westLongitude);
  write(cell->northEast(), out.northLatitude, out.eastLongitude);
  return out;
}

}  // namespace velmora
