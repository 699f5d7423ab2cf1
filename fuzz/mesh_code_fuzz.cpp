// Arbitrary bytes as a mesh code: decoding must never crash, and a decoded
// cell must encode back to the code's own eight digits. The first 16 bytes
// also serve as a latitude/longitude pair: every level's code must extend
// the coarser ones and name a cell that holds the point.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "common/display_format_settings.h"
#include "coords/mesh_code.h"

namespace {

using velmora::MeshType;

void Require(bool condition) {
  if (!condition) std::abort();
}

bool Covered(long double lat, long double lon) { return lat >= 20 && lat <= 46 && lon >= 122 && lon <= 154; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view text(reinterpret_cast<const char*>(data), size);
  const std::optional<velmora::MeshCell> cell = velmora::MeshCellOf(text);
  if (cell) {
    Require(cell->north > cell->south && cell->east > cell->west);
    if (Covered(cell->centre.latitude, cell->centre.longitude)) {
      const std::string centre = velmora::MeshCodeOf(MeshType::kStandard, cell->centre);
      Require(velmora::MeshCodeOf(MeshType::kStandard, cell->southWest()) == centre);
      const std::optional<velmora::MeshCell> again = velmora::MeshCellOf(centre);
      Require(again && again->south == cell->south && again->west == cell->west);
    }
    const velmora::DisplayFormatSettings settings;
    Require(velmora::MeshCodeToPoints(text, settings).has_value());
  } else {
    Require(!velmora::MeshCodeToPoints(text, velmora::DisplayFormatSettings()).has_value());
  }

  if (size >= 16) {
    double lat, lon;
    std::memcpy(&lat, data, 8);
    std::memcpy(&lon, data + 8, 8);
    const std::string standard = velmora::MeshCodeOf(MeshType::kStandard, {lat, lon});
    Require(standard.empty() == !Covered(lat, lon));
    if (!standard.empty()) {
      for (int type = 4; type <= 9; ++type) {
        const std::string code = velmora::MeshCodeOf(static_cast<MeshType>(type), {lat, lon});
        Require(code.compare(0, 8, standard) == 0);
      }
      Require(velmora::MeshCodeOf(MeshType::kQuarter, {lat, lon})
                  .compare(0, 9, velmora::MeshCodeOf(MeshType::kHalf, {lat, lon})) == 0);
      Require(velmora::MeshCodeOf(MeshType::kExtended1m, {lat, lon})
                  .compare(0, 12, velmora::MeshCodeOf(MeshType::kExtended10m, {lat, lon})) == 0);
      const std::optional<velmora::MeshCell> own = velmora::MeshCellOf(standard);
      Require(own.has_value());
      Require(own->south <= lat + 1e-9L && own->north > lat - 1e-9L);
      Require(own->west <= lon + 1e-9L && own->east > lon - 1e-9L);
    }
  }
  return 0;
}
