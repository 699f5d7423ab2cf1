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
constexpr std::size_t kFirstBlockBytes = 64;               // a column's first block
}  // namespace

namespace {
constexpr std::size_t kDenseSlack = 64;  // cells a dense column may store beyond the 4 : 1 rule
}  // namespace

Column::Column(std::size_t rows) : size_(rows) {}

Column::Column(const Column& other)
    : cells_(other.cells_),
      rows_(other.rows_),
      size_(other.size_),
      non_empty_(other.non_empty_),
      sparse_(other.sparse_),
      blocks_(other.blocks_) {}

Column& Column::operator=(const Column& other) {
  if (this != &other) {
    cells_ = other.cells_;
    rows_ = other.rows_;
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

Column::Cell Column::rawAt(std::size_t row) const {
  if (!sparse_) return row < cells_.size() ? cells_[row] : Cell{};
  const std::size_t i = sparseIndex(row);
  return i < rows_.size() && rows_[i] == row ? cells_[i] : Cell{};
}

std::string_view Column::get(std::size_t row) const {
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
  if (!sparse_) {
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
  for (std::size_t r = from; r < to; ++r) n += isEmpty(cells_[r]) ? 0 : 1;
  return n;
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
    const std::size_t want = std::min(kBlockBytes, std::max(kFirstBlockBytes, 2 * last));
    auto block = std::make_shared<std::vector<char>>();
    block->reserve(std::max(want, text.size()));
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
  if (text.empty()) {
    putRaw(row, Cell{});
    return;
  }
  putRaw(row, makeCell(text));
}

void Column::push_back(std::string_view text) {
  const std::size_t row = size_++;
  if (text.empty()) return;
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

void Column::reserveForBulkFill(std::size_t rows) {
  if (sparse_) return;
  cells_.reserve(rows);
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  // Advise the whole 2 MiB pages inside the array (only worth it for big ones).
  constexpr std::uintptr_t kHugePage = std::uintptr_t{1} << 21;
  const std::size_t bytes = cells_.capacity() * sizeof(Cell);
  if (bytes < 2 * kHugePage) return;
  const auto start = reinterpret_cast<std::uintptr_t>(cells_.data());
  const std::uintptr_t first = (start + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (start + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

void Column::insert(std::size_t row, std::size_t count) {
  size_ += count;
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
  std::size_t bytes = cells_.capacity() * sizeof(Cell) + rows_.capacity() * sizeof(std::uint32_t);
  for (const auto& b : blocks_) bytes += b->capacity();
  return bytes;
}

}  // namespace velmora::grid
