#include "coords/utm_mgrs.h"

#include <cmath>
#include <string>

#include "common/ascii_case.h"
#include "common/extended_math.h"
#include "common/number_format.h"
#include "coords/elementary_functions.h"
#include "coords/half_width.h"

namespace velmora {
namespace {

using Real = long double;
using extended::SinCos;

constexpr Real kPi = 3.141592653589793238462643383279502884L;
constexpr Real kDegree = kPi / 180;

constexpr Real kA = 6378137;
constexpr Real kB = 6356752.314L;
constexpr Real kE2 = 1 - (kB / kA) * (kB / kA);  // e²
constexpr Real kEp2 = kE2 / (1 - kE2);           // e′²
constexpr Real kK0 = 0.9996L;
constexpr Real kFalseEasting = 500000;
constexpr Real kFalseNorthing = 10000000;
constexpr Real kSquare = 100000;  // 100 km

// Meridian arc coefficients of the forward series.
constexpr Real kArcA = 6367449.146L;
constexpr Real kArcB = 16038.42955L;
constexpr Real kArcC = 16.83261333L;
constexpr Real kArcD = 0.021984404L;
constexpr Real kArcE = 0.000312705L;

constexpr std::string_view kSouthernBands = "ACDEFGHJKLM";
constexpr int kSouthernLimits[] = {-90, -84, -72, -64, -56, -48, -40, -32, -24, -16, -8};
constexpr std::string_view kNorthernBands = "NPQRSTUVWXZ";
constexpr int kNorthernLimits[] = {0, 8, 16, 24, 32, 40, 48, 56, 64, 72, 84};
constexpr std::string_view kBandLetters = "ACDEFGHJKLMNPQRSTUVWXZ";
constexpr int kBandLimits[] = {-90, -84, -72, -64, -56, -48, -40, -32, -24, -16, -8,
                               0,   8,   16,  24,  32,  40,  48,  56,  64,  72,  84};
constexpr std::string_view kSouthernLetters = "ABCDEFGHJKLM";
constexpr std::string_view kColumnLetters = "ABCDEFGHJKLMNPQRSTUVWXYZ";
constexpr std::string_view kRowLetters = "ABCDEFGHJKLMNPQRSTUV";
constexpr std::string_view kRowLettersWriting = "VABCDEFGHJKLMNPQRSTUV";
constexpr int kColumnOffset[] = {16, 0, 8};  // by zone mod 3

const Real kSin1 = std::sin(kPi / 648000);  // sin 1″

bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }

// Full-width forms folded only when the text has any byte outside ASCII.
std::string_view Folded(std::string_view text, std::string& storage) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      storage = ToHalfWidth(text);
      return storage;
    }
  }
  return text;
}

// Index of `c` in `table`, or -1.
int IndexIn(std::string_view table, char c) {
  const std::size_t i = table.find(c);
  return i == std::string_view::npos ? -1 : static_cast<int>(i);
}

// Metres of one degree of latitude (and of longitude on the equator), near
// enough for the spares below.
constexpr Real kMetresPerDegree = 111320;

// Whether a point read back lies where a text of `zone` and band `band`
// (index in kBandLetters) can stand: within the band (a southern band also
// covers the degree below its limit, where the writer's truncation toward
// zero puts it) and within the zone's 6°, each with half a degree to spare
// for the square corners of the shorter MGRS forms and other writers'
// rounding. Near a pole, where the zone's 6° shrink to metres and a metre of
// easting turns the longitude by degrees, the zone has 2 km to spare.
bool WithinBandAndZone(int zone, int band, Real lat, Real lon) {
  constexpr Real kSpare = 0.5L;
  constexpr Real kPolarSpareMetres = 2000;
  const std::size_t b = static_cast<std::size_t>(band);
  const bool southern = IndexIn(kSouthernLetters, kBandLetters[b]) >= 0;
  const Real lower = kBandLimits[b] - (southern && band > 0 ? 1 : 0);
  const Real upper = b + 1 < std::size(kBandLimits) ? kBandLimits[b + 1] : 90;
  if (!(lat >= lower - kSpare && lat <= upper + kSpare)) return false;
  const Real metresPerDegree = kMetresPerDegree * std::cos(lat * kDegree);
  if (metresPerDegree * kSpare < kPolarSpareMetres &&
      std::fabs(lon - UtmCentralMeridian(zone)) * metresPerDegree <= 3 * metresPerDegree + kPolarSpareMetres)
    return true;
  const Real centre = UtmCentralMeridian(zone);
  return lon >= centre - 3 - kSpare && lon <= centre + 3 + kSpare;
}

// The inverse projection shared by both readers. northing is the true
// northing, already reflected for the southern hemisphere. ok = false when
// the point is not finite or lies outside the band and zone of the text.
UtmReading InverseUtm(int zone, int band, Real easting, Real northing) {
  const bool southern = IndexIn(kSouthernLetters, kBandLetters[static_cast<std::size_t>(band)]) >= 0;
  if (!std::isfinite(easting) || !std::isfinite(northing)) return {};
  if (southern) northing = kFalseNorthing - northing;

  static const Real e1 = (1 - std::sqrt(1 - kE2)) / (1 + std::sqrt(1 - kE2));
  const Real mu = northing / kK0 / (kA * (1 - kE2 / 4 - 3 * kE2 * kE2 / 64 - 5 * kE2 * kE2 * kE2 / 256));
  const extended::SinCosValue twoMu = SinCos(2 * mu);
  const Real s2 = twoMu.sin, c2 = twoMu.cos;
  const Real s4 = 2 * s2 * c2, c4 = c2 * c2 - s2 * s2;
  const Real s6 = s4 * c2 + c4 * s2;
  const Real s8 = 2 * s4 * c4;
  const Real phi1 = mu + (3 * e1 / 2 - 27 * e1 * e1 * e1 / 32) * s2 +
                    (21 * e1 * e1 / 16 - 55 * e1 * e1 * e1 * e1 / 32) * s4 + (151 * e1 * e1 * e1 / 96) * s6 +
                    (1097 * e1 * e1 * e1 * e1 / 512) * s8;

  const extended::SinCosValue phi1SinCos = SinCos(phi1);
  const Real sinPhi1 = phi1SinCos.sin, cosPhi1 = phi1SinCos.cos;
  const Real tanPhi1 = sinPhi1 / cosPhi1;
  const Real w = 1 - kE2 * sinPhi1 * sinPhi1;
  const Real n1 = kA / std::sqrt(w);
  const Real r1 = kA * (1 - kE2) / (w * std::sqrt(w));
  const Real t1 = tanPhi1 * tanPhi1;
  const Real c1 = kEp2 * cosPhi1 * cosPhi1;
  const Real d = (easting - kFalseEasting) / (n1 * kK0);
  const Real d2 = d * d, d3 = d2 * d, d4 = d2 * d2, d5 = d4 * d, d6 = d4 * d2;

  Real lat = phi1 - (n1 * tanPhi1 / r1) *
                        (d2 / 2 - (5 + 3 * t1 + 10 * c1 - 4 * c1 * c1 - 9 * kEp2) * d4 / 24 +
                         (61 + 90 * t1 + 298 * c1 + 45 * t1 * t1 - 252 * kEp2 - 3 * c1 * c1) * d6 / 720);
  lat /= kDegree;
  if (southern) lat = -lat;
  const Real lon =
      UtmCentralMeridian(zone) + (d - (1 + 2 * t1 + c1) * d3 / 6 +
                                  (5 - 2 * c1 + 28 * t1 - 3 * c1 * c1 + 8 * kEp2 + 24 * t1 * t1) * d5 / 120) /
                                     cosPhi1 / kDegree;
  // A text for a pole lies up to a metre beyond it (the writer truncates the
  // northing, and the forward series and these formulas differ there by
  // centimetres): read as the pole itself.
  constexpr Real kPoleSpare = 2 / kMetresPerDegree;
  if (std::fabs(lat) > 90 && std::fabs(lat) <= 90 + kPoleSpare) lat = lat < 0 ? -90 : 90;
  if (!std::isfinite(lat) || !std::isfinite(lon) || std::fabs(lat) > 90) return {};
  if (!WithinBandAndZone(zone, band, lat, lon)) return {};
  return {true, {lat, lon}};
}

// Writes floor(value/divisor) mod 10^width with leading zeros (for the
// positive values written, floor is truncation).
char* WriteDigits(char* out, Real value, long long divisor, int width) {
  const long long whole = FloorToInteger(value);
  long long v = whole / divisor - (whole % divisor < 0 ? 1 : 0);
  long long modulus = 1;
  for (int i = 0; i < width; ++i) modulus *= 10;
  v = ((v % modulus) + modulus) % modulus;
  for (int i = width - 1; i >= 0; --i) {
    out[i] = static_cast<char>('0' + v % 10);
    v /= 10;
  }
  return out + width;
}

char* WriteInteger(char* out, long long v) {
  char buffer[24];
  int n = 0;
  const bool negative = v < 0;
  unsigned long long u =
      negative ? 0ULL - static_cast<unsigned long long>(v) : static_cast<unsigned long long>(v);
  do {
    buffer[n++] = static_cast<char>('0' + u % 10);
    u /= 10;
  } while (u != 0);
  if (negative) *out++ = '-';
  while (n > 0) *out++ = buffer[--n];
  return out;
}

}  // namespace

int UtmZoneOf(long double lon) {
  if (!(lon >= -180 && lon <= 180)) return 0;
  if (lon < 0) return static_cast<int>(TruncToInteger((lon + 180) / 6)) + 1;
  return static_cast<int>(TruncToInteger(lon / 6)) + 31;
}

long double UtmCentralMeridian(int zone) { return 6.0L * zone - 183; }

char UtmBandOf(long double lat) {
  if (!(lat >= -90 && lat <= 90)) return '\0';
  const int v = static_cast<int>(TruncToInteger(lat));  // toward zero
  // Between -1° and 0 the truncation gives 0, yet the point is south of the
  // equator and its northing is written with the southern false northing:
  // its band is that of its own hemisphere.
  if (v == 0 && lat < 0) return kSouthernBands.back();
  if (v < 0) {
    char band = kSouthernBands[0];
    for (int i = 0; i < static_cast<int>(kSouthernBands.size()); ++i)
      if (kSouthernLimits[i] <= v) band = kSouthernBands[i];
    return band;
  }
  char band = kNorthernBands[0];
  for (int i = 0; i < static_cast<int>(kNorthernBands.size()); ++i)
    if (kNorthernLimits[i] <= v) band = kNorthernBands[i];
  return band;
}

std::string UtmPoint::zoneText() const {
  const char text[2] = {static_cast<char>('0' + zone / 10 % 10), static_cast<char>('0' + zone % 10)};
  return std::string(text, 2);
}

UtmPoint UtmPointOf(LatLon point) {
  const long double lat = point.latitude;
  const long double lon = point.longitude;
  if (!(lat >= -90 && lat <= 90) || !(lon >= -180 && lon <= 180)) return {};
  UtmPoint out;
  out.zone = UtmZoneOf(lon);
  out.band = UtmBandOf(lat);

  const Real phi = lat * kDegree;
  const extended::SinCosValue phiSinCos = SinCos(phi);
  const Real s = phiSinCos.sin, c = phiSinCos.cos;
  const Real tan2 = (s * s) / (c * c);
  const Real nu = kA / std::sqrt(1 - kE2 * s * s);
  const Real p = (lon - UtmCentralMeridian(out.zone)) * 3600 / 10000;

  const Real sin2 = 2 * s * c, cos2 = c * c - s * s;
  const Real sin4 = 2 * sin2 * cos2, cos4 = cos2 * cos2 - sin2 * sin2;
  const Real sin6 = sin4 * cos2 + cos4 * sin2;
  const Real sin8 = 2 * sin4 * cos4;
  const Real arc = kArcA * phi - kArcB * sin2 + kArcC * sin4 - kArcD * sin6 + kArcE * sin8;

  const Real c2 = c * c;
  const Real k1 = arc * kK0;
  const Real k2 = nu * s * c * kSin1 * kSin1 * kK0 * 1e8L / 2;
  const Real k3 = (kSin1 * kSin1 * kSin1 * kSin1 * nu * s * c2 * c / 24) *
                  (5 - tan2 + 9 * kEp2 * c2 + 4 * kEp2 * kEp2 * c2 * c2) * kK0 * 1e16L;
  const Real k4 = nu * c * kSin1 * kK0 * 1e4L;
  const Real sc = kSin1 * c;
  const Real k5 = sc * sc * sc * (nu / 6) * (1 - tan2 + kEp2 * c2) * kK0 * 1e12L;

  const Real p2 = p * p;
  out.northing = k1 + k2 * p2 + k3 * p2 * p2;
  if (lat < 0) out.northing += kFalseNorthing;
  out.easting = k4 * p + k5 * p2 * p + kFalseEasting;
  if (!std::isfinite(out.northing) || !std::isfinite(out.easting)) return {};
  out.ok = true;
  return out;
}

MgrsParts MgrsPartsOf(LatLon point) {
  const UtmPoint utm = UtmPointOf(point);
  if (!utm.ok) return {};
  const long long columnNumber = TruncToInteger(utm.easting) / 100000;
  if (columnNumber < 1 || columnNumber > 8) return {};
  MgrsParts out;
  out.utm = utm;
  out.column = kColumnLetters[static_cast<std::size_t>((utm.zone - 1) % 3 * 8 + columnNumber - 1)];
  const long long northing = FloorToInteger(utm.northing);
  const long long rowNumber = northing / 100000 - (northing % 100000 < 0 ? 1 : 0);
  const long long rowIndex = (((utm.zone - 1) % 2 * 5 + 1 + rowNumber) % 20 + 20) % 20;
  out.row = kRowLettersWriting[static_cast<std::size_t>(rowIndex)];
  out.ok = true;
  return out;
}

std::string MgrsTextOf(MgrsStyle mgrsStyle, LatLon point) {
  const int style = static_cast<int>(mgrsStyle);
  if (style < 0 || style > 4) return {};
  char buffer[64];
  char* out = buffer;
  if (mgrsStyle == MgrsStyle::kUtm1m) {
    const UtmPoint utm = UtmPointOf(point);
    if (!utm.ok) return {};
    *out++ = static_cast<char>('0' + utm.zone / 10);
    *out++ = static_cast<char>('0' + utm.zone % 10);
    *out++ = ' ';
    *out++ = utm.band;
    *out++ = ' ';
    out = WriteInteger(out, TruncToInteger(utm.easting));
    *out++ = ' ';
    out = WriteInteger(out, TruncToInteger(utm.northing));
    return std::string(buffer, out);
  }
  const MgrsParts parts = MgrsPartsOf(point);
  if (!parts.ok) return {};
  static constexpr long long kDivisor[] = {0, 1, 10, 100, 1000};
  const int width = 6 - style;
  *out++ = static_cast<char>('0' + parts.utm.zone / 10);
  *out++ = static_cast<char>('0' + parts.utm.zone % 10);
  *out++ = parts.utm.band;
  *out++ = parts.column;
  *out++ = parts.row;
  out = WriteDigits(out, parts.utm.easting, kDivisor[style], width);
  out = WriteDigits(out, parts.utm.northing, kDivisor[style], width);
  return std::string(buffer, out);
}

UtmReading UtmTextToLatLon(std::string_view text) {
  std::string storage;
  const std::string_view folded = Folded(text, storage);
  std::string_view parts[4];
  int count = 0;
  for (std::size_t i = 0; i < folded.size();) {
    const auto separator = [](char c) { return c == ' ' || c == ',' || c == '\t' || c == '\r' || c == '\n'; };
    if (separator(folded[i])) {
      ++i;
      continue;
    }
    std::size_t end = i;
    while (end < folded.size() && !separator(folded[end])) ++end;
    if (count == 4) return {};  // a fifth part
    parts[count++] = folded.substr(i, end - i);
    i = end;
  }
  if (count != 4) return {};

  if (parts[0].empty() || parts[0].size() > 2) return {};
  int zone = 0;
  for (char c : parts[0]) {
    if (!IsAsciiDigit(c)) return {};
    zone = zone * 10 + (c - '0');
  }
  if (zone < 1 || zone > 61) return {};
  if (parts[1].size() != 1) return {};
  const char band = AsciiUpper(parts[1][0]);
  if (IndexIn(kBandLetters, band) < 0) return {};
  const std::optional<long double> easting = ParseDecimal(parts[2]);
  const std::optional<long double> northing = ParseDecimal(parts[3]);
  if (!easting || !northing) return {};
  return InverseUtm(zone, IndexIn(kBandLetters, band), *easting, *northing);
}

UtmReading MgrsTextToLatLon(std::string_view text) {
  std::string storage;
  const std::string_view folded = Folded(text, storage);
  // Blanks removed, letters upper-cased; at most "61XXX" + 10 digits count.
  char compact[16];
  int length = 0;
  for (char c : folded) {
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n') continue;
    if (length == static_cast<int>(sizeof compact)) return {};
    compact[length++] = AsciiUpper(c);
  }

  int zone = 0;
  int pos = 0;
  while (pos < length && pos < 2 && IsAsciiDigit(compact[pos])) zone = zone * 10 + (compact[pos++] - '0');
  if (pos == 0 || zone < 1 || zone > 61) return {};
  if (length < pos + 3) return {};
  const int band = IndexIn(kBandLetters, compact[pos]);
  const int column = IndexIn(kColumnLetters, compact[pos + 1]);
  const int row = IndexIn(kRowLetters, compact[pos + 2]);
  if (band < 0 || column < 0 || row < 0) return {};
  pos += 3;

  const int digitCount = length - pos;
  if (digitCount > 10) return {};
  for (int i = pos; i < length; ++i)
    if (!IsAsciiDigit(compact[i])) return {};
  const auto readPart = [&compact](int from, int count) {
    long long value = 0;
    for (int i = 0; i < 5; ++i) value = value * 10 + (i < count ? compact[from + i] - '0' : 0);
    return value;
  };
  const int eastingDigits = digitCount / 2;
  const long long eastingPart = readPart(pos, eastingDigits);
  const long long northingPart = readPart(pos + eastingDigits, digitCount - eastingDigits);

  // Row number within the 2,000 km cycle, then lifted to the band's floor.
  // South of the equator the band letter is written from the latitude
  // truncated toward zero, so a band letter also stands for up to one degree
  // below its lower limit (-72.95 is written with "D", whose limit is -72):
  // the floor is taken one degree lower there. A band and that degree span at
  // most 13° (1,450 km), well inside the 2,000 km cycle of the rows.
  const int g = row + 1;
  long long r = zone % 2 == 1 ? g - 1 : (g > 5 ? g - 6 : g + 14);
  const bool southern = IndexIn(kSouthernLetters, kBandLetters[static_cast<std::size_t>(band)]) >= 0;
  const long long limit = southern && band > 0 ? kBandLimits[band] - 1 : kBandLimits[band];
  const long long floorNorthing = (southern ? limit + 90 : limit) * 40000000LL / 360 / 100000 * 100000;
  while (floorNorthing > (r + 1) * 100000) r += 20;

  const int columnNumber = column + 1 - kColumnOffset[zone % 3];
  if (columnNumber < 1 || columnNumber > 8) return {};
  const Real easting = columnNumber * kSquare + eastingPart;
  const Real northing = r * kSquare + northingPart;
  return InverseUtm(zone, band, easting, northing);
}

}  // namespace velmora
