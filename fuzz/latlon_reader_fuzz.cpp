// Arbitrary bytes as a latitude/longitude pair: the reader must never crash or
// hang, and whatever it accepts must come out as texts that read back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "common/display_format_settings.h"
#include "common/number_format.h"
#include "coords/half_width.h"
#include "coords/latlon_reader.h"
#include "coords/latlon_text.h"

namespace {

void Require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Two bytes choose the settings; the rest is "LAT<TAB>LON".
  velmora::DisplayFormatSettings settings;
  settings.decimalDigits = data[0] % 19;
  settings.zeroFill = (data[0] & 0x80) != 0;
  settings.secondDigits = data[1] % 19;
  settings.latLonStyle = static_cast<velmora::LatLonStyle>((data[1] >> 5) & 1);
  settings.sexagesimalStyle = static_cast<velmora::SexagesimalStyle>(((data[0] >> 6) + (data[1] >> 6)) % 5);
  const std::string_view text(reinterpret_cast<const char*>(data + 2), size - 2);
  const std::size_t tab = text.find('\t');
  const std::string_view lat = text.substr(0, tab);
  const std::string_view lon = tab == std::string_view::npos ? std::string_view() : text.substr(tab + 1);

  (void)velmora::ToHalfWidth(text);
  (void)velmora::ReadSexagesimal(text);
  (void)velmora::ReadLatitude(text);
  (void)velmora::ReadLongitude(text);

  const velmora::LatLonConversion conversion = velmora::ConvertLatLonText(lat, lon, settings);
  if (!conversion.ok) {
    for (const std::string& slot : conversion.texts.slots) Require(slot.empty());
    return 0;
  }
  // Decimal degrees are numbers within range.
  const auto latValue = velmora::ParseDecimal(conversion.texts[0]);
  const auto lonValue = velmora::ParseDecimal(conversion.texts[1]);
  Require(latValue && *latValue >= -90 && *latValue <= 90);
  Require(lonValue && *lonValue >= -180 && *lonValue <= 180);
  // Every written notation reads back (a packed number needs its point; the
  // reader takes no sexagesimal text of 180 degrees or more, so a longitude
  // that is written as 180° does not).
  if (*lonValue <= -179.99 || *lonValue >= 179.99) return 0;
  for (int style = 0; style < 5; ++style) {
    if (style == 3 && settings.secondDigits == 0) continue;
    Require(
        velmora::CheckLatLon(conversion.texts[2 * style + 2], conversion.texts[2 * style + 3], settings).ok);
  }
  Require(velmora::CheckLatLon(conversion.texts[12], conversion.texts[13], settings).ok ||
          (settings.latLonStyle == velmora::LatLonStyle::Sexagesimal &&
           settings.sexagesimalStyle == velmora::SexagesimalStyle::Packed && settings.secondDigits == 0));
  (void)velmora::PairToDecimalText(lat, lon, settings);
  return 0;
}
