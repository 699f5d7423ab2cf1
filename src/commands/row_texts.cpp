/*
 * Makes result texts in blocks of 4096 rows. Each ParallelFor task fills one block's own buffers,
 * so no two tasks write to the same storage. A row's texts are found from the block's rowStart
 * offsets into its list of end offsets.
 */
#include "commands/row_texts.h"

#include <algorithm>
#include <stdexcept>

#include "common/parallel_for.h"

namespace velmora::commands {
namespace {
constexpr std::size_t kRowsPerBlock = 4096;
}  // namespace

void RowTexts::Row::add(std::string_view text) {
  // End offsets are 32-bit, so an append that would pass UINT32_MAX throws instead of wrapping.
  if (text.size() > UINT32_MAX - bytes_.size()) throw std::length_error("result texts larger than 4 GiB");
  bytes_.append(text);
  ends_.push_back(static_cast<std::uint32_t>(bytes_.size()));
}

RowTexts::RowTexts(std::size_t rows, std::size_t textsPerRow,
                   const std::function<void(std::size_t, Row&)>& make)
    : rows_(rows), per_row_(textsPerRow), blocks_((rows + kRowsPerBlock - 1) / kRowsPerBlock) {
  ParallelFor(
      blocks_.size(),
      [&](std::size_t b) {
        Block& block = blocks_[b];
        const std::size_t first = b * kRowsPerBlock;
        const std::size_t end = std::min(rows, first + kRowsPerBlock);
        block.ends.reserve((end - first) * per_row_);
        block.rowStart.reserve(end - first + 1);
        Row row(block.bytes, block.ends);
        for (std::size_t i = first; i < end; ++i) {
          // The start is recorded before `make` runs, so a row that adds nothing gets equal start
          // and next start.
          block.rowStart.push_back(static_cast<std::uint32_t>(block.ends.size()));
          make(i, row);
        }
        block.rowStart.push_back(static_cast<std::uint32_t>(block.ends.size()));
      },
      2);
}

bool RowTexts::has(std::size_t i) const {
  if (i >= rows_) return false;
  const Block& block = blocks_[i / kRowsPerBlock];
  const std::size_t r = i % kRowsPerBlock;
  // Only a row with exactly per_row_ texts counts as present, so a row that added just some of its
  // texts reads as absent.
  return block.rowStart[r + 1] - block.rowStart[r] == per_row_;
}

std::string_view RowTexts::text(std::size_t i, std::size_t k) const {
  const Block& block = blocks_[i / kRowsPerBlock];
  const std::size_t at = block.rowStart[i % kRowsPerBlock] + k;
  // The first text in a block starts at byte 0; every other text starts where the one before it
  // ended.
  const std::uint32_t start = at == 0 ? 0 : block.ends[at - 1];
  return std::string_view(block.bytes).substr(start, block.ends[at] - start);
}

}  // namespace velmora::commands
