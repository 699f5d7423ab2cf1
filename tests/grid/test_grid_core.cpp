#include <gtest/gtest.h>

#include <string>

#include "grid/column_letters.h"
#include "grid/document.h"
#include "grid/grid.h"

using velmora::grid::ColumnName;
using velmora::grid::DocumentListener;
using velmora::grid::Grid;
using velmora::grid::GridSnapshot;
using velmora::grid::TableDocument;

TEST(ColumnName, FollowsTheSeventyTwoLetterAlphabet) {
  struct Row {
    int n;
    const char* name;
  } rows[] = {{1, "A"},    {26, "Z"},   {27, "ｱ"},    {72, "ﾝ"},      {73, "AA"},
              {144, "Aﾝ"}, {145, "BA"}, {5256, "ﾝﾝ"}, {5257, "5257"}, {50001, "50001"}};
  for (const auto& r : rows) EXPECT_EQ(ColumnName(r.n), r.name) << r.n;
  EXPECT_EQ(ColumnName(0), "");
}

TEST(ColumnName, LettersAndPositionsAgree) {
  for (int k = 1; k <= velmora::grid::kAlphabetSize; ++k)
    EXPECT_EQ(velmora::grid::LetterPosition(ColumnName(k)), k);
  EXPECT_EQ(velmora::grid::ColumnsOfList("BｱxD"), (std::vector<int>{2, 27, 4}));
}

TEST(Grid, CellsKeepShortAndLongTexts) {
  Grid g;
  g.resize(3, 4);
  const std::string long_text(5000, 'x');
  g.setCell(1, 1, "35.681382");
  g.setCell(2, 3, long_text);
  g.setCell(1, 2, "東京都千代田区丸の内一丁目");
  EXPECT_EQ(g.cell(1, 1), "35.681382");
  EXPECT_EQ(g.cell(2, 3), long_text);
  EXPECT_EQ(g.cell(1, 2), "東京都千代田区丸の内一丁目");
  EXPECT_EQ(g.cell(9, 9), "");
  EXPECT_THROW(g.setCell(3, 0, "x"), std::out_of_range);
}

TEST(Grid, SnapshotIsUnchangedByLaterEdits) {
  Grid g;
  g.resize(2, 3);
  g.setCell(1, 1, "before, with a long enough text to leave the inline store");
  const auto snap = g.snapshot();
  g.setCell(1, 1, "after");
  g.setColCount(4);
  EXPECT_EQ(snap.cell(1, 1), "before, with a long enough text to leave the inline store");
  EXPECT_EQ(snap.colCount(), 2);
  g.restore(snap);
  EXPECT_EQ(g.colCount(), 2);
  EXPECT_EQ(g.cell(1, 1), "before, with a long enough text to leave the inline store");
  EXPECT_TRUE(g.snapshot().sameCells(snap));
  g.setCell(1, 2, "x");
  EXPECT_FALSE(g.snapshot().sameCells(snap));
  EXPECT_EQ(snap.cell(1, 2), "");
}

TEST(Grid, MovesRowsAndColumns) {
  Grid g;
  g.resize(4, 2);
  for (int c = 0; c < 4; ++c) g.setCell(c, 1, std::to_string(c));
  g.moveColumn(1, 3);
  EXPECT_EQ(g.cell(1, 1), "2");
  EXPECT_EQ(g.cell(2, 1), "3");
  EXPECT_EQ(g.cell(3, 1), "1");
  g.moveColumn(3, 1);
  EXPECT_EQ(g.cell(1, 1), "1");
  g.insertRows(1, 2);
  EXPECT_EQ(g.rowCount(), 4);
  EXPECT_EQ(g.cell(1, 3), "1");
  g.moveRow(3, 1);
  EXPECT_EQ(g.cell(1, 1), "1");
  g.deleteRows(2, 2);
  EXPECT_EQ(g.rowCount(), 2);
  EXPECT_THROW(g.deleteRows(0, 2), std::out_of_range);
}

TEST(ColumnLetters, TheLetterBeyondTheLastColumnShowsOnAnAppendedColumn) {
  TableDocument doc;
  doc.grid().resize(3, 2);  // columns A and B
  struct Counter : DocumentListener {
    int letters = 0;
    void columnLettersChanged() override { ++letters; }
  } counter;
  doc.addListener(&counter);
  doc.writeColumnLetters();
  EXPECT_EQ(counter.letters, 1);
  EXPECT_EQ(doc.grid().row0Beyond(), "C");

  // Two columns appended: the first shows the letter written beyond the old
  // end, the second nothing until the letters are rewritten.
  doc.grid().setColCount(5);
  EXPECT_EQ(doc.grid().cell(3, 0), "C");
  EXPECT_EQ(doc.grid().cell(4, 0), "");
  doc.writeColumnLetters();
  EXPECT_EQ(doc.grid().cell(4, 0), "D");
  EXPECT_EQ(doc.grid().row0Beyond(), "E");
  EXPECT_EQ(counter.letters, 2);

  // Undo of an append drops the columns: the first dropped column's letter
  // stays beyond the end and returns with the next append.
  const GridSnapshot threeColumns = [] {
    Grid g;
    g.resize(3, 2);
    return g.snapshot();
  }();
  doc.grid().restore(threeColumns);
  EXPECT_EQ(doc.grid().row0Beyond(), "C");
  doc.grid().setColCount(4);
  EXPECT_EQ(doc.grid().cell(3, 0), "C");

  // Shrinking keeps the row-0 text of the first column dropped.
  doc.writeColumnLetters();
  doc.grid().setColCount(2);
  EXPECT_EQ(doc.grid().row0Beyond(), "B");
  doc.removeListener(&counter);
}
