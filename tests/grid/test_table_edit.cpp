// Editing the table by hand: insertion and deletion with the designations
// following their columns, numbering, sorting, search, clipboard texts, the
// clear, and the UTF-16 save with its round trip over the shared real tables.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <csignal>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <random>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/clipboard_text.h"
#include "grid/edit_history.h"
#include "grid/table_edit.h"
#include "grid/table_parser.h"
#include "grid/table_save.h"
#include "grid/text_file.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"

namespace velmora::grid {
namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedContext;

using testsupport::FillDocument;

// Builds small tables with FillDocument, runs each hand-editing operation on them and checks the
// resulting cells, the letter row 0, the record-number column 0, the column designations and what
// one undo through EditHistory brings back. ScriptedContext records every message an operation
// shows and hands back queued answers, so confirmations can be accepted or declined. The sort is
// checked on fixed cases and against ReferenceOrder, a plain stable sort, on random tables. The
// save tests write UTF-16 files, read them back and check that a failed save names the file, keeps
// the old contents and leaves no temporary file.
std::vector<std::string> ColumnTexts(const TableDocument& doc, int col) {
  std::vector<std::string> out;
  // Starting at firstDataRow leaves the title row out of the result whenever the document has one.
  for (int r = doc.firstDataRow(); r < doc.grid().rowCount(); ++r) out.push_back(doc.grid().cellText(col, r));
  return out;
}

std::vector<std::string> RowTexts(const Grid& g, int row) {
  std::vector<std::string> out;
  // Column 0 holds record numbers, so the texts start at column 1.
  for (int c = 1; c < g.colCount(); ++c) out.push_back(g.cellText(c, row));
  return out;
}

TEST(TableEdit, SelectionShapes) {
  TableDocument doc;
  FillDocument(doc, {{"a", "b", "c"}, {"1", "2", "3"}, {"4", "5", "6"}});  // rows 1-3, cols 1-3, title on
  // A CellRange is {left column, top row, right column, bottom row}; the document has letters in
  // row 0, titles in row 1 and data in rows 2-3.
  const struct {
    const char* name;
    CellRange range;
    SelectionShape shape;
  } cases[] = {
      {"columns from the first data row to the last", {2, 2, 3, 3}, SelectionShape::WholeColumns},
      {"columns including the title row", {2, 1, 3, 3}, SelectionShape::Other},
      {"columns not to the last row", {2, 2, 3, 2}, SelectionShape::Other},
      {"rows over every column", {0, 2, 3, 3}, SelectionShape::WholeRows},
      {"part of a row without column 0", {1, 2, 3, 2}, SelectionShape::Other},
      {"a single cell", {2, 2, 2, 2}, SelectionShape::Other},
  };
  // Whole columns need the range to run from the first data row to the last row; whole rows need
  // it to start at column 0 and reach the last column; any other range is Other.
  for (const auto& c : cases) EXPECT_EQ(ShapeOfSelection(doc, c.range), c.shape) << c.name;
}

TEST(TableEdit, DeletingColumnsClearsAndShiftsDesignationsAndOneUndoRestores) {
  // Columns A-F; latitude in E, longitude in F, place names B, C and E.
  TableDocument doc;
  FillDocument(
      doc, {{"id", "pref", "city", "x", "緯度", "経度"}, {"1", "東京都", "千代田区", "x", "35.6", "139.7"}});
  // In field order: latitude column 5 (E), longitude column 6 (F), the place-name letters, then a
  // fourth field.
  doc.setDesignations({5, 6, "BCEz", "日本"});
  EditHistory history(doc);
  // Taken before the edit so that, after one undo, every cell can be compared with it.
  const GridSnapshot before = doc.grid().snapshot();
  ScriptedContext ctx;
  // Columns 3-5 from row 2, the only data row, down to the last row make a whole-column selection;
  // with no answer queued, the one confirmation goes through.
  EXPECT_EQ(DeleteSelection(doc, history, {3, 2, 5, 2}, ctx), KeyEditResult::Done);
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0].text, kAskDeleteColumns);
  EXPECT_EQ(RowTexts(doc.grid(), 1), (std::vector<std::string>{"id", "pref", "経度"}));
  EXPECT_EQ(doc.grid().cellText(3, 0), "C");
  EXPECT_EQ(doc.designations().latCol, -1) << "the deleted latitude column loses its designation";
  EXPECT_EQ(doc.designations().lonCol, 3) << "the longitude column follows its column";
  // Trace: C and E are deleted, F moves to 3, B stays, and z names no column, so "BCEz" becomes
  // "Bz".
  EXPECT_EQ(doc.designations().posAddCols, "Bz") << "deleted letters leave, other characters stay";
  // A single record covers all three deleted columns.
  ASSERT_TRUE(history.undo(ctx));
  EXPECT_TRUE(doc.grid().snapshot().sameCells(before));
}

TEST(TableEdit, InsertingColumnsAndRows) {
  TableDocument doc;
  FillDocument(doc, {{"a", "b", "c", "d", "e"}, {"1", "2", "3", "4", "5"}, {"6", "7", "8", "9", "10"}});
  doc.setDesignations({4, 5, "CD", ""});
  EditHistory history(doc);
  ScriptedContext ctx;
  // Column 4 selected: an empty column stands at 4, the old column 4 becomes 5.
  EXPECT_EQ(InsertAtSelection(doc, history, {4, 2, 4, 3}), KeyEditResult::Done);
  EXPECT_EQ(RowTexts(doc.grid(), 1), (std::vector<std::string>{"a", "b", "c", "", "d", "e"}));
  EXPECT_EQ(doc.grid().cellText(6, 0), "F");
  // The empty column at 4 pushes D to 5 and E to 6, so 4,5,"CD" becomes 5,6,"CE", and the letter
  // row gains F.
  EXPECT_EQ(doc.designations().latCol, 5);
  EXPECT_EQ(doc.designations().lonCol, 6);
  EXPECT_EQ(doc.designations().posAddCols, "CE");
  EXPECT_TRUE(history.canUndo());
  // Rows 2-3 selected: an empty row above them, record numbers rewritten.
  EXPECT_EQ(InsertAtSelection(doc, history, {0, 2, 6, 3}), KeyEditResult::Done);
  EXPECT_EQ(RowTexts(doc.grid(), 2), std::vector<std::string>(6, ""));
  // The old row 2 now sits at row 3 with its text, and column 0 is renumbered so row 4 reads "4".
  EXPECT_EQ(doc.grid().cellText(2, 3), "2");
  EXPECT_EQ(doc.grid().cellText(0, 4), "4");
  // Anything but a whole-row or whole-column selection does nothing.
  EXPECT_EQ(InsertAtSelection(doc, history, {1, 1, 1, 1}), KeyEditResult::Nothing);
  // Positions outside the grid throw instead of being clamped; row 0 is the letter row and cannot
  // take an insertion.
  EXPECT_THROW(InsertColumn(doc, history, 99), std::out_of_range);
  EXPECT_THROW(InsertRow(doc, history, 0), std::out_of_range);
}

TEST(TableEdit, DeletingRowsAfterConfirmationOnly) {
  TableDocument doc;
  FillDocument(doc, {{"t"}, {"a"}, {"b"}, {"c"}});
  EditHistory history(doc);
  ScriptedContext declined;
  declined.answers.push_back(MessageAnswer::Cancel);
  // A declined confirmation leaves both the cells and the history as they were.
  EXPECT_EQ(DeleteSelection(doc, history, {0, 2, 1, 3}, declined), KeyEditResult::Declined);
  EXPECT_EQ(ColumnTexts(doc, 1), (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_FALSE(history.canUndo());
  ScriptedContext yes;
  EXPECT_EQ(DeleteSelection(doc, history, {0, 2, 1, 3}, yes), KeyEditResult::Done);
  EXPECT_EQ(yes.messages.at(0).text, kAskDeleteRows);
  EXPECT_EQ(ColumnTexts(doc, 1), (std::vector<std::string>{"c"}));
  // Unlike insertion, deletion does not renumber: "c" keeps the number 4 it had in row 4.
  EXPECT_EQ(doc.grid().cellText(0, 2), "4") << "record numbers are left as they were";
  // Deleting every data row does not fail.
  DeleteRows(doc, history, 2, 2);
  EXPECT_EQ(doc.grid().rowCount(), 2);
}

TEST(TableEdit, NumberingShiftsDesignationsTakesAnUndoRecordAndForgetsTheCell) {
  TableDocument doc;
  FillDocument(doc, {{"名称", "緯度", "経度"}, {"a", "35", "139"}, {"b", "36", "140"}});
  doc.setDesignations({2, 3, "A", ""});
  EditHistory history(doc);
  // Remembers cell (2,2) as the one being edited; the numbering must forget it because its column
  // moves.
  history.cellSelected(2, 2);
  ScriptedContext ctx;
  InsertSerialNumbers(doc, history, ctx);
  EXPECT_EQ(ColumnTexts(doc, 1), (std::vector<std::string>{"1", "2"}));
  EXPECT_EQ(doc.grid().cellText(1, 1), "") << "the title cell of the new column stays empty";
  EXPECT_EQ(doc.grid().cellText(1, 0), "A");
  EXPECT_EQ(doc.grid().cellText(4, 0), "D");
  // The new column 1 shifts every designation by one: 2,3,"A" becomes 3,4,"B".
  EXPECT_EQ(doc.designations().latCol, 3);
  EXPECT_EQ(doc.designations().lonCol, 4);
  EXPECT_EQ(doc.designations().posAddCols, "B");
  EXPECT_EQ(history.rememberedCol(), -1);
  ASSERT_TRUE(history.canUndo());
  ASSERT_TRUE(history.undo(ctx));
  EXPECT_EQ(ColumnTexts(doc, 1), (std::vector<std::string>{"a", "b"}));
}

TEST(TableEdit, SortOrders) {
  using Keys = std::vector<SortKey>;
  // Each case's key is {column, descending}; the flags are ignoreCase and numeric. A key compares
  // by value only when every cell in its column is a number or empty, so one "x" turns the whole
  // column into text. The case cases show the sort is stable: with case ignored, A stays ahead of
  // a and b ahead of B, as they came in.
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> rows;  // data rows, no title
    Keys keys;
    bool ignoreCase;
    bool numeric;
    std::vector<std::string> column1;  // column A after the sort
  } cases[] = {
      {"numbers by value", {{"10"}, {"9"}, {"100"}}, Keys{{1, false}}, true, true, {"9", "10", "100"}},
      {"one non-number: by characters",
       {{"10"}, {"9"}, {"100"}, {"x"}},
       Keys{{1, false}},
       true,
       true,
       {"10", "100", "9", "x"}},
      {"numeric option off", {{"10"}, {"9"}, {"100"}}, Keys{{1, false}}, true, false, {"10", "100", "9"}},
      {"empty counts as zero", {{"5"}, {""}, {"-1"}}, Keys{{1, false}}, true, true, {"-1", "", "5"}},
      {"signs, blanks, exponents",
       {{" 2 "}, {"+1.5"}, {"1e-3"}},
       Keys{{1, false}},
       true,
       true,
       {"1e-3", "+1.5", " 2 "}},
      {"inf and nan are text", {{"inf"}, {"1"}}, Keys{{1, false}}, true, true, {"1", "inf"}},
      {"case ignored", {{"b"}, {"A"}, {"a"}, {"B"}}, Keys{{1, false}}, true, true, {"A", "a", "b", "B"}},
      {"case respected", {{"b"}, {"A"}, {"a"}, {"B"}}, Keys{{1, false}}, false, true, {"A", "B", "a", "b"}},
      {"descending", {{"1", "x"}, {"2", "y"}, {"1", "z"}}, Keys{{1, true}}, true, true, {"2", "1", "1"}},
      {"key 0 descending, key 1 ascending stays ascending",
       {{"1", "b", "r1"}, {"2", "a", "r2"}, {"1", "a", "r3"}, {"2", "c", "r4"}},
       Keys{{1, true}, {2, false}},
       true,
       true,
       {"2", "2", "1", "1"}},
      {"Japanese text by code",
       {{"東京"}, {"大阪"}, {"あ"}},
       Keys{{1, false}},
       true,
       true,
       {"あ", "大阪", "東京"}},
      {"key outside the grid is skipped", {{"b"}, {"a"}}, Keys{{9, false}}, true, true, {"b", "a"}},
  };
  for (const auto& c : cases) {
    TableDocument doc;
    FillDocument(doc, c.rows, false);
    SortDataRows(doc, {c.keys, c.ignoreCase, c.numeric});
    EXPECT_EQ(ColumnTexts(doc, 1), c.column1) << c.name;
    // The last row's record number equals its row index, so the numbers follow the new positions
    // and do not travel with the rows.
    EXPECT_EQ(doc.grid().cellText(0, doc.grid().rowCount() - 1), std::to_string(doc.grid().rowCount() - 1))
        << c.name;
  }
  // Numbers first (the command line's --numeric): numbers by value, then the
  // other cells in text order, stable; descending reverses the comparison.
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    bool descending;
    std::vector<std::string> column2;  // column B (the row names) after the sort
  } mixed[] = {
      {"numbers then texts",
       {{"10", "a"}, {"x", "b"}, {"9", "c"}, {"", "d"}, {"100", "e"}, {"-1", "f"}, {"x", "g"}, {"9.0", "h"}},
       false,
       {"f", "c", "h", "a", "e", "d", "b", "g"}},
      {"descending", {{"10", "a"}, {"x", "b"}, {"9", "c"}, {"100", "d"}}, true, {"b", "d", "a", "c"}},
      {"all numbers as before", {{"10", "a"}, {"", "b"}, {"-1", "c"}}, false, {"c", "b", "a"}},
  };
  for (const auto& c : mixed) {
    TableDocument doc;
    FillDocument(doc, c.rows, false);
    // With numbersFirst, numbers come first by value and texts after them in text order, and the
    // empty cell counts as text: in the first case "" (d) follows 100 (e). When every cell is a
    // number or empty, empty counts as zero as before. Descending reverses the whole comparison,
    // so texts come ahead of numbers.
    SortOptions options{Keys{{1, c.descending}}, true, true};
    options.numbersFirst = true;
    SortDataRows(doc, options);
    EXPECT_EQ(ColumnTexts(doc, 2), c.column2) << c.name;
  }
  // Rows travel whole, and the second key orders within ties of the first.
  TableDocument doc;
  FillDocument(doc,
               {{"k", "v", "id"}, {"1", "b", "r1"}, {"2", "a", "r2"}, {"1", "a", "r3"}, {"2", "c", "r4"}});
  // Trace: the 2s come first and are then ordered by column B (a r2, c r4), followed by the 1s (a
  // r3, b r1).
  SortDataRows(doc, {{{1, true}, {2, false}}, true, true});
  EXPECT_EQ(ColumnTexts(doc, 3), (std::vector<std::string>{"r2", "r4", "r3", "r1"}));
  EXPECT_EQ(doc.grid().cellText(3, 1), "id") << "the title row stays";
}

// The sort as a plain stable sort over whole keys, to hold the fast one to.
std::vector<std::string> ReferenceOrder(const std::vector<std::vector<std::string>>& rows,
                                        const SortOptions& o) {
  // An empty cell counts as zero; any other text is a number only when strtod consumes every
  // character of it.
  const auto number = [](const std::string& t, double& v) {
    if (t.empty()) return v = 0, true;
    char* end = nullptr;
    v = std::strtod(t.c_str(), &end);
    return end == t.c_str() + t.size();
  };
  std::vector<bool> numeric;
  for (const SortKey& k : o.keys) {
    // A key is numeric only if the numeric option is on and every row's cell in its column parses.
    bool all = o.numeric;
    double v = 0;
    for (const auto& r : rows) all = all && number(r[static_cast<std::size_t>(k.col - 1)], v);
    numeric.push_back(all);
  }
  const auto text = [&o](std::string t) {
    if (o.ignoreCase)
      for (char& c : t) c = (c >= 'A' && c <= 'Z') ? static_cast<char>(c + 32) : c;
    return t;
  };
  std::vector<std::size_t> order(rows.size());
  std::iota(order.begin(), order.end(), 0u);
  // Keys are tried in turn and the first one that does not tie decides; descending flips only that
  // key's result, and full ties keep their input order because the sort is stable.
  std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
    for (std::size_t k = 0; k < o.keys.size(); ++k) {
      const std::size_t col = static_cast<std::size_t>(o.keys[k].col - 1);
      int c = 0;
      if (numeric[k]) {
        double x = 0, y = 0;
        number(rows[a][col], x);
        number(rows[b][col], y);
        c = x < y ? -1 : (y < x ? 1 : 0);
      } else {
        const int t = text(rows[a][col]).compare(text(rows[b][col]));
        c = t < 0 ? -1 : (t > 0 ? 1 : 0);
      }
      if (c != 0) return o.keys[k].descending ? c > 0 : c < 0;
    }
    return false;
  });
  std::vector<std::string> ids;
  // Each row's last cell is its id, so the result is the ids in sorted order.
  for (const std::size_t i : order) ids.push_back(rows[i].back());
  return ids;
}

TEST(TableEdit, SortAgreesWithAPlainStableSortOnRandomTables) {
  const std::vector<std::string> pool = {"a", "A",   "b", "B",    "ab",   "",       "10", "9",   "100", "-0",
                                         "0", "1.0", "1", "-2.5", "東京", "東京都", "ｱ",  "a b", "Ab"};
  // Every entry here is a number or empty, so a column drawn only from this list can compare by
  // value.
  const std::vector<std::string> numbers = {"", "10", "9", "100", "-0", "0", "1.0", "1", "-2.5", "3e2"};
  std::mt19937 random(11);
  for (int round = 0; round < 300; ++round) {
    const int cols = 1 + static_cast<int>(random() % 4);
    const int count = static_cast<int>(random() % 40);
    std::vector<std::vector<std::string>> rows;
    for (int r = 0; r < count; ++r) {
      std::vector<std::string> row;
      for (int c = 0; c < cols; ++c) {
        // In 1-based grid numbering, columns 2 and 4 draw from numbers and the others from the
        // mixed pool.
        const auto& from = (c % 2 == 1) ? numbers : pool;  // even columns may be numeric
        row.push_back(from[random() % from.size()]);
      }
      // The id sits in column cols+1, which no key can name, since key columns range over 1..cols.
      row.push_back("id" + std::to_string(r));
      rows.push_back(row);
    }
    SortOptions options;
    options.ignoreCase = random() % 2 == 0;
    options.numeric = random() % 3 != 0;
    // Between one and eight keys, in any order; a column may appear more than once.
    for (int k = 1 + static_cast<int>(random() % 8); k > 0; --k)
      options.keys.push_back(
          {1 + static_cast<int>(random() % static_cast<unsigned>(cols)), random() % 2 == 0});
    TableDocument doc;
    // A title row of "t" puts the data at row 2, and ColumnTexts skips it again.
    std::vector<std::vector<std::string>> withTitle = {
        std::vector<std::string>(static_cast<std::size_t>(cols + 1), "t")};
    withTitle.insert(withTitle.end(), rows.begin(), rows.end());
    FillDocument(doc, withTitle);
    SortDataRows(doc, options);
    std::vector<std::string> got = ColumnTexts(doc, cols + 1);
    EXPECT_EQ(got, ReferenceOrder(rows, options)) << "round " << round;
  }
}

TEST(TableEdit, SortWithoutDataRowsAndForgettingTheRememberedCell) {
  TableDocument doc;
  FillDocument(doc, {{"title"}});
  EditHistory history(doc);
  history.cellSelected(1, 1);
  // With no data rows nothing moves, yet the remembered cell is still forgotten.
  SortDataRows(doc, {{{1, false}}, true, true}, &history);
  EXPECT_EQ(doc.grid().cellText(1, 1), "title");
  EXPECT_EQ(history.rememberedCol(), -1);
}

TEST(TableEdit, SortKeepsTheRecordOfACellTypedJustBefore) {
  TableDocument doc;
  FillDocument(doc, {{"k"}, {"b"}, {"a"}});
  EditHistory history(doc);
  history.cellSelected(1, 2);
  doc.grid().setCell(1, 2, "c");  // typed in place, not yet recorded
  // Before its own WholeGrid record, the sort files the pending edit of the remembered cell with
  // its old text "b", so both can be undone.
  SortDataRows(doc, {{{1, false}}, true, true}, &history);
  EXPECT_EQ(ColumnTexts(doc, 1), (std::vector<std::string>{"a", "c"}));
  ASSERT_EQ(history.undoRecords().size(), 2u);
  EXPECT_EQ(history.undoRecords()[0].cellText, "b");
  EXPECT_EQ(history.undoRecords()[1].kind, EditRecord::Kind::WholeGrid);
  EXPECT_EQ(history.rememberedCol(), -1) << "no later selection records the moved row's text";
}

TEST(TableEdit, UndoingACellEditMadeBeforeASortNeverLandsOnAnotherRecord) {
  TableDocument doc;
  FillDocument(doc, {{"k", "id"}, {"b", "r1"}, {"a", "r2"}, {"c", "r3"}});
  EditHistory history(doc);
  history.cellSelected(1, 2);
  doc.grid().setCell(1, 2, "z");  // r1: b -> z
  // Selecting another cell records r1's edit from b to z.
  history.cellSelected(2, 3);     // recorded
  SortDataRows(doc, {{{1, false}}, true, true}, &history);
  EXPECT_EQ(ColumnTexts(doc, 2), (std::vector<std::string>{"r2", "r3", "r1"}));
  ScriptedContext ctx;
  ASSERT_TRUE(history.undo(ctx));  // the sort
  EXPECT_EQ(ColumnTexts(doc, 2), (std::vector<std::string>{"r1", "r2", "r3"}));
  // The cell record lands back in r1's row because the sort's undo has first put the rows back in
  // place.
  ASSERT_TRUE(history.undo(ctx));  // the cell, in its own record's row
  EXPECT_EQ(ColumnTexts(doc, 1), (std::vector<std::string>{"b", "a", "c"}));
  // A sort that moves nothing takes no record.
  const std::size_t records = history.undoRecords().size();
  // Already in order, so the next sort moves nothing.
  FillDocument(doc, {{"k"}, {"a"}, {"b"}});
  SortDataRows(doc, {{{1, false}}, true, true}, &history);
  EXPECT_EQ(history.undoRecords().size(), records);
}

TEST(TableEdit, FindListsEachCellOnceRowByRow) {
  TableDocument doc;
  FillDocument(doc, {{"abab", "x"}, {"no", "ab"}}, false);
  doc.grid().setCell(0, 1, "ab");  // record numbers are not searched
  // A hit is {column, row}; "abab" matches twice but its cell is listed once.
  EXPECT_EQ(FindCells(doc.grid(), "ab"), (std::vector<CellHit>{{1, 1}, {2, 2}}));
  EXPECT_EQ(FindCells(doc.grid(), "A"), std::vector<CellHit>{}) << "case-sensitive";
  EXPECT_EQ(FindCells(doc.grid(), ""), std::vector<CellHit>{});
  EXPECT_EQ(FindCells(doc.grid(), "B"), std::vector<CellHit>{}) << "the letter row is not searched";
}

TEST(TableEdit, ClipboardTexts) {
  TableDocument doc;
  FillDocument(doc, {{"a b", "x\ty", "say \"hi\""}, {"", "", "z"}}, false);
  const struct {
    const char* name;
    CellRange range;
    const char* text;
  } cases[] = {
      {"a space stays unquoted", {1, 1, 1, 1}, "a b\r\n"},
      {"tab and quote are quoted", {1, 1, 3, 1}, "a b\t\"x\ty\"\t\"say \"\"hi\"\"\"\r\n"},
      {"a single empty cell", {1, 2, 1, 2}, "\"\"\r\n"},
      {"two rows, no tab after the last cell", {2, 1, 3, 2}, "\"x\ty\"\t\"say \"\"hi\"\"\"\r\n\tz\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(SelectionClipboardText(doc.grid(), c.range), c.text) << c.name;
  // Selections are tab-separated and quote only cells containing a tab or a quote, doubling the
  // quotes; the whole table is comma-separated, quotes every non-empty cell and leaves empty cells
  // bare. Each row ends in CR LF. A single empty cell is copied as "" so the text is not empty.
  EXPECT_EQ(WholeTableClipboardText(doc.grid()), "\"a b\",\"x\ty\",\"say \"\"hi\"\"\"\r\n,,z\r\n");
}

TEST(TableEdit, ClearLeavesOneCellAndCanBeUndone) {
  TableDocument doc;
  FillDocument(doc, {{"a", "b"}, {"c", "d"}});
  EditHistory history(doc);
  doc.setDesignations({1, 2, "AB?", "前"});
  ClearTable(doc, history);
  EXPECT_EQ(doc.grid().colCount(), 1);
  EXPECT_EQ(doc.grid().rowCount(), 1);
  // No designation or place-name letter names a column that is gone.
  EXPECT_EQ(doc.designations().latCol, -1);
  EXPECT_EQ(doc.designations().lonCol, -1);
  // A and B no longer exist, so those letters leave "AB?" and "?" stays; the fourth field is
  // untouched.
  EXPECT_EQ(doc.designations().posAddCols, "?");
  EXPECT_EQ(doc.designations().chimeiHokan, "前");
  ScriptedContext ctx;
  ASSERT_TRUE(history.undo(ctx));
  EXPECT_EQ(doc.grid().cellText(2, 2), "d");
}

std::string ReadBytes(const fs::path& path) {
  // Binary mode keeps the bytes as written, with no line-end translation.
  std::ifstream in(path, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

Grid GridOf(ParsedTable table) {
  Grid g;
  g.adoptColumns(std::move(table.columns), table.rowCount);
  return g;
}

// The saved file read back: comma files through the parser, tab files as the
// clipboard paste reads tab-separated text.
Grid ReadSaved(const fs::path& path, char delimiter) {
  // Comma files go through the file parser, which takes care of the UTF-16 mark.
  if (delimiter == ',') return GridOf(ParseTableFile(path.string()));
  const TextFileContent content = ReadTextFile(path.string());
  // Tab files are decoded as text, then turned into comma text the way a paste is, then parsed.
  return GridOf(ParseTableText(ClipboardTextToCsv(content.text)));
}

TEST(SaveTableFile, RealTablesRoundTripInBothDelimiters) {
  const fs::path data = fs::path(VELMORA_SHARED_DIR) / "data" / "csv";
  if (!fs::exists(data)) GTEST_SKIP() << "shared reference data not found at " << data;
  const fs::path out = fs::temp_directory_path() / "velmora_table_save_roundtrip.txt";
  int files = 0;
  for (const auto& entry : fs::directory_iterator(data)) {
    const Grid original = GridOf(ParseTableFile(entry.path().string()));
    for (const char delimiter : {kCommaDelimiter, kTabDelimiter}) {
      SaveTableFile(original, out.string(), delimiter);
      const std::string bytes = ReadBytes(out);
      // FF FE is the UTF-16 little-endian byte-order mark.
      ASSERT_EQ(bytes.substr(0, 2), "\xFF\xFE") << entry.path();
      // The file ends with CR LF, each as two little-endian bytes.
      EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string("\r\0\n\0", 4)) << entry.path();
      const Grid back = ReadSaved(out, delimiter);
      ASSERT_EQ(back.rowCount(), original.rowCount()) << entry.path() << " " << int(delimiter);
      ASSERT_EQ(back.colCount(), original.colCount()) << entry.path() << " " << int(delimiter);
      // Only cells from row 1 and column 1 are compared, so the letter row and column 0 are not;
      // the counts must still match.
      for (int r = 1; r < original.rowCount(); ++r)
        for (int c = 1; c < original.colCount(); ++c)
          ASSERT_EQ(back.cell(c, r), original.cell(c, r)) << entry.path() << " " << c << "," << r;
    }
    ++files;
  }
  EXPECT_GE(files, 5);
  fs::remove(out);
}

TEST(SaveTableFile, AFailedSaveNamesTheFileAndKeepsTheOldOne) {
  TableDocument doc;
  FillDocument(doc, {{"new"}});
  const fs::path folder = fs::temp_directory_path() / "velmora_table_save_fail";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path good = folder / "good.csv";
  { std::ofstream(good) << "old contents"; }
  // A folder where the file should be: the save fails, nothing else changes.
  const fs::path blocked = folder / "blocked.csv";
  fs::create_directory(blocked);
  try {
    // A folder at the target path makes the save fail when it opens the file.
    SaveTableFile(doc.grid(), blocked.string(), ',');
    FAIL() << "no error";
  } catch (const TextFileError& e) {
    EXPECT_EQ(e.path(), blocked.string());
    EXPECT_NE(std::string(e.what()).find("blocked.csv"), std::string::npos);
  }
  // A missing folder: the reason is told.
  try {
    SaveTableFile(doc.grid(), (folder / "missing" / "x.csv").string(), ',');
    FAIL() << "no error";
  } catch (const TextFileError& e) {
    // The system's reason for the failure appears in the message.
    EXPECT_NE(std::string(e.what()).find("No such file"), std::string::npos) << e.what();
  }
  EXPECT_EQ(ReadBytes(good), "old contents");
  SaveTableFile(doc.grid(), good.string(), ',');
  // 12 bytes: the mark, "new" in UTF-16LE and CR LF.
  EXPECT_EQ(ReadBytes(good), std::string("\xFF\xFEn\0e\0w\0\r\0\n\0", 12));
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  // Only good.csv and the blocked folder remain.
  EXPECT_EQ(entries, 2u) << "no temporary file is left behind";
  fs::remove_all(folder);
}

// The disk fills up midway: a write comes back short. The save fails with
// the reason, the old file stays as it was and no temporary file is left.
// (The file-size limit of this process stands in for the full disk: writes
// past it are cut short with EFBIG.)
TEST(SaveTableFile, AWriteCutShortMidwayFailsAndKeepsTheOldFile) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 20000; ++i) rows.push_back({"行" + std::to_string(i), "35.681236", "139.767125"});
  TableDocument doc;
  FillDocument(doc, rows);
  const fs::path folder = fs::temp_directory_path() / "velmora_table_save_short";
  fs::remove_all(folder);
  fs::create_directories(folder);
  const fs::path file = folder / "table.csv";
  { std::ofstream(file) << "old contents"; }

  // 20000 rows need about 1 MB, far past this 64 KiB limit, so a write fails well before the end.
  constexpr rlim_t kRoom = 64 * 1024;  // the table needs about 1 MB
  rlimit before{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0);
  rlimit limited = before;
  limited.rlim_cur = kRoom;
  // Ignoring SIGXFSZ before the limit is set makes an oversized write return EFBIG instead of
  // ending the process.
  const auto oldHandler = std::signal(SIGXFSZ, SIG_IGN);
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
  std::string error;
  try {
    SaveTableFile(doc.grid(), file.string(), ',');
  } catch (const TextFileError& e) {
    error = e.what();
  }
  // The limit and the handler are restored before any check runs, whether or not the save threw,
  // so the later file operations here are not cut short.
  setrlimit(RLIMIT_FSIZE, &before);
  std::signal(SIGXFSZ, oldHandler);

  EXPECT_NE(error.find("cannot save " + file.string()), std::string::npos) << error;
  EXPECT_NE(error.find("too large"), std::string::npos) << error;  // EFBIG's text
  EXPECT_EQ(ReadBytes(file), "old contents");
  std::size_t entries = 0;
  for ([[maybe_unused]] const auto& e : fs::directory_iterator(folder)) ++entries;
  // Only table.csv remains, with its old contents.
  EXPECT_EQ(entries, 1u) << "no temporary file is left behind";
  fs::remove_all(folder);
}

}  // namespace
}  // namespace velmora::grid
