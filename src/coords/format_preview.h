#pragma once
// The live preview of the settings window: sample texts of a coordinate pair
// in the chosen formats and the theoretical precision the chosen digits give.

#include <array>
#include <string>
#include <string_view>

#include "common/display_format_settings.h"

namespace velmora {

/// Everything the settings window shows for one sample pair.
struct FormatPreview {
  /// false when the pair is not a valid coordinate pair; then the window says
  /// `kInvalidSampleMessage`, clears the default-style samples and keeps its
  /// other captions as they were (all texts here are empty).
  bool ok = false;

  /// Decimal degrees with as many decimals as their general form has
  /// (`LabelLat`, `LabelLon`), e.g. " 35.7100183".
  std::string latitude;
  std::string longitude;
  /// Decimal degrees with the settings' decimals (`LabelFormatLat`,
  /// `LabelFormatLon`): all N decimals with zero fill, else at most as many as
  /// the line above; right-aligned in decimals + 4 characters.
  std::string formattedLatitude;
  std::string formattedLongitude;
  /// The five sexagesimal styles: latitude, "\n", longitude.
  std::array<std::string, 5> sexagesimalItems;
  /// Default-style samples: the formatted decimal texts, or the chosen
  /// sexagesimal style's texts when the default style is sexagesimal.
  std::string defaultLatitude;
  std::string defaultLongitude;
  /// Theoretical precision at the sample latitude, e.g.
  /// "南北 ± 0.0011095363 m" and "東西 ± 0.0009049262 m" for 8 decimals, and
  /// the same for the seconds decimals of the sexagesimal styles.
  std::string latitudeErrorDecimal;
  std::string longitudeErrorDecimal;
  std::string latitudeErrorSexagesimal;
  std::string longitudeErrorSexagesimal;
};

/// Message of the settings window for a sample pair that is not valid.
inline constexpr std::string_view kInvalidSampleMessage = "緯度経度が不適当";

/// Builds the preview of the sample pair under `settings`.
FormatPreview BuildFormatPreview(std::string_view latitudeText, std::string_view longitudeText,
                                 const DisplayFormatSettings& settings);

}  // namespace velmora
