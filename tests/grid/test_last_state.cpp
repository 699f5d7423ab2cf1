/*
 * Tests the last-state helpers. ShouldLoadLastState decides from file size and a setting,
 * SaveLastState and LoadLastState round-trip a grid, and a failed save returns false instead of
 * throwing.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "grid/document.h"
#include "grid/last_state.h"

namespace fs = std::filesystem;
using namespace velmora::grid;

namespace {

fs::path TempFile(const std::string& name) {
  return fs::temp_directory_path() / ("velmora_last_state_" + std::to_string(::getpid()) + "_" + name);
}

TEST(LastState, SizeLimitAndSettingDecideTheLoad) {
  const fs::path below = TempFile("below.csv");
  const fs::path at = TempFile("at.csv");
  std::ofstream(below, std::ios::binary) << std::string(kLastStateSizeLimit - 1, 'a');
  std::ofstream(at, std::ios::binary) << std::string(kLastStateSizeLimit, 'a');
  // A file one byte under kLastStateSizeLimit loads but one of exactly that size does not, so the
  // limit is exclusive; a false setting or a missing file also blocks the load.
  EXPECT_TRUE(ShouldLoadLastState(below, true));
  EXPECT_FALSE(ShouldLoadLastState(at, true));
  EXPECT_FALSE(ShouldLoadLastState(below, false));
  EXPECT_FALSE(ShouldLoadLastState(TempFile("missing.csv"), true));
  fs::remove(below);
  fs::remove(at);
}

TEST(LastState, SavedGridComesBackWithTheSameCells) {
  TableDocument doc;
  Grid& g = doc.grid();
  // Four columns and three rows leave two data rows of three cells, and rowCount() reports 3 after
  // reloading.
  g.resize(4, 3);
  const char* cells[2][3] = {{"緯度", "経度", "住所, 番地"}, {"35.5", "139.5", "say \"hi\" there"}};
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) g.setCell(c + 1, r + 1, cells[r][c]);
  const fs::path file = TempFile("round.csv");
  ASSERT_TRUE(SaveLastState(g, file));

  TableDocument back;
  ASSERT_TRUE(LoadLastState(back, file));
  EXPECT_EQ(back.grid().rowCount(), 3);
  for (int r = 0; r < 2; ++r)
    for (int c = 0; c < 3; ++c) EXPECT_EQ(back.grid().cell(c + 1, r + 1), cells[r][c]) << r << "," << c;
  // The reloaded header designates column 1 as latitude, and the first row is treated as a title
  // row.
  EXPECT_EQ(back.designations().latCol, 1);
  EXPECT_TRUE(back.titleRow());
  fs::remove(file);
}

TEST(LastState, AnUnwritableFileIsReportedNotThrown) {
  Grid g;
  EXPECT_FALSE(SaveLastState(g, "/nonexistent-folder/x.csv"));
}

}  // namespace
