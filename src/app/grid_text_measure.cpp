/*
 * Estimates column text widths cheaply, then measures only the likeliest candidates exactly. Each
 * character's advance is measured once and cached, in a flat table for the BMP and a hash for the
 * rest. A cell's estimate is the sum of its characters' advances, and only the cells with the
 * largest sums are laid out in full through QFontMetrics. setFont empties both caches, so cached
 * advances always match the current font.
 */
#include "app/grid_text_measure.h"

#include <QString>
#include <algorithm>
#include <functional>
#include <queue>

namespace velmora::app {
namespace {

constexpr char32_t kReplacement = 0xFFFD;

// The next code point of `s` from `i` (advanced past it); a broken sequence
// is one replacement character per byte, as the text conversion makes it.
char32_t NextCodePoint(std::string_view s, std::size_t& i) {
  const auto b0 = static_cast<unsigned char>(s[i++]);
  if (b0 < 0x80) return b0;
  // The lead byte gives the sequence length. A stray continuation byte (0x80 to 0xBF) as lead
  // gives length 0 and one replacement.
  int length = b0 >= 0xF0 ? 4 : b0 >= 0xE0 ? 3 : b0 >= 0xC0 ? 2 : 0;
  // A sequence cut off by the end of the text also yields one replacement and consumes only its
  // lead byte.
  if (length == 0 || i + static_cast<std::size_t>(length - 1) > s.size()) return kReplacement;
  // Keeps the lead byte's payload bits: for length 3, 0x7F >> 3 = 0x0F keeps the low four bits.
  char32_t c = b0 & (0x7F >> length);
  for (int k = 1; k < length; ++k) {
    const auto b = static_cast<unsigned char>(s[i]);
    if ((b & 0xC0) != 0x80) return kReplacement;
    c = (c << 6) | (b & 0x3F);
    ++i;
  }
  return c;
}

}  // namespace

GridTextMeasure::GridTextMeasure(const QFont& font) : metrics_(font), bmp_(0x10000, -1) {}

void GridTextMeasure::setFont(const QFont& font) {
  metrics_ = QFontMetrics(font);
  std::fill(bmp_.begin(), bmp_.end(), -1);
  astral_.clear();
}

int GridTextMeasure::textWidth(std::string_view utf8) const {
  return metrics_.horizontalAdvance(QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size())));
}

int GridTextMeasure::advance(char32_t c) {
  if (c < 0x10000) {
    std::int32_t& known = bmp_[c];
    if (known < 0) known = metrics_.horizontalAdvance(QString(QChar(static_cast<char16_t>(c))));
    return known;
  }
  if (auto it = astral_.constFind(c); it != astral_.constEnd()) return *it;
  const char32_t one[] = {c};
  const int width = metrics_.horizontalAdvance(QString::fromUcs4(one, 1));
  astral_.insert(c, width);
  return width;
}

int GridTextMeasure::characterSum(std::string_view utf8) {
  int sum = 0;
  for (std::size_t i = 0; i < utf8.size();) sum += advance(NextCodePoint(utf8, i));
  return sum;
}

int GridTextMeasure::widestTextWidth(const grid::Grid& grid, int col, int cap) {
  // The rows with the largest character sums, smallest on top.
  using Candidate = std::pair<int, int>;  // sum, row
  std::priority_queue<Candidate, std::vector<Candidate>, std::greater<>> top;
  for (int r = 0; r < grid.rowCount(); ++r) {
    const std::string_view text = grid.cell(col, r);
    if (text.empty()) continue;
    const int sum = characterSum(text);
    // The min-heap holds at most kExactCandidates rows, so each new sum is compared with the
    // smallest one kept. An equal sum does not displace it.
    if (static_cast<int>(top.size()) < kExactCandidates) {
      top.emplace(sum, r);
    } else if (sum > top.top().first) {
      top.pop();
      top.emplace(sum, r);
    }
  }
  int widest = 0;
  for (; !top.empty(); top.pop()) {
    widest = std::max(widest, textWidth(grid.cell(col, top.top().second)));
    // Stops early once past cap, since the caller only needs to know that the column exceeds cap.
    if (widest > cap) break;
  }
  return widest;
}

}  // namespace velmora::app
