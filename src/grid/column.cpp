#include "grid/column.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace velmora::grid {
namespace {
constexpr std::size_t kBlockBytes = std::size_t{1} << 20;  // largest block shared by several texts
// Largest block of a column filled in bulk: two huge pages, so that its
// texts cost two page faults instead of a thousand.
constexpr std::size_t kBulkBlockBytes = std::size_t{4} << 20;
constexpr std::size_t kFirstBlockBytes = 64;  // a column's first block

// Offers huge pages for the whole 2 MiB pages inside a large array about to
// be filled: one page fault per 2 MiB instead of one per 4 KiB, which on a
// virtual machine is most of the cost of filling a million-row column. The
// kernel zeroes the same bytes either way, and only the pages touched.
void AdviseHugePages([[maybe_unused]] const void* data, [[maybe_unused]] std::size_t bytes) {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  if (bytes < 2 * kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}
}  // namespace

namespace {
constexpr std::size_t kDenseSlack = 64;  // cells a dense column may store beyond the 4 : 1 rule
constexpr std::size_t kNarrowBytes = 7;  // longest text a narrow cell holds
constexpr std::size_t kLongSlack = 16;   // long texts a narrow column may hold beyond a quarter of its cells
// Long texts a narrow column takes out of row order (each one shifts the
// list); past that it widens.
constexpr std::size_t kLongInsertsOutOfOrder = 256;

}  // namespace

Column::Column(std::size_t rows) : size_(rows) {}

Column::Column(const Column& other)
    : cells_(other.cells_),
      rows_(other.rows_),
      narrow_(other.narrow_),
      narrow_cells_(other.narrow_cells_),
      long_rows_(other.long_rows_),
      long_cells_(other.long_cells_),
      size_(other.size_),
      non_empty_(other.non_empty_),
      sparse_(other.sparse_),
      blocks_(other.blocks_) {}

Column& Column::operator=(const Column& other) {
  if (this != &other) {
    cells_ = other.cells_;
    rows_ = other.rows_;
    narrow_ = other.narrow_;
    narrow_cells_ = other.narrow_cells_;
    long_rows_ = other.long_rows_;
    long_cells_ = other.long_cells_;
    size_ = other.size_;
    non_empty_ = other.non_empty_;
    sparse_ = other.sparse_;
    blocks_ = other.blocks_;
    open_block_ = SIZE_MAX;
  }
  return *this;
}

std::string_view Column::view(const Cell& c) const {
  if (c.tag != kBlockTag) return {c.bytes, c.tag};
  BlockRef ref;
  std::memcpy(&ref, c.bytes, sizeof ref);
  return {blocks_[ref.block]->data() + ref.offset, ref.size};
}

std::size_t Column::sparseIndex(std::size_t row) const {
  return static_cast<std::size_t>(std::lower_bound(rows_.begin(), rows_.end(), row) - rows_.begin());
}

std::size_t Column::longIndex(std::size_t row) const {
  return static_cast<std::size_t>(std::lower_bound(long_rows_.begin(), long_rows_.end(), row) -
                                  long_rows_.begin());
}

std::string_view Column::narrowView(std::size_t row) const {
  if (row >= narrow_cells_.size()) return {};
  const NarrowCell& c = narrow_cells_[row];
  if (c.tag != kLongTag) return {c.bytes, c.tag};
  return view(long_cells_[longIndex(row)]);
}

Column::Cell Column::rawAt(std::size_t row) const {
  if (narrow_) {
    Cell c;
    if (row < narrow_cells_.size() && narrow_cells_[row].tag == kLongTag)
      c = long_cells_[longIndex(row)];
    else
      writeInline(c, narrowView(row));
    return c;
  }
  if (!sparse_) return row < cells_.size() ? cells_[row] : Cell{};
  const std::size_t i = sparseIndex(row);
  return i < rows_.size() && rows_[i] == row ? cells_[i] : Cell{};
}

std::string_view Column::get(std::size_t row) const {
  if (narrow_) return narrowView(row);
  if (!sparse_) {
    if (row >= cells_.size()) return {};
    return view(cells_[row]);
  }
  const std::size_t i = sparseIndex(row);
  if (i < rows_.size() && rows_[i] == row) return view(cells_[i]);
  return {};
}

void Column::getRange(std::size_t first, std::size_t count, std::string_view* out) const {
  std::size_t k = 0;
  if (narrow_) {
    const std::size_t stored =
        first < narrow_cells_.size() ? std::min(count, narrow_cells_.size() - first) : 0;
    std::size_t i = stored > 0 ? longIndex(first) : 0;
    for (; k < stored; ++k) {
      const NarrowCell& c = narrow_cells_[first + k];
      out[k] = c.tag != kLongTag ? std::string_view(c.bytes, c.tag) : view(long_cells_[i++]);
    }
  } else if (!sparse_) {
    const std::size_t stored = first < cells_.size() ? std::min(count, cells_.size() - first) : 0;
    for (; k < stored; ++k) {
      const Cell& c = cells_[first + k];
      out[k] = c.tag != kBlockTag ? std::string_view(c.bytes, c.tag) : view(c);
    }
  } else {
    std::size_t i = sparseIndex(first);
    for (; k < count; ++k) {
      if (i < rows_.size() && rows_[i] == first + k)
        out[k] = view(cells_[i++]);
      else
        out[k] = {};
    }
  }
  for (; k < count; ++k) out[k] = {};
}

std::size_t Column::countNonEmpty(std::size_t from, std::size_t to) const {
  std::size_t n = 0;
  if (narrow_) {
    for (std::size_t r = from; r < to; ++r) n += narrow_cells_[r].tag != 0 ? 1 : 0;
  } else {
    for (std::size_t r = from; r < to; ++r) n += isEmpty(cells_[r]) ? 0 : 1;
  }
  return n;
}

void Column::checkNarrowDensity() {
  // The narrow form stores every row up to its last text; once those are
  // mostly empty the sparse form holds less.
  if (narrow_ && narrow_cells_.size() > kDenseSlack + 4 * non_empty_) {
    widen();
    checkDensity();
  }
}

void Column::checkDensity() {
  // Dense while at least a quarter of the stored cells hold text (with some
  // slack for short columns).
  if (!sparse_ && cells_.size() > kDenseSlack + 4 * non_empty_) toSparse();
}

void Column::toSparse() {
  if (sparse_) return;
  if (cells_.size() > UINT32_MAX) throw std::length_error("column too long");
  std::vector<Cell> kept;
  std::vector<std::uint32_t> rows;
  kept.reserve(non_empty_);
  rows.reserve(non_empty_);
  for (std::size_t r = 0; r < cells_.size(); ++r) {
    if (isEmpty(cells_[r])) continue;
    kept.push_back(cells_[r]);
    rows.push_back(static_cast<std::uint32_t>(r));
  }
  cells_ = std::move(kept);
  rows_ = std::move(rows);
  sparse_ = true;
}

void Column::toDense() {
  if (!sparse_) return;
  std::vector<Cell> dense(rows_.empty() ? 0 : std::size_t{rows_.back()} + 1);
  for (std::size_t i = 0; i < rows_.size(); ++i) dense[rows_[i]] = cells_[i];
  cells_ = std::move(dense);
  rows_.clear();
  rows_.shrink_to_fit();
  sparse_ = false;
}

void Column::putRaw(std::size_t row, const Cell& cell) {
  const bool empty = isEmpty(cell);
  if (!sparse_) {
    if (row < cells_.size()) {
      non_empty_ += (empty ? 0 : 1);
      non_empty_ -= (isEmpty(cells_[row]) ? 0 : 1);
      cells_[row] = cell;
      if (empty) checkDensity();
      return;
    }
    if (empty) return;
    if (row + 1 <= kDenseSlack + 4 * (non_empty_ + 1)) {
      if (row == cells_.size()) {  // the next row, as a column fills
        cells_.push_back(cell);
      } else {
        cells_.resize(row + 1);
        cells_[row] = cell;
      }
      ++non_empty_;
      return;
    }
    toSparse();
  }
  if (row > UINT32_MAX) throw std::length_error("column too long");
  const std::size_t i = rows_.empty() || row > rows_.back() ? rows_.size() : sparseIndex(row);
  const bool present = i < rows_.size() && rows_[i] == row;
  if (empty) {
    if (present) {
      rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(i));
      cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(i));
      --non_empty_;
    }
    return;
  }
  if (present) {
    cells_[i] = cell;
    return;
  }
  rows_.insert(rows_.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint32_t>(row));
  cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(i), cell);
  ++non_empty_;
  // Back to the dense form once at least half the rows up to the last hold text.
  if (std::size_t{rows_.back()} + 1 <= 2 * non_empty_) toDense();
}

namespace {

// The first `n` (< 8) bytes at `p` as a little-endian word, the rest zero;
// reads only those bytes (two overlapping loads where n is not a power of two).
inline std::uint64_t LoadShort(const char* p, std::size_t n) {
  if (n >= 4) {
    std::uint32_t a;
    std::uint32_t b;
    std::memcpy(&a, p, 4);
    std::memcpy(&b, p + n - 4, 4);
    return a | std::uint64_t{b} << (8 * (n - 4));
  }
  if (n >= 2) {
    std::uint16_t a;
    std::uint16_t b;
    std::memcpy(&a, p, 2);
    std::memcpy(&b, p + n - 2, 2);
    return a | std::uint64_t{b} << (8 * (n - 2));
  }
  return n == 1 ? static_cast<std::uint8_t>(p[0]) : 0;
}

}  // namespace

void Column::writeInline(Cell& c, std::string_view text) {
  // Written as two words rather than byte by byte (and straight into the
  // cell, not through a copy): a cell is made for every field of an import.
  if constexpr (std::endian::native == std::endian::little) {
    const char* p = text.data();
    const std::size_t n = text.size();
    std::uint64_t low;
    std::uint64_t high;
    if (n >= 8) {
      std::memcpy(&low, p, 8);
      high = LoadShort(p + 8, n - 8);
    } else {
      low = LoadShort(p, n);
      high = 0;
    }
    high |= std::uint64_t{n} << 56;  // the tag, the cell's last byte
    auto* raw = reinterpret_cast<unsigned char*>(&c);
    std::memcpy(raw, &low, 8);
    std::memcpy(raw + 8, &high, 8);
  } else {
    c = Cell{};
    if (!text.empty()) std::memcpy(c.bytes, text.data(), text.size());
    c.tag = static_cast<std::uint8_t>(text.size());
  }
}

void Column::writeNarrow(NarrowCell& c, std::string_view text) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint64_t word = LoadShort(text.data(), text.size()) | std::uint64_t{text.size()} << 56;
    std::memcpy(reinterpret_cast<unsigned char*>(&c), &word, 8);
  } else {
    c = NarrowCell{};
    if (!text.empty()) std::memcpy(c.bytes, text.data(), text.size());
    c.tag = static_cast<std::uint8_t>(text.size());
  }
}

bool Column::roomForLongText() const { return long_cells_.size() < kLongSlack + narrow_cells_.size() / 4; }

void Column::toNarrow() {
  if (narrow_ || sparse_) return;
  std::vector<NarrowCell> narrow(cells_.size());
  std::vector<std::uint32_t> longRows;
  std::vector<Cell> longCells;
  for (std::size_t r = 0; r < cells_.size(); ++r) {
    const Cell& c = cells_[r];
    if (c.tag != kBlockTag && c.tag <= kNarrowBytes) {
      writeNarrow(narrow[r], {c.bytes, c.tag});
    } else {
      narrow[r].tag = kLongTag;
      longRows.push_back(static_cast<std::uint32_t>(r));
      longCells.push_back(c);
    }
  }
  narrow_cells_ = std::move(narrow);
  long_rows_ = std::move(longRows);
  long_cells_ = std::move(longCells);
  cells_ = {};
  narrow_ = true;
}

void Column::widen() {
  if (!narrow_) return;
  std::vector<Cell> wide;
  wide.reserve(narrow_cells_.capacity());  // a bulk fill's reservation carries over
  AdviseHugePages(wide.data(), wide.capacity() * sizeof(Cell));
  std::size_t i = 0;
  for (const NarrowCell& n : narrow_cells_) {
    if (n.tag == kLongTag)
      wide.push_back(long_cells_[i++]);
    else
      writeInline(wide.emplace_back(), {n.bytes, n.tag});
  }
  cells_ = std::move(wide);
  narrow_cells_ = {};
  long_rows_ = {};
  long_cells_ = {};
  narrow_ = false;
}

bool Column::setNarrow(std::size_t row, std::string_view text, const Cell* made) {
  const bool isLong = text.size() > kNarrowBytes;
  const bool stored = row < narrow_cells_.size();
  if (!stored) {
    if (text.empty()) return true;  // rows past the stored cells read empty already
    // A cell far beyond the stored ones would leave the column mostly empty:
    // the wide form decides whether it goes sparse.
    if (row > UINT32_MAX || row + 1 > kDenseSlack + 4 * (non_empty_ + 1)) return false;
  }
  const bool wasLong = stored && narrow_cells_[row].tag == kLongTag;
  const std::size_t i = isLong || wasLong ? longIndex(row) : 0;
  if (isLong && !wasLong &&
      (!roomForLongText() || (i < long_rows_.size() && long_rows_.size() >= kLongInsertsOutOfOrder)))
    return false;

  if (!stored) narrow_cells_.resize(row + 1);
  NarrowCell& cell = narrow_cells_[row];
  const bool wasEmpty = cell.tag == 0;
  if (isLong) {
    const Cell block = made != nullptr ? *made : makeCell(text);
    if (wasLong) {
      long_cells_[i] = block;
    } else {
      long_rows_.insert(long_rows_.begin() + static_cast<std::ptrdiff_t>(i), static_cast<std::uint32_t>(row));
      long_cells_.insert(long_cells_.begin() + static_cast<std::ptrdiff_t>(i), block);
    }
    cell = NarrowCell{};
    cell.tag = kLongTag;
  } else {
    if (wasLong) {
      long_rows_.erase(long_rows_.begin() + static_cast<std::ptrdiff_t>(i));
      long_cells_.erase(long_cells_.begin() + static_cast<std::ptrdiff_t>(i));
    }
    writeNarrow(cell, text);
  }
  non_empty_ += text.empty() ? 0 : 1;
  non_empty_ -= wasEmpty ? 0 : 1;
  return true;
}

Column::Cell Column::makeCell(std::string_view text) {
  if (text.size() > sizeof(Cell::bytes)) return makeBlockCell(text);
  Cell c;
  writeInline(c, text);
  return c;
}

Column::Cell Column::makeBlockCell(std::string_view text) {
  Cell c;
  if (text.size() > UINT32_MAX) throw std::length_error("cell text larger than 4 GiB");
  // A block this column does not share (open_block_) takes the text if it fits;
  // otherwise a new block is started. A text larger than a block gets one of
  // its own and the open block stays open.
  std::vector<char>* target = nullptr;
  std::size_t index = 0;
  if (open_block_ != SIZE_MAX) {
    auto& b = *blocks_[open_block_];
    if (b.capacity() - b.size() >= text.size()) {
      target = &b;
      index = open_block_;
    }
  }
  if (target == nullptr) {
    // Blocks double from small up to kBlockBytes, so a column with little
    // text holds little.
    const std::size_t last = open_block_ != SIZE_MAX ? blocks_[open_block_]->capacity() : 0;
    const std::size_t want =
        std::min(bulk_ ? kBulkBlockBytes : kBlockBytes, std::max(kFirstBlockBytes, 2 * last));
    auto block = std::make_shared<std::vector<char>>();
    block->reserve(std::max(want, text.size()));
    AdviseHugePages(block->data(), block->capacity());
    blocks_.push_back(std::move(block));
    index = blocks_.size() - 1;
    target = blocks_.back().get();
    if (text.size() < want) open_block_ = index;
  }
  if (blocks_.size() > UINT32_MAX) throw std::length_error("too many text blocks");
  const BlockRef ref{static_cast<std::uint32_t>(index), static_cast<std::uint32_t>(target->size()),
                     static_cast<std::uint32_t>(text.size())};
  std::memcpy(c.bytes, &ref, sizeof ref);
  c.tag = kBlockTag;
  target->insert(target->end(), text.begin(), text.end());
  return c;
}

void Column::set(std::size_t row, std::string_view text) {
  if (narrow_) {
    if (setNarrow(row, text)) {
      if (text.empty()) checkNarrowDensity();
      return;
    }
    widen();
  }
  if (text.empty()) {
    putRaw(row, Cell{});
    return;
  }
  putRaw(row, makeCell(text));
}

void Column::push_back(std::string_view text) {
  const std::size_t row = size_++;
  if (text.empty()) return;
  if (narrow_) {
    if (row == narrow_cells_.size() && text.size() <= kNarrowBytes) {
      writeNarrow(narrow_cells_.emplace_back(), text);
      ++non_empty_;
      return;
    }
    if (setNarrow(row, text)) return;
    widen();
  }
  // The importers' case: a dense column growing by one stored cell (what
  // putRaw would do, without its general bookkeeping).
  if (!sparse_ && row == cells_.size() && row + 1 <= kDenseSlack + 4 * (non_empty_ + 1)) {
    if (text.size() <= sizeof(Cell::bytes))
      writeInline(cells_.emplace_back(), text);
    else
      cells_.push_back(makeBlockCell(text));
    ++non_empty_;
    return;
  }
  putRaw(row, makeCell(text));
}

void Column::resize(std::size_t rows) {
  size_ = rows;
  clearFrom(rows);
}

void Column::reserve(std::size_t rows) {
  if (narrow_)
    narrow_cells_.reserve(rows);
  else
    cells_.reserve(rows);
}

void Column::reserveForBulkFill(std::size_t rows) {
  if (sparse_) return;
  if (cells_.size() <= kDenseSlack) toNarrow();
  bulk_ = true;
  if (narrow_) {
    narrow_cells_.reserve(rows);
    AdviseHugePages(narrow_cells_.data(), narrow_cells_.capacity() * sizeof(NarrowCell));
    return;
  }
  cells_.reserve(rows);
  AdviseHugePages(cells_.data(), cells_.capacity() * sizeof(Cell));
}

void Column::insert(std::size_t row, std::size_t count) {
  size_ += count;
  if (narrow_) {
    if (row < narrow_cells_.size()) {
      if (narrow_cells_.size() + count > UINT32_MAX) throw std::length_error("column too long");
      narrow_cells_.insert(narrow_cells_.begin() + static_cast<std::ptrdiff_t>(row), count, NarrowCell{});
      for (std::size_t i = longIndex(row); i < long_rows_.size(); ++i)
        long_rows_[i] += static_cast<std::uint32_t>(count);
      checkNarrowDensity();
    }
    return;
  }
  if (!sparse_) {
    if (row < cells_.size()) {
      cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(row), count, Cell{});
      checkDensity();
    }
    return;
  }
  if (!rows_.empty() && std::size_t{rows_.back()} + count > UINT32_MAX)
    throw std::length_error("column too long");
  for (std::size_t i = sparseIndex(row); i < rows_.size(); ++i) rows_[i] += static_cast<std::uint32_t>(count);
}

void Column::erase(std::size_t row, std::size_t count) {
  size_ -= count;
  if (narrow_) {
    if (row < narrow_cells_.size()) {
      const std::size_t stored = std::min(count, narrow_cells_.size() - row);
      non_empty_ -= countNonEmpty(row, row + stored);
      auto first = narrow_cells_.begin() + static_cast<std::ptrdiff_t>(row);
      narrow_cells_.erase(first, first + static_cast<std::ptrdiff_t>(stored));
      const auto from = static_cast<std::ptrdiff_t>(longIndex(row));
      const auto to = static_cast<std::ptrdiff_t>(longIndex(row + stored));
      long_rows_.erase(long_rows_.begin() + from, long_rows_.begin() + to);
      long_cells_.erase(long_cells_.begin() + from, long_cells_.begin() + to);
      for (std::size_t i = static_cast<std::size_t>(from); i < long_rows_.size(); ++i)
        long_rows_[i] -= static_cast<std::uint32_t>(stored);
    }
    return;
  }
  if (!sparse_) {
    if (row < cells_.size()) {
      const std::size_t stored = std::min(count, cells_.size() - row);
      non_empty_ -= countNonEmpty(row, row + stored);
      auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row);
      cells_.erase(first, first + static_cast<std::ptrdiff_t>(stored));
    }
    return;
  }
  const std::size_t first = sparseIndex(row);
  const std::size_t last = sparseIndex(row + count);
  rows_.erase(rows_.begin() + static_cast<std::ptrdiff_t>(first),
              rows_.begin() + static_cast<std::ptrdiff_t>(last));
  cells_.erase(cells_.begin() + static_cast<std::ptrdiff_t>(first),
               cells_.begin() + static_cast<std::ptrdiff_t>(last));
  non_empty_ -= last - first;
  for (std::size_t i = first; i < rows_.size(); ++i) rows_[i] -= static_cast<std::uint32_t>(count);
}

void Column::move(std::size_t from, std::size_t to) {
  if (from == to) return;
  if (narrow_) {
    // One cell: out at `from`, in at `to` (a long text keeps its cell).
    const Cell moved = rawAt(from);
    erase(from, 1);
    insert(to, 1);
    if (narrow_ && setNarrow(to, view(moved), &moved)) return;
    widen();
    putRaw(to, moved);
    return;
  }
  if (!sparse_ && from < cells_.size() && to < cells_.size()) {
    auto base = cells_.begin();
    if (from < to)
      std::rotate(base + static_cast<std::ptrdiff_t>(from), base + static_cast<std::ptrdiff_t>(from) + 1,
                  base + static_cast<std::ptrdiff_t>(to) + 1);
    else
      std::rotate(base + static_cast<std::ptrdiff_t>(to), base + static_cast<std::ptrdiff_t>(from),
                  base + static_cast<std::ptrdiff_t>(from) + 1);
    return;
  }
  // The cell keeps its text (no copy into the blocks): out at `from`, in at `to`.
  const Cell moved = rawAt(from);
  erase(from, 1);
  insert(to, 1);
  putRaw(to, moved);
}

Column Column::permuted(std::size_t first, const std::vector<std::uint32_t>& order) const {
  // The cells keep pointing into the same shared text blocks; `out` opens
  // blocks of its own for what is written to it later.
  Column out(size_);
  out.blocks_ = blocks_;
  if (narrow_) {
    out.narrow_ = true;
    out.narrow_cells_.resize(std::max(narrow_cells_.size(), std::min(size_, first + order.size())));
    out.long_rows_.reserve(long_rows_.size());
    out.long_cells_.reserve(long_cells_.size());
    for (std::size_t row = 0; row < out.narrow_cells_.size(); ++row) {
      const std::size_t from = row >= first && row - first < order.size() ? first + order[row - first] : row;
      if (from >= narrow_cells_.size()) continue;
      const NarrowCell cell = narrow_cells_[from];
      out.narrow_cells_[row] = cell;
      if (cell.tag != 0) ++out.non_empty_;
      if (cell.tag == kLongTag) {
        out.long_rows_.push_back(static_cast<std::uint32_t>(row));
        out.long_cells_.push_back(long_cells_[longIndex(from)]);
      }
    }
    while (!out.narrow_cells_.empty() && out.narrow_cells_.back().tag == 0) out.narrow_cells_.pop_back();
    out.checkNarrowDensity();
    return out;
  }
  out.cells_.resize(size_);
  for (std::size_t row = 0; row < size_; ++row) {
    const std::size_t from = row >= first && row - first < order.size() ? first + order[row - first] : row;
    const Cell cell = rawAt(from);
    out.cells_[row] = cell;
    if (!isEmpty(cell)) ++out.non_empty_;
  }
  out.checkDensity();
  return out;
}

void Column::clearFrom(std::size_t first) {
  if (narrow_) {
    if (first < narrow_cells_.size()) {
      non_empty_ -= countNonEmpty(first, narrow_cells_.size());
      narrow_cells_.resize(first);
      const std::size_t i = longIndex(first);
      long_rows_.resize(i);
      long_cells_.resize(i);
    }
    return;
  }
  if (!sparse_) {
    if (first < cells_.size()) {
      non_empty_ -= countNonEmpty(first, cells_.size());
      cells_.resize(first);
    }
    return;
  }
  const std::size_t i = sparseIndex(first);
  non_empty_ -= rows_.size() - i;
  rows_.resize(i);
  cells_.resize(i);
}

std::size_t Column::memoryBytes() const {
  std::size_t bytes = cells_.capacity() * sizeof(Cell) + rows_.capacity() * sizeof(std::uint32_t) +
                      narrow_cells_.capacity() * sizeof(NarrowCell) +
                      long_rows_.capacity() * sizeof(std::uint32_t) + long_cells_.capacity() * sizeof(Cell);
  for (const auto& b : blocks_) bytes += b->capacity();
  return bytes;
}

}  // namespace velmora::grid
