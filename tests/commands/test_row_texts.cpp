#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "commands/row_texts.h"

namespace velmora::commands {
namespace {

// Every row keeps its own texts, across the blocks the rows are made in and
// whatever thread made them; a row given none has none, and so has a row
// given fewer than its count (all or none).
TEST(RowTexts, KeepsEachRowsTextsAcrossBlocks) {
  for (const std::size_t rows :
       {std::size_t{0}, std::size_t{1}, std::size_t{4095}, std::size_t{4097}, std::size_t{50000}}) {
    const RowTexts texts(rows, 2, [](std::size_t i, RowTexts::Row& row) {
      if (i % 5 == 3) return;  // no result
      row.add(std::to_string(i));
      if (i % 7 == 4) return;  // only one of two: no result either
      row.add(i % 11 == 0 ? std::string() : "r" + std::to_string(i * 3));
    });
    ASSERT_EQ(texts.rowCount(), rows);
    for (std::size_t i = 0; i < rows; ++i) {
      const bool expected = i % 5 != 3 && i % 7 != 4;
      ASSERT_EQ(texts.has(i), expected) << "row " << i << " of " << rows;
      if (!expected) continue;
      ASSERT_EQ(texts.text(i, 0), std::to_string(i)) << "row " << i;
      ASSERT_EQ(texts.text(i, 1), i % 11 == 0 ? std::string() : "r" + std::to_string(i * 3)) << "row " << i;
    }
    EXPECT_FALSE(texts.has(rows));
  }
}

TEST(RowTexts, PassesTheMakersFailureOn) {
  EXPECT_THROW(RowTexts(100000, 1,
                        [](std::size_t i, RowTexts::Row& row) {
                          if (i == 77777) throw std::runtime_error("bad row");
                          row.add("x");
                        }),
               std::runtime_error);
}

}  // namespace
}  // namespace velmora::commands
