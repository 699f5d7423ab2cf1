#pragma once
// Text widths in the grid font, for fitting column widths.
//
// A whole column is measured in one pass over its bytes: each text's width is
// first taken as the sum of its characters' advances (kept per character),
// and only the texts that come out widest are then measured exactly as Qt
// lays them out (kerning, fallback fonts). A million-row column so costs one
// table lookup per character instead of a text layout per cell.

#include <QFont>
#include <QFontMetrics>
#include <QHash>
#include <cstdint>
#include <string_view>
#include <vector>

#include "grid/grid.h"

namespace velmora::app {

class GridTextMeasure {
 public:
  explicit GridTextMeasure(const QFont& font = QFont());

  void setFont(const QFont& font);

  /// The width of one UTF-8 text as Qt lays it out, in pixels.
  int textWidth(std::string_view utf8) const;

  /// The widest text of column `col` (rows 0 to the last), measured exactly
  /// among the kExactCandidates texts whose character sums are largest.
  /// When that is above `cap` the answer is just some width above `cap`.
  int widestTextWidth(const grid::Grid& grid, int col, int cap);

  /// How many of the widest-looking texts are measured exactly.
  static constexpr int kExactCandidates = 32;

 private:
  int characterSum(std::string_view utf8);
  int advance(char32_t c);

  QFontMetrics metrics_;
  std::vector<std::int32_t> bmp_;  ///< advance per BMP character, -1 while unknown
  QHash<char32_t, int> astral_;
};

}  // namespace velmora::app
