#include "grid/table_edit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <stdexcept>

#include "common/ascii_case.h"
#include "grid/column_letters.h"
#include "grid/command_frame.h"
#include "grid/csv_writer.h"

namespace velmora::grid {
namespace {

// Where a designated column goes when `count` columns are inserted at `at`
// (count > 0) or deleted from `at` on (count < 0); 0 when it was deleted.
int ShiftedColumn(int col, int at, int count) {
  if (col < at) return col;
  if (count < 0 && col < at - count) return 0;
  return col + count;
}

// Lets the designations and the place-name letters follow an insertion or a
// deletion of columns. Letters of deleted columns leave the list; a letter
// whose column moves beyond the one-letter alphabet leaves it too.
void ShiftDesignations(TableDocument& doc, int at, int count) {
  Designations d = doc.designations();
  if (d.latCol > 0) d.latCol = ShiftedColumn(d.latCol, at, count);
  if (d.lonCol > 0) d.lonCol = ShiftedColumn(d.lonCol, at, count);
  if (d.latCol == 0) d.latCol = -1;
  if (d.lonCol == 0) d.lonCol = -1;
  std::string letters;
  for (const std::string& ch : SplitCharacters(d.posAddCols)) {
    const int pos = LetterPosition(ch);
    if (pos == 0) {
      letters += ch;
      continue;
    }
    const int moved = ShiftedColumn(pos, at, count);
    if (moved >= 1 && moved <= kAlphabetSize) letters += AlphabetLetter(moved);
  }
  d.posAddCols = std::move(letters);
  doc.setDesignations(d);
}

// Moves the fitted widths with their columns.
void ShiftWidths(TableDocument& doc, int oldCols, int at, int count) {
  std::vector<int> widths;
  for (int c = 0; c < oldCols; ++c) widths.push_back(doc.columnWidth(c));
  if (count > 0)
    widths.insert(widths.begin() + at, static_cast<std::size_t>(count), TableDocument::kDefaultColumnWidth);
  else
    widths.erase(widths.begin() + at, widths.begin() + at - count);
  doc.setColumnWidths(0, widths);
}

bool IsBlank(char ch) { return ch == ' ' || ch == '\t'; }

// A cell read as a floating-point number: optional blanks around, an optional
// sign, digits with an optional point and exponent.
bool ReadNumber(std::string_view text, double& value) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  if (text.empty()) return false;
  bool negative = false;
  if (text.front() == '+' || text.front() == '-') {
    negative = text.front() == '-';
    text.remove_prefix(1);
    if (text.empty() || text.front() == '+' || text.front() == '-') return false;
  }
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return false;
  // from_chars also reads "inf" and "nan", which are not numbers here.
  if (!(text.front() >= '0' && text.front() <= '9') && text.front() != '.') return false;
  if (negative) value = -value;
  return true;
}

bool HasUpperAscii(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

// The prepared keys of one column for the data rows.
struct KeyColumn {
  bool numeric = false;
  bool descending = false;
  std::vector<double> numbers;
  std::vector<std::string_view> texts;
  std::vector<std::uint64_t> prefixes;  // 8 bytes after the common start, big-endian, for quick comparisons
  std::size_t common = 0;               // bytes every text of the column starts with
  std::vector<std::string> lowered;     // storage of lower-cased texts
};

std::uint64_t PrefixOf(std::string_view text, std::size_t from) {
  std::uint64_t prefix = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    prefix = prefix << 8 | (i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0u);
  return prefix;
}

KeyColumn PrepareKey(const Grid& grid, const SortKey& key, int first, const SortOptions& options) {
  KeyColumn k;
  k.descending = key.descending;
  const int n = grid.rowCount() - first;
  if (options.numeric) {
    k.numbers.resize(static_cast<std::size_t>(n));
    bool all = true;
    for (int i = 0; i < n && all; ++i) {
      const std::string_view cell = grid.cell(key.col, first + i);
      double v = 0;
      if (cell.empty())
        k.numbers[static_cast<std::size_t>(i)] = 0;
      else if (ReadNumber(cell, v))
        k.numbers[static_cast<std::size_t>(i)] = v;
      else
        all = false;
    }
    if (all) {
      k.numeric = true;
      return k;
    }
    k.numbers.clear();
  }
  k.texts.resize(static_cast<std::size_t>(n));
  std::vector<std::pair<int, std::size_t>> lowerAt;
  for (int i = 0; i < n; ++i) {
    const std::string_view cell = grid.cell(key.col, first + i);
    if (options.ignoreCase && HasUpperAscii(cell)) {
      lowerAt.emplace_back(i, k.lowered.size());
      k.lowered.push_back(AsciiLower(cell));
    } else {
      k.texts[static_cast<std::size_t>(i)] = cell;
    }
  }
  // Views into `lowered` are taken once it no longer grows.
  for (const auto& [i, at] : lowerAt) k.texts[static_cast<std::size_t>(i)] = k.lowered[at];
  // Texts that share a start (a prefecture, a city) are told apart by the
  // bytes after it.
  if (!k.texts.empty()) {
    const std::string_view start = k.texts[0];
    std::size_t common = start.size();
    for (const std::string_view t : k.texts) {
      std::size_t i = 0;
      const std::size_t limit = std::min(common, t.size());
      while (i < limit && t[i] == start[i]) ++i;
      common = i;
      if (common == 0) break;
    }
    k.common = common;
  }
  k.prefixes.resize(k.texts.size());
  for (std::size_t i = 0; i < k.texts.size(); ++i) k.prefixes[i] = PrefixOf(k.texts[i], k.common);
  return k;
}

// -1, 0, 1 as row a sorts before, with, after row b on this key (ascending).
int CompareKey(const KeyColumn& k, std::uint32_t a, std::uint32_t b) {
  if (k.numeric) {
    const double x = k.numbers[a];
    const double y = k.numbers[b];
    return x < y ? -1 : (y < x ? 1 : 0);
  }
  const std::uint64_t pa = k.prefixes[a];
  const std::uint64_t pb = k.prefixes[b];
  if (pa != pb) return pa < pb ? -1 : 1;
  const int c = k.texts[a].substr(k.common).compare(k.texts[b].substr(k.common));
  return c < 0 ? -1 : (c > 0 ? 1 : 0);
}

bool NeedsClipboardQuotes(std::string_view cell) {
  return cell.find_first_of("\t\"") != std::string_view::npos;
}

void Forget(EditHistory& history) { history.forgetRememberedCell(); }

}  // namespace

SelectionShape ShapeOfSelection(const TableDocument& doc, const CellRange& s) {
  const Grid& g = doc.grid();
  const int lastRow = g.rowCount() - 1;
  const int lastCol = g.colCount() - 1;
  if (s.left >= 1 && s.left <= s.right && s.right <= lastCol && s.top == doc.firstDataRow() &&
      s.bottom == lastRow && lastRow >= s.top)
    return SelectionShape::WholeColumns;
  if (s.top >= 1 && s.top <= s.bottom && s.bottom <= lastRow && s.left == 0 && s.right == lastCol)
    return SelectionShape::WholeRows;
  return SelectionShape::Other;
}

void InsertColumn(TableDocument& doc, EditHistory& history, int at) {
  Grid& g = doc.grid();
  if (at < 1 || at > g.colCount() - 1) throw std::out_of_range(std::string(kBadInsertColumn));
  history.appendGridRecord();
  const int oldCols = g.colCount();
  {
    Grid::Batch batch(g);
    g.insertColumns(at, 1);
  }
  ShiftWidths(doc, oldCols, at, 1);
  doc.writeColumnLetters();
  ShiftDesignations(doc, at, 1);
  Forget(history);
}

void InsertRow(TableDocument& doc, EditHistory& history, int at) {
  Grid& g = doc.grid();
  if (at < 1 || at > g.rowCount() - 1) throw std::out_of_range(std::string(kBadInsertRow));
  history.appendGridRecord();
  {
    Grid::Batch batch(g);
    g.insertRows(at, 1);
    g.writeRecordNumbers();
  }
  Forget(history);
}

void DeleteColumns(TableDocument& doc, EditHistory& history, int left, int right) {
  Grid& g = doc.grid();
  left = std::max(left, 1);
  right = std::min(right, g.colCount() - 1);
  if (left > right) return;
  history.appendGridRecord();
  const int oldCols = g.colCount();
  const int count = right - left + 1;
  {
    Grid::Batch batch(g);
    g.deleteColumns(left, count);
  }
  ShiftWidths(doc, oldCols, left, -count);
  doc.writeColumnLetters();
  ShiftDesignations(doc, left, -count);
  Forget(history);
}

void DeleteRows(TableDocument& doc, EditHistory& history, int top, int bottom) {
  Grid& g = doc.grid();
  top = std::max(top, 1);
  bottom = std::min(bottom, g.rowCount() - 1);
  if (top > bottom) return;
  history.appendGridRecord();
  {
    Grid::Batch batch(g);
    g.deleteRows(top, bottom - top + 1);
  }
  Forget(history);
}

KeyEditResult InsertAtSelection(TableDocument& doc, EditHistory& history, const CellRange& selection) {
  switch (ShapeOfSelection(doc, selection)) {
    case SelectionShape::WholeColumns:
      InsertColumn(doc, history, selection.right);
      return KeyEditResult::Done;
    case SelectionShape::WholeRows:
      InsertRow(doc, history, selection.top);
      return KeyEditResult::Done;
    case SelectionShape::Other:
      break;
  }
  return KeyEditResult::Nothing;
}

KeyEditResult DeleteSelection(TableDocument& doc, EditHistory& history, const CellRange& selection,
                              CommandContext& ctx) {
  const SelectionShape shape = ShapeOfSelection(doc, selection);
  if (shape == SelectionShape::Other) return KeyEditResult::Nothing;
  const bool columns = shape == SelectionShape::WholeColumns;
  if (ctx.message(MessageKind::Information, columns ? kAskDeleteColumns : kAskDeleteRows,
                  MessageButtons::YesCancel) != MessageAnswer::Yes)
    return KeyEditResult::Declined;
  if (columns)
    DeleteColumns(doc, history, selection.left, selection.right);
  else
    DeleteRows(doc, history, selection.top, selection.bottom);
  return KeyEditResult::Done;
}

void InsertSerialNumbers(TableDocument& doc, EditHistory& history, CommandContext& ctx) {
  Grid& g = doc.grid();
  history.appendGridRecord();
  const int oldCols = g.colCount();
  {
    Grid::Batch batch(g);
    g.insertColumns(1, 1);
    Column& numbers = g.mutableColumn(1);
    int n = 1;
    for (int row = doc.firstDataRow(); row < g.rowCount(); ++row) numbers.set(row, std::to_string(n++));
  }
  ShiftWidths(doc, oldCols, 1, 1);
  ShiftDesignations(doc, 1, 1);
  FitColumnWidths(doc, ctx, 1, g.colCount() - 1);
  Forget(history);
}

void ClearTable(TableDocument& doc, EditHistory& history) {
  history.appendGridRecord();
  Grid& g = doc.grid();
  const int oldCols = g.colCount();
  {
    Grid::Batch batch(g);
    g.clearBelowRow0();
    g.resize(1, 1);
  }
  // Every data column is gone, and with it every designation and place-name
  // letter that named one.
  if (oldCols > 1) ShiftDesignations(doc, 1, -(oldCols - 1));
  Forget(history);
}

void SortDataRows(TableDocument& doc, const SortOptions& options, EditHistory* history) {
  Grid& g = doc.grid();
  const int first = doc.firstDataRow();
  const int n = g.rowCount() - first;
  if (history != nullptr) {
    // A cell typed in just before keeps its undo record.
    history->pointerLeftGrid();
    Forget(*history);
  }
  if (n <= 0) return;
  std::vector<KeyColumn> keys;
  const std::size_t used = std::min<std::size_t>(options.keys.size(), kMaxSortKeys);
  for (std::size_t k = 0; k < used; ++k) {
    const SortKey& key = options.keys[k];
    if (key.col < 1 || key.col >= g.colCount()) continue;
    keys.push_back(PrepareKey(g, key, first, options));
  }
  if (keys.empty()) return;
  std::vector<std::uint32_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0u);
  std::stable_sort(order.begin(), order.end(), [&keys](std::uint32_t a, std::uint32_t b) {
    for (const KeyColumn& k : keys) {
      const int c = CompareKey(k, a, b);
      if (c != 0) return k.descending ? c > 0 : c < 0;
    }
    return false;
  });
  keys.clear();
  bool moved = false;
  for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) {
    Grid::Batch batch(g);
    g.writeRecordNumbers();
    return;
  }
  if (history != nullptr) {
    // The order before the sort is recorded above any cell record: a cell
    // record names a row position, which after the sort may hold another
    // record's data, so it may only be undone once the sort has been.
    history->appendGridRecord();
    Forget(*history);
  }
  {
    Grid::Batch batch(g);
    for (int col = 1; col < g.colCount(); ++col)
      g.replaceColumn(col, g.column(col).permuted(static_cast<std::size_t>(first), order));
    g.writeRecordNumbers();
  }
}

std::vector<CellHit> FindCells(const Grid& grid, std::string_view text) {
  std::vector<CellHit> hits;
  if (text.empty()) return hits;
  const int cols = grid.colCount();
  const int rows = grid.rowCount();
  for (int row = 1; row < rows; ++row)
    for (int col = 1; col < cols; ++col) {
      const std::string_view cell = grid.cell(col, row);
      if (cell.size() >= text.size() && cell.find(text) != std::string_view::npos) hits.push_back({col, row});
    }
  return hits;
}

std::string SelectionClipboardText(const Grid& grid, const CellRange& s) {
  const int left = std::max(s.left, 0);
  const int top = std::max(s.top, 0);
  const int right = std::min(s.right, grid.colCount() - 1);
  const int bottom = std::min(s.bottom, grid.rowCount() - 1);
  std::string out;
  if (left == right && top == bottom && grid.cell(left, top).empty()) return "\"\"\r\n";
  for (int row = top; row <= bottom; ++row) {
    for (int col = left; col <= right; ++col) {
      if (col > left) out.push_back('\t');
      const std::string_view cell = grid.cell(col, row);
      if (NeedsClipboardQuotes(cell))
        AppendQuotedCell(out, cell);
      else
        out.append(cell);
    }
    out.append("\r\n");
  }
  return out;
}

std::string WholeTableClipboardText(const Grid& grid) { return CsvText(grid, ','); }

}  // namespace velmora::grid
