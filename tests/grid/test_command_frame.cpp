/*
 * Tests for the command frames: RunColumnCommand, RunBatchCommand and RunCompositeCommand, plus
 * FitColumnWidths. Each test builds a Fixture that joins a document, its edit history, a command
 * gate and a scripted context into one CommandEnvironment, fills the grid, and runs a command. It
 * then checks the appended columns, the result counts, the progress and stop calls, and the column
 * widths. It also checks that a single undo brings back the snapshot taken beforehand, and that
 * the gate refuses a second command while one runs and is free again afterwards.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/command_frame.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"

namespace velmora::grid {
namespace {

using testsupport::ScriptedContext;

using testsupport::FillDocument;

// Members are built in declaration order. history and env refer to the members above them, so
// those members must stay declared first.
struct Fixture {
  TableDocument doc;
  EditHistory history{doc};
  CommandGate gate;
  ScriptedContext ctx;
  CommandEnvironment env{doc, history, gate, ctx};
};

// Doubles the number in column 1 into the first result column and writes its
// length into the second; "bad" fails, "boom" throws.
ColumnCommand Doubler() {
  ColumnCommand cmd;
  cmd.titles = {"二倍", "桁"};
  // Column 1 is the input. Empty or "bad" returns false and counts as failed. "boom" throws, which
  // the frame reports as an error on that row. For example, "21" gives "42" and the length "2".
  cmd.computeRow = [](const Grid& g, int row, RowCells& out) {
    const std::string in = g.cellText(1, row);
    if (in == "boom") throw std::runtime_error("cannot read");
    if (in.empty() || in == "bad") return false;
    out.set(0, std::to_string(std::stoi(in) * 2));
    out.set(1, std::to_string(in.size()));
    return true;
  };
  return cmd;
}

// Layout: row 0 holds column letters, column 0 holds row numbers, row 1 is the title, and rows 2–5
// hold 21, bad, boom and 5. So 2 rows pass, 1 fails and 1 errors (row 4). The progress maximum is
// the grid's 6 rows, with one step per data row.
TEST(ColumnCommandFrame, AppendsTitledColumnsLeavesFailedRowsEmptyAndUndoes) {
  Fixture f;
  FillDocument(f.doc, {{"値"}, {"21"}, {"bad"}, {"boom"}, {"5"}}, /*titleRow=*/true);
  const std::string before = GridToSnapshot(f.doc.grid());

  const ColumnCommandResult r = RunColumnCommand(f.env, Doubler());

  ASSERT_TRUE(r.ran);
  EXPECT_EQ(r.firstResultCol, 2);
  EXPECT_EQ(r.resultColCount, 2);
  EXPECT_EQ(r.rowsPassed, 2);
  EXPECT_EQ(r.rowsFailed, 1);
  EXPECT_EQ(r.rowsWithError, 1);
  EXPECT_EQ(r.firstError, "row 4: cannot read");
  const Grid& g = f.doc.grid();
  ASSERT_EQ(g.colCount(), 4);
  EXPECT_EQ(g.cellText(2, 0), "B");
  EXPECT_EQ(g.cellText(3, 0), "C");
  EXPECT_EQ(g.cellText(2, 1), "二倍");
  EXPECT_EQ(g.cellText(3, 1), "桁");
  EXPECT_EQ(g.cellText(2, 2), "42");
  EXPECT_EQ(g.cellText(3, 2), "2");
  for (int row : {3, 4}) {
    EXPECT_EQ(g.cellText(2, row), "") << row;
    EXPECT_EQ(g.cellText(3, row), "") << row;
  }
  EXPECT_EQ(g.cellText(2, 5), "10");
  EXPECT_EQ(f.ctx.progressMaximum, 6);
  EXPECT_EQ(f.ctx.progressSteps, 4);
  EXPECT_EQ(f.ctx.progressFinishes, 1);
  EXPECT_TRUE(f.ctx.stopCommandShown.empty());
  EXPECT_TRUE(f.ctx.messages.empty());
  // Widths: the title "二倍" (6 bytes) is the widest text of column B.
  EXPECT_EQ(f.doc.columnWidth(2), 6 * 8 + 8);
  // "桁" is 3 bytes, so 24 + 8 = 32, which is wider than the letter "C" or "2".
  EXPECT_EQ(f.doc.columnWidth(3), 3 * 8 + 8);
  EXPECT_FALSE(f.gate.busy());

  const std::string after = GridToSnapshot(f.doc.grid());
  // Undo and redo each move the whole run as one record.
  ASSERT_TRUE(f.history.undo(f.ctx));
  EXPECT_EQ(GridToSnapshot(f.doc.grid()), before);
  ASSERT_TRUE(f.history.redo(f.ctx));
  EXPECT_EQ(GridToSnapshot(f.doc.grid()), after);
}

// A row whose function accepts it but whose answer wrote nothing (a web
// answer without a value) counts as empty, not as converted.
TEST(ColumnCommandFrame, AnAcceptedRowWithNothingWrittenCountsAsEmpty) {
  // The empty input row writes "" and is counted as failed, so only "a" and "b" pass.
  Fixture f;
  FillDocument(f.doc, {{"値"}, {"a"}, {""}, {"b"}}, /*titleRow=*/true);
  ColumnCommand echo;
  echo.titles = {"答え"};
  echo.computeRow = [](const Grid& g, int row, RowCells& out) {
    out.set(0, g.cellText(1, row));
    return true;
  };
  const ColumnCommandResult r = RunColumnCommand(f.env, echo);
  EXPECT_EQ(r.rowsPassed, 2);
  EXPECT_EQ(r.rowsFailed, 1);
  EXPECT_EQ(f.doc.grid().cellText(2, 3), "");
}

// A title row with no data rows: with the removal flag the two appended columns go again, leaving
// the row-number column and the data column.
TEST(ColumnCommandFrame, NoDataRows) {
  struct Row {
    const char* name;
    bool removal;
    int expectedCols;
  } rows[] = {
      {"removal step drops the appended columns", true, 2},
      {"without it the columns stay and are fitted", false, 4},
  };
  for (const auto& row : rows) {
    Fixture f;
    FillDocument(f.doc, {{"タイトル"}}, /*titleRow=*/true);
    ColumnCommand cmd = Doubler();
    cmd.removeColumnsWhenNoDataRows = row.removal;
    const ColumnCommandResult r = RunColumnCommand(f.env, cmd);
    EXPECT_EQ(f.doc.grid().colCount(), row.expectedCols) << row.name;
    EXPECT_EQ(r.columnsRemoved, row.removal) << row.name;
    EXPECT_EQ(r.rowsPassed + r.rowsFailed, 0) << row.name;
    // Either way one Undo brings back the grid as it was.
    ASSERT_TRUE(f.history.canUndo()) << row.name;
    f.history.undo(f.ctx);
    EXPECT_EQ(f.doc.grid().colCount(), 2) << row.name;
  }
}

// No title row, so the single data row is row 1. Its failure leaves the new cells empty, but the
// columns are still added.
TEST(ColumnCommandFrame, OnlyDataRowFailingStillAppendsAndFits) {
  Fixture f;
  FillDocument(f.doc, {{"bad"}}, /*titleRow=*/false);
  const ColumnCommandResult r = RunColumnCommand(f.env, Doubler());
  EXPECT_EQ(r.rowsFailed, 1);
  ASSERT_EQ(f.doc.grid().colCount(), 4);
  EXPECT_EQ(f.doc.grid().cellText(2, 1), "");
  // No title row: the new columns have no title. Widths are measured before
  // the letters are rewritten: the first new column already shows the letter
  // written beyond the old end ("B", 8 pixels in the scripted font), the
  // second one nothing, so it gets the margin alone.
  EXPECT_EQ(f.doc.grid().cellText(2, 0), "B");
  EXPECT_EQ(f.doc.columnWidth(2), 8 + 8);
  EXPECT_EQ(f.doc.columnWidth(3), 8);
}

// The stop check runs once per row, and each press asks a Yes/Cancel question. With Cancel at
// check 1 and Yes at check 4, rows 1–4 are finished and rows 5–6 stay empty.
TEST(ColumnCommandFrame, StopAsksAndStopsOnlyOnYes) {
  struct Row {
    const char* name;
    std::set<int> pressAt;
    std::vector<MessageAnswer> answers;
    int rowsDone;
    bool discontinued;
  } rows[] = {
      {"never pressed", {}, {}, 6, false},
      {"Cancel goes on with the next row", {2}, {MessageAnswer::Cancel}, 6, false},
      {"Yes ends after the current row", {2}, {MessageAnswer::Yes}, 2, true},
      {"Cancel then Yes", {1, 4}, {MessageAnswer::Cancel, MessageAnswer::Yes}, 4, true},
  };
  for (const auto& row : rows) {
    Fixture f;
    FillDocument(f.doc, {{"1"}, {"2"}, {"3"}, {"4"}, {"5"}, {"6"}}, false);
    const std::string before = GridToSnapshot(f.doc.grid());
    f.ctx.pressStopAtPoll = row.pressAt;
    f.ctx.answers.assign(row.answers.begin(), row.answers.end());
    ColumnCommand cmd = Doubler();
    cmd.stoppable = true;

    const ColumnCommandResult r = RunColumnCommand(f.env, cmd);

    EXPECT_EQ(r.discontinued, row.discontinued) << row.name;
    EXPECT_EQ(r.rowsPassed, row.rowsDone) << row.name;
    ASSERT_EQ(f.ctx.messages.size(), row.pressAt.size()) << row.name;
    for (const auto& m : f.ctx.messages) {
      EXPECT_EQ(m.text, "処理を中断してよろしいですか？") << row.name;
      EXPECT_EQ(m.buttons, MessageButtons::YesCancel) << row.name;
    }
    // Rows done stay; the rest stays empty.
    EXPECT_EQ(f.doc.grid().cellText(2, row.rowsDone), std::to_string(2 * row.rowsDone)) << row.name;
    EXPECT_EQ(f.doc.grid().cellText(2, row.rowsDone + 1), "") << row.name;
    // The stop command is shown once at the start and hidden once at the end, whatever the
    // outcome.
    EXPECT_EQ(f.ctx.stopCommandShown, (std::vector<bool>{true, false})) << row.name;

    f.history.undo(f.ctx);
    EXPECT_EQ(GridToSnapshot(f.doc.grid()), before) << row.name;
  }
}

// A close request at the first check ends the run after row 1 without asking, even though the
// command is not stoppable.
TEST(ColumnCommandFrame, ClosingTheProgramStopsEvenACommandWithoutStop) {
  Fixture f;
  FillDocument(f.doc, {{"1"}, {"2"}, {"3"}}, false);
  f.ctx.closeFromPoll = 1;
  const ColumnCommandResult r = RunColumnCommand(f.env, Doubler());
  EXPECT_TRUE(r.discontinued);
  EXPECT_EQ(r.rowsPassed, 1);
  EXPECT_TRUE(f.ctx.messages.empty());
}

// Every row of the outer command tries to start another one. The gate refuses both attempts, so
// only one set of columns and one undo record appear.
TEST(ColumnCommandFrame, ASecondCommandIsRefusedWhileOneRuns) {
  Fixture f;
  FillDocument(f.doc, {{"1"}, {"2"}}, false);
  std::vector<ColumnCommandResult> inner;
  ColumnCommand outer = Doubler();
  const auto compute = outer.computeRow;
  outer.computeRow = [&](const Grid& g, int row, RowCells& out) {
    // What a menu choice during the row loop would do.
    inner.push_back(RunColumnCommand(f.env, Doubler()));
    return compute(g, row, out);
  };
  const ColumnCommandResult r = RunColumnCommand(f.env, outer);
  EXPECT_TRUE(r.ran);
  ASSERT_EQ(inner.size(), 2u);
  for (const auto& i : inner) EXPECT_FALSE(i.ran);
  EXPECT_EQ(f.doc.grid().colCount(), 4);
  EXPECT_EQ(f.history.undoRecords().size(), 1u);
  EXPECT_FALSE(f.gate.busy());
  // Free again afterwards.
  EXPECT_TRUE(RunColumnCommand(f.env, Doubler()).ran);
}

// The whole run produces a single grid change notification, not one per cell.
TEST(ColumnCommandFrame, OneChangeNotificationForTheWholeRun) {
  Fixture f;
  FillDocument(f.doc, {{"1"}, {"2"}, {"3"}}, false);
  int notifications = 0;
  f.doc.grid().setListener([&](const GridChange&) { ++notifications; });
  RunColumnCommand(f.env, Doubler());
  EXPECT_EQ(notifications, 1);
}

// A batch that sums the numbers of column 1 once every row is read, and
// writes each row's share of the sum; `computed` counts the computations.
BatchCommand Shares(int& computed, bool computeFails = false) {
  // The state lives in shared_ptrs because the three lambdas are copied into the command. The sum
  // is not reset, so it is correct only when computeAll runs once, which is what the tests expect.
  // With inputs 1 and 3 the sum is 4 and the shares are 100·1/4 = 25% and 75%.
  auto numbers = std::make_shared<std::vector<std::pair<int, int>>>();
  auto sum = std::make_shared<int>(0);
  BatchCommand cmd;
  cmd.titles = {"割合"};
  cmd.stoppable = true;
  cmd.collectRow = [numbers](const Grid& g, int row) {
    numbers->emplace_back(row, std::stoi(g.cellText(1, row)));
  };
  cmd.computeAll = [numbers, sum, &computed, computeFails] {
    ++computed;
    for (const auto& [row, n] : *numbers) *sum += n;
    return !computeFails;
  };
  cmd.writeAll = [numbers, sum](BatchWriter& out) {
    for (const auto& [row, n] : *numbers) out.set(row, 0, std::to_string(100 * n / *sum) + "%");
    out.countPassed(static_cast<int>(numbers->size()));
    // One row more, below the last, as a summary.
    out.set(static_cast<int>(numbers->back().first + 1), 0, std::to_string(*sum));
    out.renumberRows();
  };
  return cmd;
}

// Title at row 1, data at rows 2–3, and the sum row appended as row 4, making 5 rows.
TEST(BatchCommandFrame, CollectsEveryRowComputesOnceThenWritesUnderOneUndo) {
  Fixture f;
  FillDocument(f.doc, {{"値"}, {"1"}, {"3"}}, /*titleRow=*/true);
  const std::string before = GridToSnapshot(f.doc.grid());
  int computed = 0;
  const ColumnCommandResult r = RunBatchCommand(f.env, Shares(computed));
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(computed, 1);
  EXPECT_EQ(r.rowsPassed, 2);
  const Grid& g = f.doc.grid();
  EXPECT_EQ(g.cellText(2, 1), "割合");
  EXPECT_EQ(g.cellText(2, 2), "25%");
  EXPECT_EQ(g.cellText(2, 3), "75%");
  ASSERT_EQ(g.rowCount(), 5);
  EXPECT_EQ(g.cellText(2, 4), "4");
  EXPECT_EQ(g.cellText(0, 4), "4");  // the appended row is numbered
  EXPECT_EQ(f.ctx.stopCommandShown, (std::vector<bool>{true, false}));
  EXPECT_FALSE(f.gate.busy());
  ASSERT_TRUE(f.history.undo(f.ctx));
  EXPECT_EQ(GridToSnapshot(f.doc.grid()), before);
  EXPECT_FALSE(f.history.canUndo());
}

// A failed computation writes nothing and leaves no undo record, but the progress bar is still
// started and finished once.
TEST(BatchCommandFrame, AFailedComputationChangesNothing) {
  Fixture f;
  FillDocument(f.doc, {{"1"}, {"3"}}, false);
  const std::string before = GridToSnapshot(f.doc.grid());
  int computed = 0;
  const ColumnCommandResult r = RunBatchCommand(f.env, Shares(computed, /*computeFails=*/true));
  EXPECT_FALSE(r.ran);
  EXPECT_EQ(computed, 1);
  EXPECT_EQ(GridToSnapshot(f.doc.grid()), before);
  EXPECT_FALSE(f.history.canUndo());
  EXPECT_FALSE(f.gate.busy());
  EXPECT_EQ(f.ctx.progressStarts, 1);
  EXPECT_EQ(f.ctx.progressFinishes, 1);  // the bar does not stay behind
}

// Yes at the second check stops collection after rows 1 and 2 (1 and 3). Their sum of 4 is written
// into row 3, beside the unread 4.
TEST(BatchCommandFrame, StopWhileCollectingComputesTheRowsReadSoFar) {
  Fixture f;
  FillDocument(f.doc, {{"1"}, {"3"}, {"4"}, {"2"}}, false);
  f.ctx.pressStopAtPoll = {2};
  f.ctx.answers = {MessageAnswer::Yes};
  int computed = 0;
  const ColumnCommandResult r = RunBatchCommand(f.env, Shares(computed));
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(r.rowsPassed, 2);
  EXPECT_EQ(f.doc.grid().cellText(2, 1), "25%");
  EXPECT_EQ(f.doc.grid().cellText(2, 2), "75%");
  EXPECT_EQ(f.doc.grid().cellText(2, 3), "4");  // the sum of the two, below them
  EXPECT_TRUE(r.discontinued) << "the rows not read are told as stopped";
  EXPECT_FALSE(r.closing);
}

TEST(BatchCommandFrame, RefusedWhileAnotherCommandRuns) {
  Fixture f;
  FillDocument(f.doc, {{"1"}}, false);
  // The gate stays held while this scope lasts, so the batch is refused before collectRow or
  // computeAll runs.
  const CommandGate::Hold running(f.gate);
  int computed = 0;
  EXPECT_FALSE(RunBatchCommand(f.env, Shares(computed)).ran);
  EXPECT_EQ(computed, 0);
  EXPECT_FALSE(RunCompositeCommand(f.env, [](CommandEnvironment&) { return ColumnCommandResult{}; }).ran);
  EXPECT_FALSE(f.history.canUndo());
}

TEST(CompositeCommandFrame, HelpersAndOwnColumnsUndoAsOneAndNothingElseStartsBetween) {
  Fixture f;
  FillDocument(f.doc, {{"値"}, {"21"}, {"5"}}, /*titleRow=*/true);
  const std::string before = GridToSnapshot(f.doc.grid());
  ColumnCommandResult refused;
  // Commands run through steps join the composite's single undo record. f.env still meets the held
  // gate. Starting from two columns, the helper adds 2 and 3, and the composite's own run adds 4
  // and 5.
  const ColumnCommandResult r = RunCompositeCommand(f.env, [&](CommandEnvironment& steps) {
    EXPECT_TRUE(RunColumnCommand(steps, Doubler()).ran);  // a helper's columns
    refused = RunColumnCommand(f.env, Doubler());         // another command meanwhile
    return RunColumnCommand(steps, Doubler());            // the command's own
  });
  ASSERT_TRUE(r.ran);
  EXPECT_FALSE(refused.ran);
  EXPECT_EQ(r.firstResultCol, 4);
  EXPECT_EQ(f.doc.grid().colCount(), 6);
  EXPECT_FALSE(f.gate.busy());
  ASSERT_EQ(f.history.undoRecords().size(), 1u);
  ASSERT_TRUE(f.history.undo(f.ctx));
  EXPECT_EQ(GridToSnapshot(f.doc.grid()), before);
}

// The width is the widest measured text plus 8, and the scan stops at the first text wider than
// 300, giving at most 308. 300 itself does not stop it: the letter, 300 and 10 are measured, and
// 300 + 8 = 308.
TEST(FitColumnWidths, MeasuresUpToTheCapPlusMargin) {
  struct Row {
    const char* name;
    std::vector<int> widths;  // text widths of rows 1… (row 0 holds the letter, 8 px)
    int expected;
    int measuredRows;  // cells measured, row 0 included
  } rows[] = {
      {"short numbers: widest plus 8", {24, 40, 32}, 48, 4},
      {"a 1000-pixel text gives 308", {24, 1000, 16}, 308, 3},
      {"exactly 300 is not capped early", {300, 10}, 308, 3},
      {"301 stops the scan", {301, 999, 5}, 308, 2},
      {"empty column: the letter alone", {0, 0}, 16, 3},
  };
  for (const auto& row : rows) {
    TableDocument doc;
    Grid& g = doc.grid();
    // Two columns, and one row per listed width plus the letter row.
    g.resize(2, static_cast<int>(row.widths.size()) + 1);
    for (std::size_t i = 0; i < row.widths.size(); ++i)
      g.setCell(1, static_cast<int>(i) + 1, "w" + std::to_string(row.widths[i]));
    doc.writeColumnLetters();
    ScriptedContext ctx;
    int measured = 0;
    ctx.width = [&](std::string_view t) {
      if (t.empty()) return 0;
      // Test texts are "w" followed by their width. Any other non-empty text, such as the letter,
      // measures 8, and an empty text measures 0 without being counted.
      if (t.front() != 'w') return 8;  // column letter
      ++measured;
      return std::stoi(std::string(t.substr(1)));
    };
    FitColumnWidths(doc, ctx, 1, 1);
    EXPECT_EQ(doc.columnWidth(1), row.expected) << row.name;
    EXPECT_EQ(g.cellText(1, 0), "A") << row.name;
    // The +1 is the letter cell in row 0, which is always measured but not counted in measured.
    EXPECT_EQ(measured + 1, row.measuredRows) << row.name;
  }
}

}  // namespace
}  // namespace velmora::grid
