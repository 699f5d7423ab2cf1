/*
 * Drives EditHistory against a TableDocument whose grid the tests edit directly, checking undo and
 * redo of single-cell edits, grouped cell writes, whole-grid records and column commands, plus the
 * snapshot text those records round-trip through. A cell edit becomes a record only through the
 * selection calls: cellSelected remembers a cell's text, and the next cellSelected,
 * pointerLeftGrid or appendGridRecord compares it with the grid and stores the old text if it
 * changed. Whole-grid records come from appendGridRecord, the header press and move calls, and
 * RunColumnCommand, and are skipped when equal to the newest record. Undo and redo take a
 * ScriptedContext, whose width callback shows which columns get measured.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/command_frame.h"
#include "grid/edit_history.h"
#include "support/scripted_context.h"

namespace velmora::grid {
namespace {

using testsupport::ScriptedContext;

// Fills columns 1 to 3 of rows 1 to 3 so each cell holds its column letter and row, cells[r][c]
// going to (c + 1, r + 1), so (2,2) holds "b2"; then both row-0 and column-0 writers run before
// any test step.
struct Fixture {
  Fixture() {
    Grid& g = doc.grid();
    g.resize(4, 4);
    const char* cells[3][3] = {{"a1", "b1", "c1"}, {"a2", "b2", "c2"}, {"a3", "b3", "c3"}};
    for (int r = 0; r < 3; ++r)
      for (int c = 0; c < 3; ++c) g.setCell(c + 1, r + 1, cells[r][c]);
    g.writeRecordNumbers();
    doc.writeColumnLetters();
  }
  // Serializes the whole grid so a test can compare full contents before and after undo or redo.
  std::string text() const { return GridToSnapshot(doc.grid()); }
  TableDocument doc;
  // Declared after doc, so doc is already constructed when history binds to it.
  EditHistory history{doc};
  ScriptedContext ctx;
};

TEST(EditHistory, CellEditUndoRedo) {
  Fixture f;
  EXPECT_FALSE(f.history.canUndo());
  EXPECT_FALSE(f.history.canRedo());
  // Remembers "b2"; the edit is recorded only when the next selection compares the cell with that
  // text.
  f.history.cellSelected(2, 2);
  f.doc.grid().setCell(2, 2, "edited");
  f.history.cellSelected(3, 3);
  ASSERT_EQ(f.history.undoRecords().size(), 1u);
  EXPECT_EQ(f.history.undoRecords()[0].cellText, "b2");
  EXPECT_TRUE(f.history.canUndo());

  // Undo writes "b2" back, moves the record to the redo stack and forgets the remembered cell,
  // reported as -1.
  ASSERT_TRUE(f.history.undo(f.ctx));
  EXPECT_EQ(f.doc.grid().cellText(2, 2), "b2");
  EXPECT_FALSE(f.history.canUndo());
  EXPECT_TRUE(f.history.canRedo());
  EXPECT_EQ(f.history.rememberedCol(), -1);

  ASSERT_TRUE(f.history.redo(f.ctx));
  EXPECT_EQ(f.doc.grid().cellText(2, 2), "edited");
  EXPECT_TRUE(f.history.canUndo());
  EXPECT_FALSE(f.history.canRedo());
}

TEST(EditHistory, SelectingWithoutChangeRecordsNothingAndLongTextsAreKeptWhole) {
  Fixture f;
  f.history.cellSelected(1, 1);
  f.history.cellSelected(2, 1);
  EXPECT_FALSE(f.history.canUndo());

  // A text of 120 bytes plus a multibyte suffix checks that the record keeps the old text whole.
  const std::string longText(120, 'x');
  f.doc.grid().setCell(1, 2, longText + "緯度");
  f.history.cellSelected(1, 2);
  f.doc.grid().setCell(1, 2, "short");
  // Leaving the grid ends the pending edit as selecting another cell would, storing the text from
  // before "short" was written.
  f.history.pointerLeftGrid();
  ASSERT_EQ(f.history.undoRecords().size(), 1u);
  EXPECT_EQ(f.history.undoRecords()[0].cellText, longText + "緯度");
  EXPECT_EQ(f.history.rememberedCol(), -1);
  f.history.undo(f.ctx);
  EXPECT_EQ(f.doc.grid().cellText(1, 2), longText + "緯度");
}

TEST(EditHistory, PointerLeavingKeepsAnUnchangedCellRemembered) {
  Fixture f;
  f.history.setStartCaptions();
  f.history.cellSelected(1, 1);
  // Nothing changed, so no record is made and column 1 stays remembered; the later change is still
  // caught by the next pointerLeftGrid, which also switches the redo caption.
  f.history.pointerLeftGrid();
  EXPECT_EQ(f.history.rememberedCol(), 1);
  EXPECT_EQ(f.history.redoCaption(), "やり直す");
  f.doc.grid().setCell(1, 1, "new");
  f.history.pointerLeftGrid();
  EXPECT_EQ(f.history.undoRecords().size(), 1u);
  EXPECT_EQ(f.history.redoCaption(), "やり直し");
}

TEST(EditHistory, CommandUndoRedoRestoresExactly) {
  Fixture f;
  // Commas, quotes and blanks check that the whole-grid record restores the text exactly.
  f.doc.grid().setCell(1, 2, "has, comma \"quote\" and space");
  const std::string before = f.text();

  CommandGate gate;
  CommandEnvironment env{f.doc, f.history, gate, f.ctx};
  ColumnCommand cmd;
  cmd.titles = {"X"};
  // Writes column 1's text plus "!" into the single appended column X for each row the command
  // visits.
  cmd.computeRow = [](const Grid& g, int row, RowCells& out) {
    out.set(0, g.cellText(1, row) + "!");
    return true;
  };
  RunColumnCommand(env, cmd);
  const std::string after = f.text();
  ASSERT_NE(after, before);

  f.history.undo(f.ctx);
  EXPECT_EQ(f.text(), before);
  EXPECT_EQ(f.doc.grid().cellText(1, 2), "has, comma \"quote\" and space");
  // Undo also removes the appended column, back to the fixture's 4.
  EXPECT_EQ(f.doc.grid().colCount(), 4);
  f.history.redo(f.ctx);
  EXPECT_EQ(f.text(), after);
  f.history.undo(f.ctx);
  EXPECT_EQ(f.text(), before);
}

TEST(EditHistory, WholeGridRecordsAreNotStoredTwice) {
  Fixture f;
  // The first call stores the grid, the second returns false because the grid equals the newest
  // record, and after a cell change the third stores again, leaving 2 records.
  EXPECT_TRUE(f.history.appendGridRecord());
  EXPECT_FALSE(f.history.appendGridRecord());
  f.doc.grid().setCell(3, 3, "changed");
  EXPECT_TRUE(f.history.appendGridRecord());
  EXPECT_EQ(f.history.undoRecords().size(), 2u);
}

TEST(EditHistory, NewChangeAfterUndoEmptiesRedo) {
  // Each row is one way to make a new change; the loop applies each to a fresh fixture that has
  // one cell edit undone, so redo holds a record beforehand.
  struct Row {
    const char* name;
    void (*change)(Fixture&);
  } rows[] = {
      {"cell edit",
       [](Fixture& f) {
         f.history.cellSelected(1, 3);
         f.doc.grid().setCell(1, 3, "z");
         f.history.cellSelected(2, 3);
       }},
      {"whole-grid record",
       [](Fixture& f) {
         f.doc.grid().setCell(1, 3, "z");
         f.history.appendGridRecord();
       }},
  };
  for (const auto& row : rows) {
    Fixture f;
    f.history.cellSelected(1, 1);
    f.doc.grid().setCell(1, 1, "y");
    f.history.cellSelected(1, 2);
    f.history.undo(f.ctx);
    ASSERT_TRUE(f.history.canRedo()) << row.name;
    row.change(f);
    // Any new record, cell or whole-grid, empties the redo stack.
    EXPECT_FALSE(f.history.canRedo()) << row.name;
    EXPECT_TRUE(f.history.redoRecords().empty()) << row.name;
  }
}

// Cells written together (the map editor's latitude and longitude) are one
// change: one Undo restores all of them, one Redo writes all of them again,
// however often the two alternate, and the changes around them stay apart.
TEST(EditHistory, CellsWrittenTogetherAreUndoneAndRedoneAsOneChange) {
  Fixture f;
  f.history.cellSelected(3, 1);
  f.doc.grid().setCell(3, 1, "typed");
  f.history.cellSelected(3, 2);  // one cell edit below the group
  f.doc.grid().setCell(1, 3, "lat");
  f.doc.grid().setCell(2, 3, "lon");
  // Passes the old texts of the two written cells as column, row, text; the group adds one record
  // per cell, which with the earlier (3,1) edit makes 3.
  f.history.cellsWritten({{1, 3, "a3"}, {2, 3, "b3"}});
  ASSERT_EQ(f.history.undoRecords().size(), 3u);
  // Only the whole group as passed matches; one of its cells alone does not.
  EXPECT_TRUE(f.history.newestAreCellsWritten({{1, 3, "a3"}, {2, 3, "b3"}}));
  EXPECT_FALSE(f.history.newestAreCellsWritten({{2, 3, "b3"}})) << "half a group is not the group";

  for (int round = 0; round < 2; ++round) {
    SCOPED_TRACE(round);
    // One undo restores both cells, leaving only the earlier edit: 1 undo record and 2 redo
    // records.
    ASSERT_TRUE(f.history.undo(f.ctx));
    EXPECT_EQ(f.doc.grid().cellText(1, 3), "a3");
    EXPECT_EQ(f.doc.grid().cellText(2, 3), "b3");
    EXPECT_EQ(f.doc.grid().cellText(3, 1), "typed") << "the edit below the group stays";
    EXPECT_EQ(f.history.undoRecords().size(), 1u);
    EXPECT_EQ(f.history.redoRecords().size(), 2u);
    ASSERT_TRUE(f.history.redo(f.ctx));
    EXPECT_EQ(f.doc.grid().cellText(1, 3), "lat");
    EXPECT_EQ(f.doc.grid().cellText(2, 3), "lon");
    EXPECT_FALSE(f.history.canRedo());
    EXPECT_TRUE(f.history.newestAreCellsWritten({{1, 3, "a3"}, {2, 3, "b3"}}))
        << "after a redo the group is the newest change again";
  }
  // Undoes the group, then the remaining cell edit, which brings (3,1) back to the fixture's "c1".
  f.history.undo(f.ctx);
  ASSERT_TRUE(f.history.undo(f.ctx));
  EXPECT_EQ(f.doc.grid().cellText(3, 1), "c1");
  EXPECT_FALSE(f.history.canUndo());
}

TEST(EditHistory, DeleteAllAsAfterALoad) {
  Fixture f;
  f.history.appendGridRecord();
  f.history.cellSelected(1, 1);
  f.doc.grid().setCell(1, 1, "y");
  f.history.cellSelected(1, 2);
  f.history.undo(f.ctx);
  // Empties both stacks and forgets the remembered cell, after an undo had left a redo record.
  f.history.deleteAll();
  EXPECT_FALSE(f.history.canUndo());
  EXPECT_FALSE(f.history.canRedo());
  EXPECT_EQ(f.history.rememberedCol(), -1);
  const std::string before = f.text();
  // With nothing stored, undo and redo return false and leave the grid as it was.
  EXPECT_FALSE(f.history.undo(f.ctx));
  EXPECT_FALSE(f.history.redo(f.ctx));
  EXPECT_EQ(f.text(), before);
}

TEST(EditHistory, HeaderPressAndMoves) {
  {
    Fixture f;
    f.history.headerPressed();
    // A press with no move in between records nothing and leaves no header picture.
    f.history.columnMoved();  // pressed, nothing moved
    EXPECT_FALSE(f.history.canUndo());
    EXPECT_FALSE(f.history.hasHeaderPicture());
  }
  {
    Fixture f;
    const std::string before = f.text();
    f.history.headerPressed();
    f.doc.grid().moveRow(1, 3);
    // A real move between press and rowMoved stores one whole-grid record, whose undo brings back
    // the grid from before the move.
    f.history.rowMoved();
    ASSERT_EQ(f.history.undoRecords().size(), 1u);
    f.history.undo(f.ctx);
    EXPECT_EQ(f.text(), before);
  }
  {
    // A move whose picture is already the newest record is not stored twice.
    Fixture f;
    f.history.appendGridRecord();
    f.history.headerPressed();
    f.doc.grid().moveColumn(1, 2);
    // The grid before the move equals the record just appended, so the count stays 1.
    f.history.columnMoved();
    EXPECT_EQ(f.history.undoRecords().size(), 1u);
  }
}

TEST(EditHistory, RememberedCellIsForgottenAfterWholeGridChanges) {
  // Select a cell, then rows move under it: selecting another cell later must
  // not record the other row's text as an edit.
  Fixture f;
  f.history.cellSelected(1, 1);
  f.history.headerPressed();
  // Row 1 goes to row 3 and rows 2 and 3 move up, so (2,2) now holds "b3"; rowMoved stores the
  // grid and forgets (1,1), so selecting (2,2) adds no cell record.
  f.doc.grid().moveRow(1, 3);
  f.history.rowMoved();
  f.history.cellSelected(2, 2);
  ASSERT_EQ(f.history.undoRecords().size(), 1u);
  EXPECT_EQ(f.history.undoRecords()[0].kind, EditRecord::Kind::WholeGrid);

  // A pending in-place edit is recorded before the whole-grid record.
  f.doc.grid().setCell(2, 2, "typed");
  // Stores the pending (2,2) edit first, with its text from before typing, "b3", then the whole
  // grid, making 3; the later move adds nothing when (3,3) is selected, as no cell is remembered.
  f.history.appendGridRecord();
  f.doc.grid().moveRow(1, 2);
  f.history.cellSelected(3, 3);
  ASSERT_EQ(f.history.undoRecords().size(), 3u);
  EXPECT_EQ(f.history.undoRecords()[1].kind, EditRecord::Kind::Cell);
  EXPECT_EQ(f.history.undoRecords()[1].cellText, "b3");
  EXPECT_EQ(f.history.undoRecords()[2].kind, EditRecord::Kind::WholeGrid);
}

TEST(EditHistory, CellRecordOutsideTheGridIsDroppedNotFatal) {
  // Rows deleted without a whole-grid record (the numbering insert takes
  // none either): the old cell no longer exists.
  Fixture f;
  f.history.cellSelected(3, 3);
  f.doc.grid().setCell(3, 3, "z");
  f.history.cellSelected(1, 1);
  // Cuts the grid to 2 rows without a record, so the stored (3,3) record points outside the grid.
  f.doc.grid().setRowCount(2);
  // Undo still returns true but drops that record instead of writing it, so it ends in neither
  // stack.
  EXPECT_TRUE(f.history.undo(f.ctx));
  EXPECT_FALSE(f.history.canUndo());
  EXPECT_FALSE(f.history.canRedo());
  EXPECT_EQ(f.doc.grid().rowCount(), 2);
}

TEST(EditHistory, RecordsAreStampedByTheClock) {
  TableDocument doc;
  const auto t = std::chrono::system_clock::time_point(std::chrono::seconds(1'700'000'000));
  // Injects a clock that always returns the fixed time point, so postTime compares exactly.
  EditHistory history(doc, [t] { return t; });
  history.appendGridRecord();
  EXPECT_EQ(history.undoRecords().at(0).postTime, t);
}

TEST(GridSnapshotText, WritesTheLineFormat) {
  struct Row {
    const char* name;
    std::vector<std::vector<std::string>> cells;  // rows of cells
    const char* text;
  } rows[] = {
      {"plain", {{"", "A"}, {"1", "x"}}, ",A\r\n1,x\r\n"},
      {"quoting",
       {{"a b", "c,d", "say \"hi\"", "tab\there"}},
       "\"a b\",\"c,d\",\"say \"\"hi\"\"\",\"tab\there\"\r\n"},
      {"single empty cell", {{""}, {"x"}}, "\"\"\r\nx\r\n"},
      {"empty cells in a wider row", {{"", ""}}, ",\r\n"},
      {"multibyte needs no quotes", {{"北緯35度", "ｱ"}}, "北緯35度,ｱ\r\n"},
  };
  // Writes from the live grid and from its snapshot, then reads the text back and writes again; a
  // lone empty cell is written as two quotes so its line is not blank, while items with a blank,
  // comma, quote or tab are quoted with inner quotes doubled.
  for (const auto& row : rows) {
    Grid g;
    g.resize(static_cast<int>(row.cells[0].size()), static_cast<int>(row.cells.size()));
    for (std::size_t r = 0; r < row.cells.size(); ++r)
      for (std::size_t c = 0; c < row.cells[r].size(); ++c)
        g.setCell(static_cast<int>(c), static_cast<int>(r), row.cells[r][c]);
    EXPECT_EQ(GridToSnapshot(g), row.text) << row.name;
    EXPECT_EQ(GridToSnapshot(g.snapshot()), row.text) << row.name;
    Grid back;
    SnapshotToGrid(row.text, back);
    EXPECT_EQ(GridToSnapshot(back), row.text) << row.name;
  }
}

// Shorter lines are padded with empty cells and longer ones cut to the first line's width; an
// unquoted blank splits items like a comma; empty text still gives one empty cell.
TEST(GridSnapshotText, ReadsItemsAsTheLineFormatDefines) {
  struct Row {
    const char* name;
    const char* text;
    int cols;
    std::vector<std::vector<std::string>> cells;
  } rows[] = {
      {"first line gives the width",
       "a,b,c\r\n1,2\r\nx,y,z,extra\r\n",
       3,
       {{"a", "b", "c"}, {"1", "2", ""}, {"x", "y", "z"}}},
      {"an unquoted blank ends an item", "a b,c\n", 3, {{"a", "b", "c"}}},
      {"trailing comma adds an empty item", "a,\n", 2, {{"a", ""}}},
      {"quoted line break stays in the cell", "\"l1\r\nl2\",b\r\n", 2, {{"l1\r\nl2", "b"}}},
      {"doubled quotes", "\"\"\"\",x\n", 2, {{"\"", "x"}}},
      {"empty text", "", 1, {{""}}},
  };
  for (const auto& row : rows) {
    Grid g;
    SnapshotToGrid(row.text, g);
    EXPECT_EQ(g.colCount(), row.cols) << row.name;
    ASSERT_EQ(g.rowCount(), static_cast<int>(row.cells.size())) << row.name;
    for (std::size_t r = 0; r < row.cells.size(); ++r)
      for (std::size_t c = 0; c < row.cells[r].size(); ++c)
        EXPECT_EQ(g.cellText(static_cast<int>(c), static_cast<int>(r)), row.cells[r][c])
            << row.name << " (" << c << "," << r << ")";
  }
}

TEST(EditHistory, UndoAndRedoFitOnlyTheColumnsWhoseCellsChanged) {
  Fixture f;
  f.doc.setColumnWidths(1, {77, 88, 99});  // the user's widths of A, B, C
  CommandGate gate;
  CommandEnvironment env{f.doc, f.history, gate, f.ctx};
  ColumnCommand copy;
  copy.titles = {"x", "y"};
  copy.computeRow = [](const Grid& g, int row, RowCells& out) {
    out.set(0, g.cellText(1, row));
    out.set(1, g.cellText(2, row));
    return true;
  };
  // The copy command appends two columns after the user's widths were set.
  ASSERT_TRUE(RunColumnCommand(env, copy).ran);
  std::vector<std::string> measured;
  f.ctx.width = [&](std::string_view t) {
    measured.emplace_back(t);
    return static_cast<int>(t.size()) * 8;
  };

  // Undo drops the appended columns without measuring anything and keeps the earlier widths.
  ASSERT_TRUE(f.history.undo(f.ctx));
  EXPECT_TRUE(measured.empty()) << "unchanged columns were measured again";
  EXPECT_EQ(f.doc.columnWidth(1), 77);
  EXPECT_EQ(f.doc.columnWidth(3), 99);

  ASSERT_TRUE(f.history.redo(f.ctx));
  // Redo measures only the two appended columns, 2 × 4 row texts = 8 calls, and column 2 keeps 88.
  EXPECT_EQ(measured.size(), 2u * 4u);  // the two appended columns, rows 0 to 3
  EXPECT_EQ(f.doc.columnWidth(2), 88);
}

}  // namespace
}  // namespace velmora::grid
