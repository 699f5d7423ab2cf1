/*
 * Builds the texts that the format settings window shows for one sample coordinate.
 * ConvertLatLonText supplies the decimal pair at texts 0 and 1 and five sexagesimal pairs after
 * it. The decimal pair is reformatted both at its own precision and at the configured digits.
 * Metre errors for both digit settings come from the metres per arc-second at the sample latitude.
 * Any conversion or parse failure returns a preview with ok false.
 */
#include "coords/format_preview.h"

#include <algorithm>
#include <cmath>

#include "common/number_format.h"
#include "coords/latlon_text.h"

namespace velmora {
namespace {

// Characters after the first "." (the whole length when there is none, as the
// caption rules count it).
int DecimalsAfterPoint(std::string_view text) {
  // "35.6812" gives 4 and "12." gives 0, while "139", which has no point, gives 3.
  const std::size_t point = text.find('.');
  const std::size_t position = point == std::string_view::npos ? 0 : point + 1;
  return static_cast<int>(text.size() - position);
}

std::string FixedInWidth(long double value, int decimals) {
  // The width is decimals plus 4: with 6 decimals, 139.691700 fills all 10 columns, and 35.681200
  // gets one leading space.
  return FormatText("%*.*f", {decimals + 4, decimals, value});
}

std::string PrecisionText(std::string_view axis, long double metres) {
  std::string format(axis);
  format += " ± %*.*f m";
  return FormatText(format, {12, 10, metres});
}

}  // namespace

FormatPreview BuildFormatPreview(std::string_view latitudeText, std::string_view longitudeText,
                                 const DisplayFormatSettings& settings) {
  FormatPreview preview;
  const LatLonConversion conversion = ConvertLatLonText(latitudeText, longitudeText, settings);
  if (!conversion.ok) return preview;
  const auto lat = ParseDecimal(conversion.texts[0]);
  const auto lon = ParseDecimal(conversion.texts[1]);
  if (!lat || !lon) return preview;

  // Each axis keeps its own number of digits from the converted text.
  const int decimalsLat = DecimalsAfterPoint(conversion.texts[0]);
  const int decimalsLon = DecimalsAfterPoint(conversion.texts[1]);
  preview.latitude = FixedInWidth(*lat, decimalsLat);
  preview.longitude = FixedInWidth(*lon, decimalsLon);

  const int n = std::clamp(settings.decimalDigits, 0, DisplayFormatRanges::kDecimalDigitsMax);
  // With zero fill, every value shows exactly n decimals. Without it, a value is cut to n only
  // when it has more: 4 decimals stay at 4 when n is 6, and become 2 when n is 2.
  if (settings.zeroFill) {
    preview.formattedLatitude = FixedInWidth(*lat, n);
    preview.formattedLongitude = FixedInWidth(*lon, n);
  } else {
    preview.formattedLatitude = FixedInWidth(*lat, std::min(DecimalsAfterPoint(preview.latitude), n));
    preview.formattedLongitude = FixedInWidth(*lon, std::min(DecimalsAfterPoint(preview.longitude), n));
  }

  for (int k = 0; k < 5; ++k) {
    // Pair k sits at texts 2k+2 and 2k+3, latitude above longitude.
    preview.sexagesimalItems[k] = conversion.texts[2 * k + 2] + "\n" + conversion.texts[2 * k + 3];
  }
  if (settings.latLonStyle == LatLonStyle::Sexagesimal) {
    const int k = IndexOf(settings.sexagesimalStyle);
    // The index of the configured sexagesimal style picks the default pair; with any other
    // latitude/longitude style, the decimal formatting becomes the default.
    preview.defaultLatitude = conversion.texts[2 * k + 2];
    preview.defaultLongitude = conversion.texts[2 * k + 3];
  } else {
    preview.defaultLatitude = preview.formattedLatitude;
    preview.defaultLongitude = preview.formattedLongitude;
  }

  // One unit in the last decimal place of degrees, in arc-seconds: n of 5 gives 3600 × 1e-5 =
  // 0.036, and n of 0 gives a whole degree, 3600.
  const long double arcDecimal = n < 1 ? 3600.0L : 3600.0L * std::pow(10.0L, -n);
  const int s = std::clamp(settings.secondDigits, 0, DisplayFormatRanges::kSecondDigitsMax);
  // One unit in the last place of the seconds: s of 2 gives 0.01, and s of 0 gives a whole second.
  const long double arcSexagesimal = s < 1 ? 1.0L : std::pow(10.0L, -s);
  // Metres per arc-second along the meridian and along the parallel, both taken at the sample
  // latitude.
  const long double ns = MetresPerArcSecondNS(*lat);
  const long double ew = MetresPerArcSecondEW(*lat);
  preview.latitudeErrorDecimal = PrecisionText("南北", ns * arcDecimal);
  preview.longitudeErrorDecimal = PrecisionText("東西", ew * arcDecimal);
  preview.latitudeErrorSexagesimal = PrecisionText("南北", ns * arcSexagesimal);
  preview.longitudeErrorSexagesimal = PrecisionText("東西", ew * arcSexagesimal);
  preview.ok = true;
  return preview;
}

}  // namespace velmora
