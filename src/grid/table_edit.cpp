#include "grid/table_edit.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstring>
#include <numeric>
#include <optional>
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

// The keys of one sort column as dense ranks over the data rows: equal keys
// share a rank and a smaller key has a smaller rank, so that a pass of the
// sort is a counting sort (stable, and linear in the rows).
struct KeyRanks {
  std::vector<std::uint32_t> rank;  // per data row
  std::uint32_t count = 0;          // distinct keys
};

// Collects distinct keys: each row gets the id of its key, ids counted from
// 0 in order of first appearance. Open addressing over a power-of-two table.
template <typename Key, typename Hash>
class DistinctKeys {
 public:
  DistinctKeys(std::size_t rows, Hash hash) : hash_(hash) {
    std::size_t size = 16;
    while (size < rows * 2) size <<= 1;
    slots_.assign(size, kEmpty);
    mask_ = size - 1;
    ids_.reserve(rows);
  }
  void add(const Key& key) {
    std::size_t at = hash_(key) & mask_;
    while (true) {
      const std::uint32_t id = slots_[at];
      if (id == kEmpty) {
        slots_[at] = static_cast<std::uint32_t>(keys_.size());
        ids_.push_back(static_cast<std::uint32_t>(keys_.size()));
        keys_.push_back(key);
        return;
      }
      if (keys_[id] == key) {
        ids_.push_back(id);
        return;
      }
      at = (at + 1) & mask_;
    }
  }
  const std::vector<Key>& keys() const { return keys_; }
  // Dense ranks of the rows, given the distinct keys' ids in ascending order.
  KeyRanks ranks(const std::vector<std::uint32_t>& sortedIds) const {
    std::vector<std::uint32_t> rankOfId(keys_.size());
    for (std::size_t r = 0; r < sortedIds.size(); ++r) rankOfId[sortedIds[r]] = static_cast<std::uint32_t>(r);
    KeyRanks out;
    out.count = static_cast<std::uint32_t>(keys_.size());
    out.rank.resize(ids_.size());
    for (std::size_t i = 0; i < ids_.size(); ++i) out.rank[i] = rankOfId[ids_[i]];
    return out;
  }

 private:
  static constexpr std::uint32_t kEmpty = 0xFFFFFFFFu;
  Hash hash_;
  std::vector<std::uint32_t> slots_;
  std::size_t mask_ = 0;
  std::vector<Key> keys_;
  std::vector<std::uint32_t> ids_;
};

std::uint64_t MixBits(std::uint64_t x) {
  x ^= x >> 33;
  x *= 0xff51afd7ed558ccdULL;
  x ^= x >> 33;
  x *= 0xc4ceb9fe1a85ec53ULL;
  return x ^ (x >> 33);
}

// A double as an unsigned integer of the same order (-0 and 0 alike).
std::uint64_t OrderedBits(double value) {
  if (value == 0) value = 0;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &value, sizeof bits);
  return (bits & 0x8000000000000000ULL) != 0 ? ~bits : bits | 0x8000000000000000ULL;
}

std::uint64_t PrefixOf(std::string_view text, std::size_t from) {
  std::uint64_t prefix = 0;
  for (std::size_t i = from; i < from + 8; ++i)
    prefix = prefix << 8 | (i < text.size() ? static_cast<std::uint8_t>(text[i]) : 0u);
  return prefix;
}

// Ranks of a column compared as numbers; empty when a non-empty cell is not
// a number.
std::optional<KeyRanks> NumericRanks(const Grid& grid, int col, int first, std::size_t n) {
  const auto hash = [](std::uint64_t bits) { return static_cast<std::size_t>(MixBits(bits)); };
  DistinctKeys<std::uint64_t, decltype(hash)> distinct(n, hash);
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view cell = grid.cell(col, first + static_cast<int>(i));
    double v = 0;
    if (!cell.empty() && !ReadNumber(cell, v)) return std::nullopt;
    distinct.add(OrderedBits(v));
  }
  const std::vector<std::uint64_t>& keys = distinct.keys();
  std::vector<std::uint32_t> sorted(keys.size());
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::sort(sorted.begin(), sorted.end(),
            [&keys](std::uint32_t a, std::uint32_t b) { return keys[a] < keys[b]; });
  return distinct.ranks(sorted);
}

// Ranks of a column compared by character codes (ASCII letters lower-cased
// first when `ignoreCase`).
KeyRanks TextRanks(const Grid& grid, int col, int first, std::size_t n, bool ignoreCase) {
  std::vector<std::string> lowered;  // storage of lower-cased texts
  std::vector<std::string_view> texts(n);
  std::vector<std::pair<std::size_t, std::size_t>> lowerAt;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view cell = grid.cell(col, first + static_cast<int>(i));
    if (ignoreCase && HasUpperAscii(cell)) {
      lowerAt.emplace_back(i, lowered.size());
      lowered.push_back(AsciiLower(cell));
    } else {
      texts[i] = cell;
    }
  }
  // Views into `lowered` are taken once it no longer grows.
  for (const auto& [i, at] : lowerAt) texts[i] = lowered[at];
  const auto hash = [](std::string_view text) { return std::hash<std::string_view>{}(text); };
  DistinctKeys<std::string_view, decltype(hash)> distinct(n, hash);
  for (const std::string_view t : texts) distinct.add(t);
  const std::vector<std::string_view>& keys = distinct.keys();
  // Texts that share a start (a prefecture, a city) are told apart by the
  // bytes after it: eight of them compared at once, the rest only on a tie.
  std::size_t common = keys.empty() ? 0 : keys[0].size();
  for (const std::string_view t : keys) {
    std::size_t i = 0;
    const std::size_t limit = std::min(common, t.size());
    while (i < limit && t[i] == keys[0][i]) ++i;
    common = i;
    if (common == 0) break;
  }
  std::vector<std::uint64_t> prefixes(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) prefixes[i] = PrefixOf(keys[i], common);
  std::vector<std::uint32_t> sorted(keys.size());
  std::iota(sorted.begin(), sorted.end(), 0u);
  std::sort(sorted.begin(), sorted.end(), [&](std::uint32_t a, std::uint32_t b) {
    if (prefixes[a] != prefixes[b]) return prefixes[a] < prefixes[b];
    return keys[a].substr(common) < keys[b].substr(common);
  });
  return distinct.ranks(sorted);
}

// Ranks of a column whose numbers come first, by value, and whose other
// cells follow in text order.
KeyRanks NumbersFirstRanks(const Grid& grid, int col, int first, std::size_t n, bool ignoreCase) {
  std::vector<double> values(n);
  std::vector<bool> isNumber(n);
  std::vector<double> numbers;
  for (std::size_t i = 0; i < n; ++i) {
    const std::string_view cell = grid.cell(col, first + static_cast<int>(i));
    double v = 0;
    isNumber[i] = !cell.empty() && ReadNumber(cell, v);
    if (isNumber[i]) numbers.push_back(values[i] = v == 0 ? 0 : v);
  }
  std::sort(numbers.begin(), numbers.end());
  numbers.erase(std::unique(numbers.begin(), numbers.end()), numbers.end());
  // The text ranks of the other cells, made dense.
  const KeyRanks texts = TextRanks(grid, col, first, n, ignoreCase);
  std::vector<std::uint32_t> denseText(texts.count, 0);
  std::vector<bool> used(texts.count, false);
  for (std::size_t i = 0; i < n; ++i)
    if (!isNumber[i]) used[texts.rank[i]] = true;
  std::uint32_t textCount = 0;
  for (std::uint32_t r = 0; r < texts.count; ++r)
    if (used[r]) denseText[r] = textCount++;
  KeyRanks out;
  out.count = static_cast<std::uint32_t>(numbers.size()) + textCount;
  out.rank.resize(n);
  for (std::size_t i = 0; i < n; ++i)
    out.rank[i] = isNumber[i]
                      ? static_cast<std::uint32_t>(
                            std::lower_bound(numbers.begin(), numbers.end(), values[i]) - numbers.begin())
                      : static_cast<std::uint32_t>(numbers.size()) + denseText[texts.rank[i]];
  return out;
}

KeyRanks RanksOf(const Grid& grid, const SortKey& key, int first, const SortOptions& options) {
  const std::size_t n = static_cast<std::size_t>(grid.rowCount() - first);
  if (options.numeric)
    if (std::optional<KeyRanks> numbers = NumericRanks(grid, key.col, first, n)) return std::move(*numbers);
  if (options.numeric && options.numbersFirst)
    return NumbersFirstRanks(grid, key.col, first, n, options.ignoreCase);
  return TextRanks(grid, key.col, first, n, options.ignoreCase);
}

// One stable pass: `order` rearranged by the ranks of its rows (descending:
// by the reversed ranks, which is the reversed comparison, still stable).
void CountingPass(std::vector<std::uint32_t>& order, std::vector<std::uint32_t>& scratch, const KeyRanks& key,
                  bool descending) {
  std::vector<std::uint32_t> starts(static_cast<std::size_t>(key.count) + 1, 0);
  const auto bucket = [&key, descending](std::uint32_t row) {
    const std::uint32_t r = key.rank[row];
    return descending ? key.count - 1 - r : r;
  };
  for (const std::uint32_t row : order) ++starts[bucket(row) + 1];
  for (std::size_t b = 1; b < starts.size(); ++b) starts[b] += starts[b - 1];
  scratch.resize(order.size());
  for (const std::uint32_t row : order) scratch[starts[bucket(row)]++] = row;
  order.swap(scratch);
}

// Whether column 0 holds 1, 2, 3 … from row 1 already.
bool RecordNumbersWritten(const Grid& grid) {
  char buffer[16];
  for (int row = 1; row < grid.rowCount(); ++row) {
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, row);
    if (grid.cell(0, row) != std::string_view(buffer, static_cast<std::size_t>(end - buffer))) return false;
  }
  return true;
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
  // The most important key is applied last: every pass is stable, so ties
  // of a key keep the order the less important keys gave them.
  std::vector<std::uint32_t> order(static_cast<std::size_t>(n));
  std::iota(order.begin(), order.end(), 0u);
  std::vector<std::uint32_t> scratch;
  bool sorted = false;
  const std::size_t used = std::min<std::size_t>(options.keys.size(), kMaxSortKeys);
  for (std::size_t k = used; k-- > 0;) {
    const SortKey& key = options.keys[k];
    if (key.col < 1 || key.col >= g.colCount()) continue;
    CountingPass(order, scratch, RanksOf(g, key, first, options), key.descending);
    sorted = true;
  }
  if (!sorted) return;
  scratch = {};
  bool moved = false;
  for (std::size_t i = 0; i < order.size() && !moved; ++i) moved = order[i] != i;
  if (!moved) {
    if (!RecordNumbersWritten(g)) {
      Grid::Batch batch(g);
      g.writeRecordNumbers();
    }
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
    // Only the data moved: numbers already in place stay (a large table's
    // column 0 is not copied to write the same texts again).
    if (!RecordNumbersWritten(g)) g.writeRecordNumbers();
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
