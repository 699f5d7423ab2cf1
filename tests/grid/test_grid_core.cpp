/*
 * Checks the grid's building blocks: column names in a 72-letter alphabet and the functions that
 * read them back, Grid cell storage with snapshots, moves and row-0 letters, TableDocument's
 * tracking of unsaved changes, and Column, the per-column storage that ParseTableText fills. The
 * Column tests replay random operations against a plain vector of strings as a model, across the
 * dense, sparse and narrow forms a column switches between, and bound its memory by content rather
 * than by row count. Parsed tables are read with data starting at row 1 and column 1.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "grid/column_letters.h"
#include "grid/document.h"
#include "grid/grid.h"
#include "grid/import.h"
#include "grid/table_parser.h"

using velmora::grid::ApplyParsedTable;
using velmora::grid::ColumnName;
using velmora::grid::DocumentListener;
using velmora::grid::Grid;
using velmora::grid::GridSnapshot;
using velmora::grid::ParseTableText;
using velmora::grid::TableDocument;

// A to Z are 1 to 26 and the half-width kana ｱ to ﾝ are 27 to 72; 73 starts two letters, so 144 =
// 72 + 72 is Aﾝ and 5256 = 72 × 72 + 72 is ﾝﾝ; from 5257 the name is the decimal number, and 0
// gets an empty name.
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
  // Single letters and LetterPosition invert each other over the whole alphabet; ColumnsOfList
  // gives one column per letter, and the lower-case x in its input adds none.
  for (int k = 1; k <= velmora::grid::kAlphabetSize; ++k)
    EXPECT_EQ(velmora::grid::LetterPosition(ColumnName(k)), k);
  EXPECT_EQ(velmora::grid::ColumnsOfList("BｱxD"), (std::vector<int>{2, 27, 4}));
}

// A column name reads back as the column it names, over the whole lettered
// range and past it; what names no column is 0.
TEST(ColumnName, ReadsBackAsItsColumn) {
  // Every name up to three past the last lettered column reads back, decimal names included.
  for (int n = 1; n <= velmora::grid::kLastLetteredColumn + 3; ++n)
    ASSERT_EQ(velmora::grid::ColumnOfName(ColumnName(n)), n) << ColumnName(n);
  // Lower case reads as upper case and two letters give first × 72 + second, so ｱｲ is 27 × 72 +
  // 28; three letters, letters mixed with digits or signs, full-width letters, an eleven-digit
  // number and digits naming a lettered column such as 73 or 5256 give 0.
  struct Row {
    const char* text;
    int column;
  } rows[] = {{"aa", 73}, {"Ab", 74}, {"c", 3},          {"ｱｲ", 27 * 72 + 28}, {"", 0},   {"AAA", 0},
              {"A1", 0},  {"-", 0},   {"12", 0},         {"5256", 0},          {"x", 24}, {"ａ", 0},
              {"AB-", 0}, {"73", 0},  {"99999999999", 0}};
  for (const Row& r : rows) EXPECT_EQ(velmora::grid::ColumnOfName(r.text), r.column) << r.text;
}

TEST(ColumnName, PairListsNameFourColumnsOneLetterEach) {
  using Pairs = std::optional<std::array<int, 4>>;
  struct Row {
    const char* text;
    Pairs columns;
  } rows[] = {{"AB-CD", std::array{1, 2, 3, 4}},
              {"abcd", std::array{1, 2, 3, 4}},
              {"ｱB-Cﾝ", std::array{27, 2, 3, 72}},
              {"AB-C", std::nullopt},
              {"A-BCD", std::nullopt},
              {"AB-CDE", std::nullopt},
              {"AB-C1", std::nullopt},
              {"", std::nullopt}};
  for (const Row& r : rows) EXPECT_EQ(velmora::grid::ColumnPairsOfList(r.text), r.columns) << r.text;
}

// Cells are addressed (column, row) from 0; a 5000-byte text and a multibyte one come back
// unchanged, reading outside the grid gives an empty text, and writing at column 3 of a 3-column
// grid throws out_of_range.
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

// A snapshot keeps the cells and width it was taken with through later edits and widening; restore
// brings both back, and sameCells tells whether the grid's cells still equal it.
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

// Each case applies the same two-row table again, so a change is judged against freshly loaded
// cells, and markSaved makes the current cells the new reference; typing a cell back, rewriting
// letters, switching the title row and clearing to one cell count as no change, while an inserted
// column or swapped rows do.
TEST(TableDocument, UnsavedChangesAreTheCellsThatDifferFromTheLoadedOnes) {
  TableDocument doc;
  EXPECT_FALSE(doc.hasUnsavedChanges());  // nothing loaded
  ApplyParsedTable(doc, ParseTableText("a,b\nc,d\n"), "t.csv");
  EXPECT_FALSE(doc.hasUnsavedChanges());
  const struct {
    const char* name;
    void (*change)(TableDocument&);
    bool unsaved;
  } cases[] = {
      {"a cell typed", [](TableDocument& d) { d.grid().setCell(1, 2, "x"); }, true},
      {"a cell typed back as it was", [](TableDocument& d) { d.grid().setCell(1, 2, "c"); }, false},
      {"the letters written again", [](TableDocument& d) { d.writeColumnLetters(); }, false},
      {"a column inserted", [](TableDocument& d) { d.grid().insertColumns(1, 1); }, true},
      {"two rows swapped", [](TableDocument& d) { d.grid().moveRow(1, 2); }, true},
      {"the title row switched", [](TableDocument& d) { d.setTitleRow(true); }, false},
      {"everything cleared", [](TableDocument& d) { d.grid().resize(1, 1); }, false},
  };
  for (const auto& c : cases) {
    ApplyParsedTable(doc, ParseTableText("a,b\nc,d\n"), "t.csv");
    c.change(doc);
    EXPECT_EQ(doc.hasUnsavedChanges(), c.unsaved) << c.name;
    doc.markSaved();
    EXPECT_FALSE(doc.hasUnsavedChanges()) << c.name << ", saved";
  }
}

// Row 1 holds "0" to "3" in columns 0 to 3; moveColumn(1, 3) takes column 1 out and puts it at 3,
// shifting 2 and 3 left, so row 1 reads 0, 2, 3, 1; moving it back restores the order, and
// inserting two rows at 1 pushes the old row 1 down to 3.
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
  // Deleting from row 0 is rejected with out_of_range.
  EXPECT_THROW(g.deleteRows(0, 2), std::out_of_range);
}

// Column 0 comes before the lettered columns, and row0Beyond holds the letter the next column
// would take; the listener counts one notice per writeColumnLetters call.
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
  // The appended column 3 shows C from row0Beyond and column 4 stays empty; writing the letters
  // again gives D there and moves the beyond letter to E.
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
  // Restoring a 3-column snapshot drops columns 3 and 4, and column 3's row-0 text, C, becomes the
  // beyond letter shown again on the next append.
  doc.grid().restore(threeColumns);
  EXPECT_EQ(doc.grid().row0Beyond(), "C");
  doc.grid().setColCount(4);
  EXPECT_EQ(doc.grid().cell(3, 0), "C");

  // Shrinking keeps the row-0 text of the first column dropped.
  doc.writeColumnLetters();
  // From four columns showing A, B, C with D beyond, shrinking to 2 drops columns 2 and 3, and the
  // beyond text becomes column 2's B.
  doc.grid().setColCount(2);
  EXPECT_EQ(doc.grid().row0Beyond(), "B");
  // Removed before counter is destroyed, since counter is declared after doc and goes out of scope
  // first.
  doc.removeListener(&counter);
}

namespace velmora::grid {
namespace {

// A column stores only up to its last written cell; every operation must
// still read exactly as a plain vector of texts would, in every form: dense,
// sparse, and narrow (a bulk-filled column of mostly short texts).
TEST(Column, ShortAndSparseStorageReadsLikeAFullColumn) {
  // A fixed seed makes the random sequence, and so any failure, reproducible.
  std::mt19937 random(20261213);
  // Steps spent sparse and narrow are counted so the end checks prove the random runs reach both
  // forms.
  int sparseSteps = 0;
  int narrowSteps = 0;
  // Short columns stay dense; long ones with few texts go sparse and back.
  for (const std::size_t scale : {std::size_t{40}, std::size_t{3000}}) {
    // Texts a narrow cell holds (up to 7 bytes) and texts it keeps aside.
    const std::vector<std::string> shortTexts = {"", "a", "1234567", "東京"};
    const std::vector<std::string> longTexts = {"12345678", "short text", std::string(40, 'x'),
                                                "東京都千代田区丸の内一丁目"};
    for (int round = 0; round < 400; ++round) {
      // Odd rounds reserve for bulk fill and draw from 12 operations, 9 to 11 all appending, so
      // bulk columns grow mostly by appends; even rounds draw from 9.
      const bool bulk = round % 2 == 1;  // filled as importers fill: narrow at first
      Column column;
      if (bulk) column.reserveForBulkFill(scale);
      std::vector<std::string> model;
      for (int step = 0; step < 60; ++step) {
        // Bulk rounds write long texts rarely, so the narrow form lasts.
        const bool longText = random() % (bulk ? 10 : 2) == 0;
        const auto& texts = longText ? longTexts : shortTexts;
        const std::string& text = texts[random() % texts.size()];
        const std::size_t n = model.size();
        const int op = static_cast<int>(random() % (bulk ? 12 : 9));
        std::string what;
        if (op == 0) {
          column.push_back(text), model.push_back(text), what = "push_back";
        } else if (op == 1 && n > 0) {
          const std::size_t r = random() % n;
          column.set(r, text), model[r] = text, what = "set";
        } else if (op == 2) {
          const std::size_t rows = random() % scale;
          column.resize(rows), model.resize(rows), what = "resize";
        } else if (op == 3) {
          const std::size_t r = random() % (n + 1), count = random() % (scale / 10);
          column.insert(r, count), model.insert(model.begin() + static_cast<std::ptrdiff_t>(r), count, ""),
              what = "insert";
        } else if (op == 4 && n > 0) {
          const std::size_t r = random() % n, count = random() % (n - r + 1);
          column.erase(r, count);
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(r),
                      model.begin() + static_cast<std::ptrdiff_t>(r + count));
          what = "erase";
        } else if (op == 5 && n > 0) {
          const std::size_t from = random() % n, to = random() % n;
          column.move(from, to);
          const std::string moved = model[from];
          model.erase(model.begin() + static_cast<std::ptrdiff_t>(from));
          model.insert(model.begin() + static_cast<std::ptrdiff_t>(to), moved);
          what = "move";
        } else if (op == 6) {
          const std::size_t first = random() % (n + 1);
          column.clearFrom(first);
          for (std::size_t r = first; r < n; ++r) model[r].clear();
          what = "clearFrom";
        } else if (op == 7 && n > 0) {
          const std::size_t first = random() % n;
          std::vector<std::uint32_t> order(random() % (n - first + 1));
          for (std::uint32_t i = 0; i < order.size(); ++i) order[i] = i;
          std::shuffle(order.begin(), order.end(), random);
          column = column.permuted(first, order);
          const std::vector<std::string> before = model;
          for (std::size_t i = 0; i < order.size(); ++i) model[first + i] = before[first + order[i]];
          what = "permuted";
        } else if (op >= 9) {
          column.push_back(text), model.push_back(text), what = "push_back";
        } else {
          const Column copy = column;
          column = copy, what = "copy";
        }
        ASSERT_EQ(column.size(), model.size()) << "round " << round << " step " << step << " " << what;
        ASSERT_LE(column.storedCells(), column.size());
        std::size_t filled = 0;
        for (const auto& t : model) filled += t.empty() ? 0 : 1;
        // Stored cells stay within 64 plus four per non-empty text plus a tenth of the scale, so
        // empty rows from resize or insert must not all be stored.
        ASSERT_LE(column.storedCells(), 64 + 4 * filled + scale / 10)
            << "round " << round << " step " << step << " " << what;
        sparseSteps += column.isSparse() ? 1 : 0;
        narrowSteps += column.isNarrow() ? 1 : 0;
        // Reads two rows past the end into a buffer prefilled with "x", then checks the real rows
        // through both get and the range.
        std::vector<std::string_view> range(model.size() + 2, "x");
        column.getRange(0, range.size(), range.data());
        for (std::size_t r = 0; r < model.size(); ++r) {
          ASSERT_EQ(column.get(r), model[r])
              << "round " << round << " step " << step << " " << what << " row " << r;
          ASSERT_EQ(range[r], model[r])
              << "round " << round << " step " << step << " " << what << " row " << r;
        }
      }
    }
  }
  EXPECT_GT(sparseSteps, 100);
  EXPECT_GT(narrowSteps, 1000);
}

// A bulk-filled column of short texts takes 8 bytes a cell; its few long
// texts (the header among them) are kept aside, and a column whose long
// texts become common takes the usual form, reading the same throughout.
TEST(Column, ShortTextsFilledInBulkTakeHalfTheMemory) {
  // 100,000 rows whose row 0 is a long header; a long text every 50th row keeps the narrow form,
  // one every 2nd row returns it to the usual form, and narrow memory must stay under 11 bytes a
  // row.
  constexpr std::size_t kRows = 100'000;
  struct Case {
    const char* name;
    std::size_t longEvery;  // every n-th row holds a long text; 0: none
    bool narrowAfter;
  } cases[] = {{"record numbers", 0, true},
               {"a long text now and then", 50, true},
               {"long texts throughout", 2, false}};
  for (const Case& c : cases) {
    Column column;
    column.reserveForBulkFill(kRows);
    std::vector<std::string> model;
    for (std::size_t r = 0; r < kRows; ++r) {
      // c.longEvery is tested first so a 0 never reaches the modulo.
      model.push_back(r == 0                                ? "番号の見出し"
                      : c.longEvery && r % c.longEvery == 0 ? "東京都千代田区 " + std::to_string(r)
                                                            : std::to_string(r));
      column.push_back(model.back());
    }
    EXPECT_EQ(column.isNarrow(), c.narrowAfter) << c.name;
    if (c.narrowAfter) {
      EXPECT_LT(column.memoryBytes(), 11 * kRows) << c.name;
    }
    for (std::size_t r = 0; r < kRows; ++r) ASSERT_EQ(column.get(r), model[r]) << c.name << " row " << r;
    // An edit that narrow cells cannot take in place still reads right.
    column.set(7, std::string(20, 'y'));
    column.move(7, kRows - 1);
    model.erase(model.begin() + 7);
    model.push_back(std::string(20, 'y'));
    const Column copy = column;
    for (std::size_t r = 0; r < kRows; ++r) ASSERT_EQ(copy.get(r), model[r]) << c.name << " row " << r;
  }
}

// Every length a cell holds inline and just beyond, with every byte value
// (NUL and 0xFF too), through each way a text goes in and the ways it comes out.
TEST(Column, TextsOfEveryShortLengthReadBackExactly) {
  std::vector<std::string> texts;
  // Sizes 0 to 20 with three texts each, 63 in all: bytes spread by the formula, all NUL and all
  // 0xFF, crossing the inline length.
  for (std::size_t size = 0; size <= 20; ++size) {
    std::string text;
    for (std::size_t i = 0; i < size; ++i) text += static_cast<char>((size * 37 + i * 101) % 256);
    texts.push_back(text);
    texts.push_back(std::string(size, '\0'));
    texts.push_back(std::string(size, '\xFF'));
  }
  Column pushed;
  Column set(texts.size());
  // pushed grows by appends while set is sized up front and written from its last row back, so
  // both ways a text goes in are checked.
  for (std::size_t r = 0; r < texts.size(); ++r) {
    pushed.push_back(texts[r]);
    set.set(texts.size() - 1 - r, texts[r]);
  }
  std::vector<std::string_view> range(texts.size() + 3, "x");
  pushed.getRange(0, range.size(), range.data());
  for (std::size_t r = 0; r < texts.size(); ++r) {
    ASSERT_EQ(pushed.get(r), texts[r]) << "row " << r;
    ASSERT_EQ(set.get(texts.size() - 1 - r), texts[r]) << "row " << r;
    ASSERT_EQ(range[r], texts[r]) << "row " << r;
  }
  // getRange writes an empty text for each of the three rows past the end, replacing the "x"
  // placeholders.
  for (std::size_t r = texts.size(); r < range.size(); ++r) EXPECT_EQ(range[r], "") << "past the end";
}

// A run of rows read at once is what row-by-row reads give, dense or sparse,
// for runs that start and end anywhere (past the end too).
TEST(Column, RangesReadLikeSingleCells) {
  std::mt19937 random(7);
  // Form 0 writes 4000 times into the first 4000 rows and stays dense, form 1 writes 40 times and
  // goes sparse; ranges start up to 100 rows past the 5000-row end.
  for (const int form : {0, 1}) {
    Column column(5000);
    for (int k = 0; k < (form == 0 ? 4000 : 40); ++k)
      column.set(random() % 4000,
                 k % 3 == 0 ? std::string(30, static_cast<char>('a' + k % 26)) : std::to_string(k));
    EXPECT_EQ(column.isSparse(), form == 1);
    for (int round = 0; round < 200; ++round) {
      const std::size_t first = random() % 5100;
      const std::size_t count = random() % 300;
      std::vector<std::string_view> range(count, "x");
      column.getRange(first, count, range.data());
      for (std::size_t k = 0; k < count; ++k)
        ASSERT_EQ(range[k], column.get(first + k)) << "form " << form << " row " << first + k;
    }
  }
}

// Memory follows the content: empty cells and short columns cost next to nothing.
TEST(Column, MemoryFollowsTheContentNotTheShape) {
  // A million rows holding one 100-byte text must stay under 4096 bytes, so empty rows cost nearly
  // nothing.
  Column sparse(1'000'000);
  sparse.set(10, std::string(100, 'x'));
  EXPECT_EQ(sparse.size(), 1'000'000u);
  EXPECT_EQ(sparse.get(999'999), "");
  EXPECT_LT(sparse.memoryBytes(), 4096u);

  std::string wideLine;
  for (int i = 0; i < 2000; ++i) wideLine += (i ? "," : "") + std::string("field") + std::to_string(i);
  std::string tall = wideLine + "\n";
  for (int i = 0; i < 100000; ++i) tall += std::to_string(i) + "\n";
  // 2000 header fields give 2001 columns and 100,001 lines give 100,002 rows, one more each than
  // the text; all but one column are empty below the header, and memory must stay under 40 bytes
  // per file byte.
  const ParsedTable t = ParseTableText(tall);
  std::size_t bytes = 0;
  for (const Column& c : t.columns) bytes += c.memoryBytes();
  EXPECT_EQ(t.rowCount, 100002);
  EXPECT_EQ(t.colCount, 2001);
  EXPECT_EQ(t.columns[2000].get(100001), "");
  EXPECT_LT(bytes, 40 * tall.size()) << bytes << " bytes for a file of " << tall.size();

  std::string wide;
  for (int i = 0; i < 100000; ++i)
    wide += (i ? "," : "") + std::string("a longer field ") + std::to_string(i);
  // One line of 100,000 fields makes 100,001 columns, which must also stay under 40 bytes per file
  // byte.
  const ParsedTable w = ParseTableText(wide + "\n");
  bytes = 0;
  for (const Column& c : w.columns) bytes += c.memoryBytes();
  EXPECT_EQ(w.colCount, 100001);
  EXPECT_LT(bytes, 40 * wide.size()) << bytes << " bytes for a file of " << wide.size();
}

}  // namespace
TEST(Column, PermutedRowsKeepTheirTextsInTheDenseAndTheSparseForm) {
  struct Case {
    const char* name;
    std::vector<std::size_t> filled;  // rows holding text; empty: every row
  } cases[] = {{"dense", {}}, {"sparse", {0, 5, 900, 901, 999}}};
  for (const Case& c : cases) {
    Column column(1000);
    for (std::size_t r = 0; r < 1000; ++r)
      if (c.filled.empty() || std::find(c.filled.begin(), c.filled.end(), r) != c.filled.end())
        column.set(r, "text of row " + std::to_string(r));
    // Reorders rows 1 to 998 only, last first; rows 0 and 999 stay where they are.
    std::vector<std::uint32_t> reversed(998);  // rows 1 to 998, last first
    for (std::uint32_t i = 0; i < reversed.size(); ++i) reversed[i] = 997 - i;
    Column sorted = column.permuted(1, reversed);
    ASSERT_EQ(sorted.size(), 1000u) << c.name;
    for (std::size_t r = 0; r < 1000; ++r) {
      // Row r in 1 to 998 takes from 1 + reversed[r − 1], so row 1 takes row 998 and row 998 takes
      // row 1.
      const std::size_t from = r >= 1 && r <= 998 ? 1 + reversed[r - 1] : r;
      EXPECT_EQ(sorted.get(r), column.get(from)) << c.name << " row " << r;
    }
    sorted.set(2, "changed");  // written into blocks of its own
    // Sorted row 2 came from row 997 (1 + reversed[1] = 997), so writing it must leave the
    // source's row 997 as it was: its text in the dense case, empty in the sparse one.
    EXPECT_EQ(column.get(997), c.filled.empty() ? "text of row 997" : "") << c.name;
    // The permuted column keeps the form of its source.
    EXPECT_EQ(sorted.isSparse(), column.isSparse()) << c.name;
  }
}

}  // namespace velmora::grid
