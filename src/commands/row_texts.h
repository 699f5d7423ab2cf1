#pragma once
// The texts of a command's result cells, made ahead of writing them on a
// few threads, so that writing the rows (on one thread, in order) only
// copies them. Rows are made a block at a time; each block keeps its texts
// one after another, so the texts take about the room they need.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::commands {

class RowTexts {
 public:
  /// Where the maker puts the texts of one row: `add` the row's texts in
  /// order, all of them or none (a row without a result).
  class Row {
   public:
    void add(std::string_view text);

   private:
    friend class RowTexts;
    Row(std::string& bytes, std::vector<std::uint32_t>& ends) : bytes_(bytes), ends_(ends) {}
    std::string& bytes_;
    std::vector<std::uint32_t>& ends_;
  };

  /// Makes the texts of rows 0 … rows - 1, `textsPerRow` each, with
  /// `make(i, row)` on a few threads (`make` must not depend on the order;
  /// an exception it throws is thrown again here).
  RowTexts(std::size_t rows, std::size_t textsPerRow, const std::function<void(std::size_t, Row&)>& make);

  std::size_t rowCount() const { return rows_; }
  /// Whether row `i` has texts (false also past the last row).
  bool has(std::size_t i) const;
  /// Text `k` of row `i`, which has texts.
  std::string_view text(std::size_t i, std::size_t k) const;

 private:
  struct Block {
    std::string bytes;                    // the texts one after another
    std::vector<std::uint32_t> ends;      // where each text ends in `bytes`
    std::vector<std::uint32_t> rowStart;  // each row's first entry in `ends`, and the end of the last
  };
  std::size_t rows_;
  std::size_t per_row_;
  std::vector<Block> blocks_;
};

}  // namespace velmora::commands
