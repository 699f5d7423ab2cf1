#pragma once
// The choices of the small dialogs around the coordinate format commands.
//
// Plain data: each dialog starts from the user's display-format settings
// (`FromSettings`), lets the user change its fields, and on OK the command
// copies them back (`ApplyTo`). Fields are not clamped here; `ApplyTo` clamps
// to the ranges of DisplayFormatRanges so that values from outside (command
// line) cannot leave the settings out of range.

#include <algorithm>

#include "common/display_format_settings.h"

namespace velmora {

/// "小数点位置" (`TDecimalPointPositionForm`), shown by "緯度経度変換(⇒10進)":
/// "緯度経度10進表記の小数点以下桁数".
struct DecimalPointPositionOptions {
  /// Decimals of the decimal degrees written (`SpinEditDecimalLatLon`), 0-18.
  int decimalDigits = 8;

  static DecimalPointPositionOptions FromSettings(const DisplayFormatSettings& settings) {
    return {settings.decimalDigits};
  }
  void ApplyTo(DisplayFormatSettings& settings) const {
    settings.decimalDigits = std::clamp(decimalDigits, 0, DisplayFormatRanges::kDecimalDigitsMax);
  }
};

/// "60進表記書式" (`TSelectSexagesimalTypeForm`), shown by
/// "緯度経度変換(⇒60進)".
struct SexagesimalTypeOptions {
  /// "秒の小数点以下桁数" (`SpinEditHexadecimalLatLon`), 0-18. The dialog
  /// writes a change to the settings at once (so its samples show it).
  int secondDigits = 4;
  /// "緯度経度60進書式" (`RadioGroup60Style`): sexagesimal style 0-4.
  SexagesimalStyle sexagesimalStyle = SexagesimalStyle::HemispherePrefix;

  static SexagesimalTypeOptions FromSettings(const DisplayFormatSettings& settings) {
    return {settings.secondDigits, settings.sexagesimalStyle};
  }
  void ApplyTo(DisplayFormatSettings& settings) const {
    settings.secondDigits = std::clamp(secondDigits, 0, DisplayFormatRanges::kSecondDigitsMax);
    settings.sexagesimalStyle = SexagesimalStyleFromIndex(IndexOf(sexagesimalStyle));
  }
};

/// "XYZ変換" (`TSelectXYZKetaForm`): "小数点以下の桁" of geocentric X, Y, Z.
struct XyzDigitsOptions {
  /// `SpinEditXYZ`, 0-12.
  int xyzDigits = 4;

  static XyzDigitsOptions FromSettings(const DisplayFormatSettings& settings) { return {settings.xyzDigits}; }
  void ApplyTo(DisplayFormatSettings& settings) const {
    settings.xyzDigits = std::clamp(xyzDigits, 0, DisplayFormatRanges::kXyzDigitsMax);
  }
};

/// The choice of the one-column dialog (`AskSourceColumn`,
/// `TSelectOneColForConvLatLonForm`). OK is offered only once a column is
/// chosen, so an accepted choice always names a grid column.
struct SourceColumnChoice {
  /// Grid column 1 … last, or 0 while nothing is chosen.
  int column = 0;
  bool chosen() const { return column > 0; }
};

}  // namespace velmora
