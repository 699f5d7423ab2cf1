#pragma once
// A document filled from a table written out in the test: its rows from row 1
// and its columns from column 1, record numbers and column letters written.

#include <algorithm>
#include <string>
#include <vector>

#include "grid/document.h"

namespace velmora::testsupport {

/// Fills `doc` with `rows` (at least `columns` columns wide) and sets its
/// title row.
inline void FillDocument(grid::TableDocument& doc, const std::vector<std::vector<std::string>>& rows,
                         bool titleRow = true, int columns = 0) {
  for (const auto& r : rows) columns = std::max(columns, static_cast<int>(r.size()));
  grid::Grid& g = doc.grid();
  g.resize(columns + 1, static_cast<int>(rows.size()) + 1);
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      g.setCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
  g.writeRecordNumbers();
  doc.setTitleRow(titleRow);
  doc.writeColumnLetters();
}

}  // namespace velmora::testsupport
