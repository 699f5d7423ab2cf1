#pragma once
// Universal Transverse Mercator coordinates and Military Grid Reference
// System texts, written from and read back to latitude/longitude.
//
// Ellipsoid: a = 6378137 m, b = 6356752.314 m (GRS80 rounded to the
// millimetre), scale factor k0 = 0.9996, false easting 500000 m, false
// northing 10000000 m in the southern hemisphere. Standard zones of 6° only:
// the Norway and Svalbard exceptions are not applied, and longitude 180 is
// written as zone 61.
//
// Formulas:
// - Forward: the classic hand-computation series in powers of the longitude
//   difference p = Δλ/10000″ with the constants K1..K5 and sin 1″ (the form
//   of the US Army's UTM grid tables, TM 5-241-8), with the meridian arc
//   S = A′φ - B′ sin 2φ + C′ sin 4φ - D′ sin 6φ + E′ sin 8φ,
//   A′ = 6367449.146, B′ = 16038.42955, C′ = 16.83261333, D′ = 0.021984404,
//   E′ = 0.000312705. The series stops at p⁴ (northing) and p³ (easting), so
//   its northings differ from an exact transverse Mercator by a few
//   centimetres in Japan. That is the program's notation: texts must match
//   what users already hold, so this is kept as it is.
// - Inverse: the footpoint-latitude series of J. P. Snyder, "Map
//   Projections — A Working Manual" (USGS Professional Paper 1395, 1987),
//   chapter 8, the ellipsoidal inverse of the transverse Mercator.
// All intermediate values are long double.
//
// Out-of-domain input and texts that cannot be read give a result with
// ok = false; nothing here throws.

#include <string>
#include <string_view>

#include "coords/latlon.h"

namespace velmora {

/// `UtmZoneOf`: zone of a longitude in decimal degrees (-180..180):
/// trunc((lon + 180)/6) + 1 west of Greenwich, trunc(lon/6) + 31 east of it.
/// -180 is zone 1, 180 is zone 61. 0 for a longitude outside -180..180.
int UtmZoneOf(long double lon);

/// Central meridian of `zone` in degrees: 6·zone - 183.
long double UtmCentralMeridian(int zone);

/// `UtmBandOf`: latitude band letter of a latitude in decimal degrees
/// (-90..90). The latitude is truncated toward zero first, so -8.5 is "M";
/// 72..83 is "X" and 84 and above is "Z". Between -1 and 0 the band is "M",
/// the band of the southern hemisphere whose false northing the point gets
/// (not "N", which every reader would place about 1,950 km north). '\0'
/// outside -90..90.
char UtmBandOf(long double lat);

/// Result of `UtmPointOf`.
struct UtmPoint {
  bool ok = false;           ///< false for input outside the domain; then nothing else is set
  int zone = 0;              ///< 1..61
  char band = 0;             ///< latitude band letter "CDEFGHJKLMNPQRSTUVWX" or "A"/"Z" at the edges
  long double easting = 0;   ///< metres, false easting 500000 included
  long double northing = 0;  ///< metres, plus 10000000 south of the equator

  /// The zone in two digits with a leading zero: "05", "54".
  std::string zoneText() const;
};

/// `UtmPointOf`: the UTM coordinates of a point: latitude in decimal degrees
/// north, -90..90; longitude in decimal degrees east, -180..180.
UtmPoint UtmPointOf(LatLon point);

/// Result of `MgrsPartsOf`: the UTM point and its 100 km square letters.
struct MgrsParts {
  bool ok = false;  ///< false for input outside the domain
  UtmPoint utm;
  char column = 0;  ///< 100 km column letter, "ABCDEFGHJKLMNPQRSTUVWXYZ"
  char row = 0;     ///< 100 km row letter, "ABCDEFGHJKLMNPQRSTUV"
};

/// `MgrsPartsOf`: as `UtmPointOf` plus the 100 km square letters. ok is also
/// false when the easting lies outside the zone's eight 100 km columns
/// (100000..900000 m), which happens only far outside the zone.
MgrsParts MgrsPartsOf(LatLon point);

/// Text styles of `MgrsTextOf`.
enum class MgrsStyle {
  kUtm1m = 0,     ///< "54 S 392420 3952437": zone, band, easting, northing in whole metres
  kMgrs1m = 1,    ///< "54SUE9242052437"
  kMgrs10m = 2,   ///< "54SUE92425243" (GSI's UTM notation)
  kMgrs100m = 3,  ///< "54SUE924524"
  kMgrs1km = 4,   ///< "54SUE9252"
};

/// `MgrsTextOf`: the point written in `style`. Digits are truncated, never
/// rounded, so each text names the square whose south-west corner is at or
/// below the point. Empty for a value outside the enumeration or input
/// outside the domain of `MgrsPartsOf`.
std::string MgrsTextOf(MgrsStyle style, LatLon point);

/// A point read from a UTM or MGRS text. Both readers check what they read:
/// the point must be finite and lie within the text's latitude band and
/// zone (half a degree to spare, and a southern band also covers the degree
/// below its limit, as the writer truncates toward zero); otherwise ok is
/// false.
struct UtmReading {
  bool ok = false;  ///< false when the text cannot be read; then the point is (0, 0)
  LatLon point;     ///< decimal degrees
};

/// `UtmTextToLatLon`: reads "zone band easting northing", the four parts
/// separated by blanks and/or commas ("54 S 392420 3952437",
/// "54,S,392420.5,3952437"). The zone is a whole number 1..61, the band one
/// of the letters "ACDEFGHJKLMNPQRSTUVWXZ" (lower case accepted; "A".."M"
/// mean the southern hemisphere), easting and northing decimal numbers in
/// metres. Full-width forms are folded first. ok = false for any other text.
UtmReading UtmTextToLatLon(std::string_view text);

/// `MgrsTextToLatLon`: reads "54SUE9242052437" and its shorter forms: zone
/// (two digits, or one digit followed by the band letter), band, column
/// letter, row letter, then 0..10 digits, the first half (rounded down) for
/// the easting and the rest for the northing, each padded on the right with
/// zeros to 5 digits (so "54SUE92425243" is the south-west corner of its
/// 10 m square). The 100 km row is placed by the band; a southern band
/// letter also covers the degree below its lower limit, where the writer puts
/// it. Letters are upper-cased first; blanks anywhere and
/// full-width forms are allowed. ok = false when a part is missing, a letter
/// is not in its table (the column letter must belong to the zone's set of
/// eight), or a character is left over.
UtmReading MgrsTextToLatLon(std::string_view text);

}  // namespace velmora
