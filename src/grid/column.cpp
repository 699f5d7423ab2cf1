#include "grid/column.h"

#include <algorithm>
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

Column::Column(std::size_t rows) : size_(rows) {}

Column::Column(const Column& other) : cells_(other.cells_), size_(other.size_), blocks_(other.blocks_) {}

Column& Column::operator=(const Column& other) {
  if (this != &other) {
    cells_ = other.cells_;
    size_ = other.size_;
    blocks_ = other.blocks_;
    open_block_ = SIZE_MAX;
  }
  return *this;
}

void Column::store(std::size_t rows) {
  if (cells_.size() < rows) cells_.resize(rows);
}

std::string_view Column::get(std::size_t row) const {
  if (row >= cells_.size()) return {};
  const Cell& c = cells_[row];
  if (c.tag != kBlockTag) return {c.bytes, c.tag};
  BlockRef ref;
  std::memcpy(&ref, c.bytes, sizeof ref);
  return {blocks_[ref.block]->data() + ref.offset, ref.size};
}

Column::Cell Column::makeCell(std::string_view text) {
  Cell c;
  if (text.size() <= sizeof(c.bytes)) {
    if (!text.empty()) std::memcpy(c.bytes, text.data(), text.size());
    c.tag = static_cast<std::uint8_t>(text.size());
    return c;
  }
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
  if (row >= cells_.size()) {
    if (text.empty()) return;
    store(row + 1);
  }
  cells_[row] = makeCell(text);
}

void Column::push_back(std::string_view text) {
  if (!text.empty()) {
    store(size_);
    cells_.push_back(makeCell(text));
  }
  ++size_;
}

void Column::resize(std::size_t rows) {
  size_ = rows;
  if (cells_.size() > rows) cells_.resize(rows);
}

void Column::reserveForBulkFill(std::size_t rows) {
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
  if (row < cells_.size()) cells_.insert(cells_.begin() + static_cast<std::ptrdiff_t>(row), count, Cell{});
  size_ += count;
}

void Column::erase(std::size_t row, std::size_t count) {
  if (row < cells_.size()) {
    const std::size_t stored = std::min(count, cells_.size() - row);
    auto first = cells_.begin() + static_cast<std::ptrdiff_t>(row);
    cells_.erase(first, first + static_cast<std::ptrdiff_t>(stored));
  }
  size_ -= count;
}

void Column::move(std::size_t from, std::size_t to) {
  if (from == to) return;
  if (from >= cells_.size() && to >= cells_.size()) return;  // both empty
  store(std::max(from, to) + 1);
  auto base = cells_.begin();
  if (from < to)
    std::rotate(base + static_cast<std::ptrdiff_t>(from), base + static_cast<std::ptrdiff_t>(from) + 1,
                base + static_cast<std::ptrdiff_t>(to) + 1);
  else
    std::rotate(base + static_cast<std::ptrdiff_t>(to), base + static_cast<std::ptrdiff_t>(from),
                base + static_cast<std::ptrdiff_t>(from) + 1);
}

void Column::clearFrom(std::size_t first) {
  if (first < cells_.size()) cells_.resize(first);
}

std::size_t Column::memoryBytes() const {
  std::size_t bytes = cells_.capacity() * sizeof(Cell);
  for (const auto& b : blocks_) bytes += b->capacity();
  return bytes;
}

}  // namespace velmora::grid
