// Import, save, import again: the cells come back as they were, for the real
// tables of the shared data and for random tables with quotes, commas, line
// breaks and multibyte text in their cells.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "grid/csv_writer.h"
#include "grid/grid.h"
#include "grid/table_parser.h"

namespace velmora::grid {
namespace {

namespace fs = std::filesystem;

using Cells = std::vector<std::vector<std::string>>;  // rows 1.. by columns 1..

Cells CellsOf(const ParsedTable& t) {
  Cells cells;
  for (int r = 1; r < t.rowCount; ++r) {
    std::vector<std::string> row;
    for (int c = 1; c < t.colCount; ++c) row.emplace_back(t.columns[c].get(r));
    cells.push_back(std::move(row));
  }
  return cells;
}

Grid GridOf(ParsedTable t) {
  Grid grid;
  grid.adoptColumns(std::move(t.columns), t.rowCount);
  return grid;
}

// Saves as the program saves (UTF-16 with a mark) and reads the file back.
ParsedTable SaveAndReload(const Grid& grid, char delimiter) {
  const fs::path file =
      fs::temp_directory_path() / ("velmora_round_trip_" + std::to_string(::getpid()) + ".csv");
  WriteCsvFileUtf16(grid, file.string(), delimiter);
  ParsedTable back = ParseTableFile(file.string());
  fs::remove(file);
  return back;
}

TEST(RoundTrip, RealTablesComeBackCellForCell) {
  const fs::path data = fs::path(VELMORA_SHARED_DIR) / "data/csv";
  if (!fs::exists(data)) GTEST_SKIP() << "shared reference data not found at " << data;
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data)) {
    if (entry.path().extension() != ".csv") continue;
    ++files;
    const ParsedTable first = ParseTableFile(entry.path().string());
    ASSERT_GT(first.rowCount, 1) << entry.path();
    const Cells cells = CellsOf(first);
    const ParsedTable back = SaveAndReload(GridOf(first), ',');
    EXPECT_EQ(back.codePage, 1200) << entry.path();
    EXPECT_EQ(CellsOf(back), cells) << entry.path();
  }
  EXPECT_GT(files, 0);
}

// What a cell becomes on the way: every line break (CR LF, CR or LF) is one
// space, and a cell that begins and ends with a double quote loses them once
// more (the reader's rule for doubly quoted fields).
std::string AfterRoundTrip(std::string cell) {
  std::string out;
  for (std::size_t i = 0; i < cell.size(); ++i) {
    if (cell[i] == '\r' && i + 1 < cell.size() && cell[i + 1] == '\n') continue;
    out += cell[i] == '\r' || cell[i] == '\n' ? ' ' : cell[i];
  }
  if (out.size() >= 2 && out.front() == '"' && out.back() == '"') {
    const std::string inner = out.substr(1, out.size() - 2);
    out.clear();
    for (std::size_t i = 0; i < inner.size(); ++i) {
      out += inner[i];
      if (inner[i] == '"' && i + 1 < inner.size() && inner[i + 1] == '"') ++i;
    }
  }
  return out;
}

TEST(RoundTrip, RandomTablesWithQuotesCommasBreaksAndKanji) {
  const std::vector<std::string> pieces = {"a",
                                           "Z",
                                           "1.5",
                                           ",",
                                           "\"",
                                           "\"\"",
                                           " ",
                                           "\t",
                                           "\r\n",
                                           "\n",
                                           "\r",
                                           "東京",
                                           "ｶﾅ",
                                           "°",
                                           "'",
                                           "x\"y",
                                           "35°40'10\"",
                                           "",
                                           "\xF0\x9F\x97\xBE"};
  std::mt19937 random(8);
  for (int round = 0; round < 150; ++round) {
    const int rows = 1 + static_cast<int>(random() % 6);
    const int cols = 1 + static_cast<int>(random() % 5);
    Grid grid;
    grid.resize(cols + 1, rows + 1);
    Cells expected(static_cast<std::size_t>(rows), std::vector<std::string>(static_cast<std::size_t>(cols)));
    for (int r = 1; r <= rows; ++r) {
      for (int c = 1; c <= cols; ++c) {
        std::string cell;
        for (int k = static_cast<int>(random() % 4); k > 0; --k) cell += pieces[random() % pieces.size()];
        grid.setCell(c, r, cell);
        expected[static_cast<std::size_t>(r - 1)][static_cast<std::size_t>(c - 1)] = AfterRoundTrip(cell);
      }
    }
    for (const char delimiter : {','}) {
      const ParsedTable back = SaveAndReload(grid, delimiter);
      EXPECT_EQ(back.unbalancedQuoteLine, 0u) << "round " << round;
      EXPECT_EQ(CellsOf(back), expected) << "round " << round;
    }
  }
}

}  // namespace
}  // namespace velmora::grid
