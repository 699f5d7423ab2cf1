#include "grid/cell_style.h"

#include <charconv>
#include <string>

#include "grid/designations.h"

namespace velmora::grid {

bool IsNumericForAlignment(std::string_view text) {
  std::string t(text);
  if (const auto comma = t.find(','); comma != std::string::npos) t.erase(comma, 1);
  const auto first = t.find_first_not_of(" \t");
  if (first == std::string::npos) return false;
  const auto last = t.find_last_not_of(" \t");
  std::string_view v(t.data() + first, last - first + 1);
  if (!v.empty() && (v.front() == '+' || v.front() == '-')) {
    v.remove_prefix(1);
    if (!v.empty() && (v.front() == '+' || v.front() == '-')) return false;
  }
  if (v.empty() || v.front() == 'i' || v.front() == 'I' || v.front() == 'n' || v.front() == 'N') return false;
  double value = 0;
  const auto result = std::from_chars(v.data(), v.data() + v.size(), value, std::chars_format::general);
  return result.ec == std::errc() && result.ptr == v.data() + v.size();
}

CellColour DataCellColour(const TableDocument& doc, int col) {
  const Designations& d = doc.designations();
  if (col > 0 && (col == d.latCol || col == d.lonCol)) return CellColour::LatLon;
  if (IsPlaceNameColumn(doc, col)) return CellColour::PlaceName;
  return CellColour::Default;
}

}  // namespace velmora::grid
