/*
 * Tests how a table document finds, keeps and updates its latitude, longitude and place-name
 * columns. They cover guessing these columns from header row 1, keeping the user's own choices,
 * and warning through a scripted context when a column is missing. They also check that
 * designations, column letters and widths follow a column when it moves, and that designated data
 * cells are coloured. Each test builds its document with DocumentWithHeaders. ScriptedContext
 * records the messages and traces the code under test emits, so the tests can read them back.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "grid/cell_style.h"
#include "grid/column_letters.h"
#include "grid/command_context.h"
#include "grid/designations.h"
#include "grid/document.h"
#include "support/scripted_context.h"

using namespace velmora::grid;
using velmora::testsupport::ScriptedContext;

namespace {

// A document whose row 1 holds the given headers and row 2 one record.
TableDocument DocumentWithHeaders(const std::vector<std::string>& headers) {
  // The grid holds one column per header plus column 0 for record numbers, and three rows: the
  // letters in row 0, the headers in row 1 and one record in row 2.
  TableDocument doc;
  doc.grid().resize(static_cast<int>(headers.size()) + 1, 3);
  for (int c = 0; c < static_cast<int>(headers.size()); ++c) {
    doc.grid().setCell(c + 1, 1, headers[c]);
    doc.grid().setCell(c + 1, 2, "v" + std::to_string(c + 1));
  }
  doc.grid().writeRecordNumbers();
  // Row 0 gets the column letters here, which the move tests read back (cell(4, 0) must stay "D").
  doc.writeColumnLetters();
  return doc;
}

// A latitude or longitude of -1 means the column was not found. posAddCols is a string of column
// letters, so "E" is the fifth data column, where 住所 sits. A title row is assumed only when some
// keyword matched, and the first data row then moves from 1 to 2.
TEST(GuessDesignations, FindsColumnsFromTheHeader) {
  struct Row {
    const char* name;
    std::vector<std::string> headers;
    int lat, lon;
    std::string posAdd;
    bool title;
  } rows[] = {
      {"japanese headers", {"No", "名称", "緯度", "経度", "住所"}, 3, 4, "E", true},
      {"latin headers", {"id", "Latitude", "Longitude", "memo"}, 2, 3, "", true},
      {"region and GSI are not places", {"地域", "国土地理院", "lat", "lon"}, 3, 4, "", true},
      {"several place-name columns", {"都道府県", "市区町村", "町名"}, -1, -1, "ABC", true},
      {"no keyword at all", {"a", "b", "c"}, -1, -1, "", false},
  };
  for (const auto& r : rows) {
    TableDocument doc = DocumentWithHeaders(r.headers);
    GuessDesignations(doc);
    EXPECT_EQ(doc.designations().latCol, r.lat) << r.name;
    EXPECT_EQ(doc.designations().lonCol, r.lon) << r.name;
    EXPECT_EQ(doc.designations().posAddCols, r.posAdd) << r.name;
    EXPECT_EQ(doc.titleRow(), r.title) << r.name;
    EXPECT_EQ(doc.firstDataRow(), r.title ? 2 : 1) << r.name;
  }
}

// A guess on these headers would give latitude 2 and longitude 3. The reversed pair 3, 2 and the
// letter "A" prove that GuessDesignations leaves existing designations alone.
TEST(GuessDesignations, KeepsDesignationsTheUserMade) {
  TableDocument doc = DocumentWithHeaders({"No", "緯度", "経度", "住所"});
  doc.setLatLon(3, 2);
  doc.setPosAddCols("A");
  GuessDesignations(doc);
  EXPECT_EQ(doc.designations().latCol, 3);
  EXPECT_EQ(doc.designations().lonCol, 2);
  EXPECT_EQ(doc.designations().posAddCols, "A");
}

// With nothing designated, the call returns false, leaves latCol at -1 and posts exactly one
// warning. Once the pair 1, 2 is set, it succeeds and fills cols.
TEST(TryLatLonCol, WarnsWhenAColumnIsMissing) {
  TableDocument doc = DocumentWithHeaders({"a", "b"});
  ScriptedContext ctx;
  LatLonColumns cols;
  EXPECT_FALSE(TryLatLonCol(doc, ctx, cols));
  EXPECT_EQ(cols.latCol, -1);
  ASSERT_EQ(ctx.messages.size(), 1u);
  EXPECT_EQ(ctx.messages[0].text, "緯度、経度列の指定が不適当です！");
  doc.setLatLon(1, 2);
  EXPECT_TRUE(TryLatLonCol(doc, ctx, cols));
  EXPECT_EQ(cols.lonCol, 2);
}

// Choosing column 5 of 6 makes column 6 the longitude. Choosing 6, the last column, leaves no next
// column, so the longitude becomes -1.
TEST(ChooseLatitudeColumn, DesignatesTheNextColumnAsLongitude) {
  TableDocument doc = DocumentWithHeaders({"a", "b", "c", "d", "e", "f"});
  ChooseLatitudeColumn(doc, 5);
  EXPECT_EQ(doc.designations().latCol, 5);
  EXPECT_EQ(doc.designations().lonCol, 6);
  ChooseLatitudeColumn(doc, 6);
  EXPECT_EQ(doc.designations().lonCol, -1);
}

// Each row gives a designated column, a move from and to, and the column it ends up in. When
// column 2 moves to 5, columns 3 to 5 shift left by one (3 becomes 2, 5 becomes 4), and columns 1
// and 6 outside that range stay put. When column 5 moves to 2, columns 2 to 4 shift right (2
// becomes 3, 4 becomes 5).
TEST(ColumnMove, DesignationsFollowTheirColumns) {
  struct Row {
    int designated, from, to, after;
  } rows[] = {{2, 2, 5, 5}, {3, 2, 5, 2}, {5, 2, 5, 4}, {6, 2, 5, 6}, {1, 2, 5, 1},
              {5, 5, 2, 2}, {2, 5, 2, 3}, {4, 5, 2, 5}, {6, 5, 2, 6}};
  for (const auto& r : rows)
    EXPECT_EQ(ColumnAfterMove(r.designated, r.from, r.to), r.after)
        << r.designated << " " << r.from << "->" << r.to;
}

TEST(ColumnMove, MovesDataLettersAndPlaceNameColumns) {
  TableDocument doc = DocumentWithHeaders({"緯度", "経度", "x", "y", "住所"});
  GuessDesignations(doc);
  ASSERT_EQ(doc.designations().posAddCols, "E");
  ScriptedContext ctx;
  // Moving column 1 to 4 carries the data and its latitude designation, while the letters in row 0
  // are rewritten in place, so column 4 still reads "D". Column 5 lies outside the moved range, so
  // "E" is unchanged.
  MoveColumnWithDesignations(doc, 1, 4, ctx);
  EXPECT_EQ(doc.grid().cell(4, 1), "緯度");
  EXPECT_EQ(doc.grid().cell(1, 1), "経度");
  EXPECT_EQ(doc.grid().cell(4, 0), "D");
  EXPECT_EQ(doc.designations().latCol, 4);
  EXPECT_EQ(doc.designations().lonCol, 1);
  EXPECT_EQ(doc.designations().posAddCols, "E");
  // Moving column 5 to 2 turns the place-name letter E into B and shifts the latitude at 4 right
  // to 5. The fourth trace from the end records this move.
  MoveColumnWithDesignations(doc, 5, 2, ctx);
  EXPECT_EQ(doc.designations().posAddCols, "B");
  EXPECT_EQ(doc.designations().latCol, 5);
  ASSERT_GE(ctx.traces.size(), 4u);
  EXPECT_EQ(ctx.traces[ctx.traces.size() - 4], "ACol: 5  From: 5  To: 2");
  // In "A?C" with column 1 moved to 3, A becomes C, C shifts left to B, and the '?' is kept as it
  // stands.
  EXPECT_EQ(RemapColumnList("A?C", 1, 3), "C?B");
}

TEST(ColumnMove, WidthsTravelWithTheirColumns) {
  // Widths of columns 1 … 5 before the move, by column title; column 0 keeps
  // its own. A column never fitted stays without a width of its own.
  struct Row {
    const char* name;
    int from, to;
    std::vector<std::string> orderAfter;  // titles of columns 1 … 5
  } rows[] = {
      {"to the right", 2, 5, {"a", "c", "d", "e", "b"}},
      {"to the left", 5, 2, {"a", "e", "b", "c", "d"}},
      {"next to itself", 3, 4, {"a", "b", "d", "c", "e"}},
      {"onto itself", 4, 4, {"a", "b", "c", "d", "e"}},
  };
  const std::vector<std::string> titles = {"a", "b", "c", "d", "e"};
  for (const auto& r : rows) {
    TableDocument doc = DocumentWithHeaders(titles);
    // Widths 100, 200, 300, 400 for a … d; e (column 5) was never fitted.
    doc.setColumnWidths(0, {20, 100, 200, 300, 400});
    ScriptedContext ctx;
    MoveColumnWithDesignations(doc, r.from, r.to, ctx);
    EXPECT_EQ(doc.columnWidth(0), 20) << r.name;
    for (int c = 1; c <= 5; ++c) {
      const std::string& title = r.orderAfter[static_cast<std::size_t>(c - 1)];
      ASSERT_EQ(doc.grid().cell(c, 1), title) << r.name;
      if (title == "e") {
        EXPECT_FALSE(doc.hasColumnWidth(c)) << r.name;
      } else {
        // Each title's width is 100 times its letter's place in the alphabet, wherever the title
        // lands: "c" keeps 300.
        EXPECT_EQ(doc.columnWidth(c), 100 * (title[0] - 'a' + 1)) << r.name << " column " << c;
      }
    }
  }
}

// A width given by the user moves with its column, and listeners hear about widths only when a
// move changes them.
TEST(ColumnMove, AWidthTheUserGaveTravelsToo) {
  TableDocument doc = DocumentWithHeaders({"a", "b", "c"});
  struct Counter : DocumentListener {
    int widths = 0;
    void columnWidthsChanged() override { ++widths; }
  } counter;
  doc.addListener(&counter);
  // rememberColumnWidth records the width without notifying anyone. The moveColumn call that
  // follows is the single notification counted.
  doc.rememberColumnWidth(1, 150);  // the view already shows it: nobody is told
  EXPECT_EQ(counter.widths, 0);
  doc.moveColumn(1, 3);
  EXPECT_EQ(doc.columnWidth(3), 150);
  // The width goes with the column, so column 1 is left without a width of its own.
  EXPECT_FALSE(doc.hasColumnWidth(1));
  EXPECT_EQ(counter.widths, 1);
  // The grid has columns 0 to 3, so a move to 4 throws out_of_range.
  EXPECT_THROW(doc.moveColumn(1, 4), std::out_of_range);
  // counter is declared after doc and is destroyed first, so it is removed from the document here.
  doc.removeListener(&counter);
}

// A single comma is accepted as a thousands separator, as in "1,234.5", but a second comma makes
// the text non-numeric. Surrounding spaces and an exponent are accepted, while "--1", "nan" and
// "1.2.3" are not.
TEST(CellStyle, OnlyTheFirstCommaIsIgnoredForAlignment) {
  struct Row {
    const char* text;
    bool numeric;
  } rows[] = {{"1,234.5", true}, {"1,234,567", false}, {"35.681236", true}, {"-139.5", true},
              {" 12 ", true},    {"1e5", true},        {"abc", false},      {"", false},
              {"N35", false},    {"--1", false},       {"nan", false},      {"1.2.3", false}};
  for (const auto& r : rows) EXPECT_EQ(IsNumericForAlignment(r.text), r.numeric) << r.text;
}

// Once the columns are guessed, both coordinate columns share the LatLon colour, the address
// column gets PlaceName and the undesignated memo column gets Default.
TEST(CellStyle, DesignatedColumnsGetTheirColours) {
  TableDocument doc = DocumentWithHeaders({"緯度", "経度", "住所", "memo"});
  GuessDesignations(doc);
  EXPECT_EQ(DataCellColour(doc, 1), CellColour::LatLon);
  EXPECT_EQ(DataCellColour(doc, 2), CellColour::LatLon);
  EXPECT_EQ(DataCellColour(doc, 3), CellColour::PlaceName);
  EXPECT_EQ(DataCellColour(doc, 4), CellColour::Default);
}

}  // namespace
