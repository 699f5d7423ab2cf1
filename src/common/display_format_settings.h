#pragma once
// The user's display-format settings: how coordinates, plane/geocentric
// coordinates, mesh codes, MGRS and Natural Area Codes are written as text.
//
// Plain data. The settings window edits one instance; every formatting routine
// receives it by const reference at the moment of use. The settings file keeps
// each field under the section/key named beside it; a missing key reads as the
// default given here. Ranges are those of the settings window; the struct
// itself does not clamp, callers that take values from outside (settings file,
// command line) clamp to the stated range.

#include <algorithm>

namespace velmora {

/// The coordinate style commands write by default ("10進" / "60進").
enum class LatLonStyle { Decimal = 0, Sexagesimal = 1 };

/// The five sexagesimal notations, in the order of their radio items:
///   HemispherePrefix  N 35ﾟ42'36.0659"
///   HemisphereSuffix  35ﾟ42'36.0659" N
///   Kanji             北緯35度42分36.0659秒
///   Packed            354236.0659           (DDMMSS.s / DDDMMSS.s)
///   Surveying         35°.42′36″0659
enum class SexagesimalStyle {
  HemispherePrefix = 0,
  HemisphereSuffix = 1,
  Kanji = 2,
  Packed = 3,
  Surveying = 4
};

/// The layouts of the standard third-mesh code, in the order of their radio
/// items: Plain "53394654", Grouped "5339-46-54", Paired "5339-4654".
enum class MeshCodeLayout { Plain = 0, Grouped = 1, Paired = 2 };

/// The UTM/MGRS styles, in the order of their radio items: UTM without grid
/// ID at 1 m ("54 S 392420 3952437"), MGRS at 1, 10, 100 and 1000 m, and
/// All (every one of them, a column each).
enum class UtmStyle { Utm1m = 0, Mgrs1m = 1, Mgrs10m = 2, Mgrs100m = 3, Mgrs1km = 4, All = 5 };

struct DisplayFormatSettings {
  /// Default coordinate style written by commands (`RadioGroupLatLonStyle`).
  /// Decimal degrees ("10進", 0) or sexagesimal ("60進", 1) in the style of
  /// `sexagesimalStyle`. Settings file "表示書式" / "緯度経度".
  LatLonStyle latLonStyle = LatLonStyle::Decimal;

  /// Sexagesimal style (`RadioGroup60Style`), range 0-4:
  ///   0  N 35ﾟ42'36.0659"      (hemisphere prefix, half-width marks)
  ///   1  35ﾟ42'36.0659" N      (hemisphere suffix)
  ///   2  北緯35度42分36.0659秒  (kanji marks)
  ///   3  354236.0659           (packed DDMMSS.s / DDDMMSS.s)
  ///   4  35°.42′36″0659        (surveying form)
  /// Settings file "表示書式" / "60進書式".
  SexagesimalStyle sexagesimalStyle = SexagesimalStyle::HemispherePrefix;

  /// Decimals of decimal degrees (`SpinEditDecimalLatLon`). Range 0-18.
  /// Settings file "表示桁数" / "10進表記".
  int decimalDigits = 8;

  /// Decimal degrees padded with zeros to exactly `decimalDigits` decimals and
  /// right-aligned in 20 characters (`CheckBoxZeroFill`, "0で桁を揃える");
  /// when false, trailing zeros are dropped. Settings file "表示桁数" /
  /// "10進表記ゼロ桁埋め" (1/0).
  bool zeroFill = false;

  /// Decimals of the seconds in every sexagesimal style
  /// (`SpinEditHexadecimalLatLon`). Range 0-18. Settings file "表示桁数" /
  /// "60進表記".
  int secondDigits = 4;

  /// Decimals of plane rectangular and geocentric X, Y, Z in metres
  /// (`SpinEditXYZ`). Range 0-12. Settings file "表示桁数" / "XY,XYZ".
  int xyzDigits = 4;

  /// Mesh-code text layout (`RadioGroupMeshType`), items 0-2. Settings file
  /// "表示書式" / "メッシュコード".
  MeshCodeLayout meshType = MeshCodeLayout::Grouped;

  /// MGRS/UTM style (`RadioGroupUTMStyle`), items 0-5. Settings file
  /// "表示書式" / "UTM".
  UtmStyle utmStyle = UtmStyle::Mgrs1m;

  /// Characters per Natural Area Code axis (`SpinEditNACLength`). Range 3-12.
  /// Settings file "表示書式" / "NAC".
  int nacLength = 8;
};

/// Valid ranges of the integer fields, for whoever reads them from outside.
struct DisplayFormatRanges {
  static constexpr int kLatLonStyleMax = 1;
  static constexpr int kSexagesimalStyleMax = 4;
  static constexpr int kDecimalDigitsMax = 18;
  static constexpr int kSecondDigitsMax = 18;
  static constexpr int kXyzDigitsMax = 12;
  static constexpr int kMeshTypeMax = 2;
  static constexpr int kUtmStyleMax = 5;
  static constexpr int kNacLengthMin = 3;
  static constexpr int kNacLengthMax = 12;
};

/// Sample coordinates the settings window starts with (`EditLat`, `EditLon`).
inline constexpr const char* kSampleLatitudeText = "35.7100183";
inline constexpr const char* kSampleLongitudeText = "139.8107335";

/// The styles as the settings file, the radio groups and the command line
/// number them; a number out of range is clamped. The only places where a
/// style is a number.
inline LatLonStyle LatLonStyleFromIndex(int index) {
  return static_cast<LatLonStyle>(std::clamp(index, 0, DisplayFormatRanges::kLatLonStyleMax));
}
inline SexagesimalStyle SexagesimalStyleFromIndex(int index) {
  return static_cast<SexagesimalStyle>(std::clamp(index, 0, DisplayFormatRanges::kSexagesimalStyleMax));
}
inline MeshCodeLayout MeshCodeLayoutFromIndex(int index) {
  return static_cast<MeshCodeLayout>(std::clamp(index, 0, DisplayFormatRanges::kMeshTypeMax));
}
inline UtmStyle UtmStyleFromIndex(int index) {
  return static_cast<UtmStyle>(std::clamp(index, 0, DisplayFormatRanges::kUtmStyleMax));
}
inline int IndexOf(LatLonStyle style) { return static_cast<int>(style); }
inline int IndexOf(SexagesimalStyle style) { return static_cast<int>(style); }
inline int IndexOf(MeshCodeLayout layout) { return static_cast<int>(layout); }
inline int IndexOf(UtmStyle style) { return static_cast<int>(style); }

}  // namespace velmora
