/*
 * Decides how a grid data cell is drawn: a numeric test for right alignment, and a colour class
 * from the document's column designations.
 */
#include "grid/cell_style.h"

#include <string>

#include "common/number_format.h"
#include "grid/designations.h"

namespace velmora::grid {

bool IsNumericForAlignment(std::string_view text) {
  std::string t(text);
  if (const auto comma = t.find(','); comma != std::string::npos) t.erase(comma, 1);
  const auto first = t.find_first_not_of(" \t");
  // An all-blank or empty text is never numeric.
  if (first == std::string::npos) return false;
  const auto last = t.find_last_not_of(" \t");
  return ParseDecimal(std::string_view(t).substr(first, last - first + 1)).has_value();
}

CellColour DataCellColour(const TableDocument& doc, int col) {
  const Designations& d = doc.designations();
  // Column 0 never gets the latitude/longitude colour, even when a designation names it.
  if (col > 0 && (col == d.latCol || col == d.lonCol)) return CellColour::LatLon;
  if (IsPlaceNameColumn(doc, col)) return CellColour::PlaceName;
  return CellColour::Default;
}

}  // namespace velmora::grid
