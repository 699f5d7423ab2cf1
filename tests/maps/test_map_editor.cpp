// The map editor's core: click messages, the write of a clicked position
// with its two history records, and the one-step undo with its conditions.

#include <gtest/gtest.h>

#include <functional>

#include "coords/latlon_text.h"
#include "grid/command_frame.h"
#include "maps/map_editor.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"

namespace velmora::maps {
namespace {

using testsupport::FillDocument;

// Each case pairs a raw message with whether ParseClickMessage must give a value. The rejected
// cases are a type other than "click", a quoted number, latitude 91, longitude −180.5, an exponent
// that overflows a double, a missing field, an array instead of an object, non-JSON text and empty
// text. −90 and 180 pass, so both bounds are inclusive.
TEST(ClickMessage, OnlyClicksWithFiniteNumbersInRange) {
  const struct {
    const char* message;
    bool ok;
  } cases[] = {
      {R"({"type":"click","lat":35.1234567,"lon":139.7654321})", true},
      {R"({"type":"click","lat":-90,"lon":180})", true},
      {R"({"type":"move","lat":35,"lon":139})", false},
      {R"({"type":"click","lat":"35","lon":139})", false},
      {R"({"type":"click","lat":91,"lon":139})", false},
      {R"({"type":"click","lat":35,"lon":-180.5})", false},
      {R"({"type":"click","lat":1e999,"lon":139})", false},
      {R"({"type":"click","lat":35})", false},
      {R"(["click",35,139])", false},
      {"not json", false},
      {"", false},
  };
  // The message is streamed on failure, so the failing case names itself.
  for (const auto& c : cases) EXPECT_EQ(ParseClickMessage(c.message).has_value(), c.ok) << c.message;
  const auto click = ParseClickMessage(R"({"type":"click","lat":35.1234567,"lon":139.7654321})");
  // ClickText prints the parsed double with 15 digits after the point, so the binary value shows
  // through: 35.1234567 becomes 35.123456699999998 rather than the typed digits.
  EXPECT_EQ(ClickText(click->lat), "35.123456699999998");
  EXPECT_EQ(ClickText(click->lon), "139.765432099999998");
}

// Fixture with a title row and two data rows, with columns A and B designated as latitude and
// longitude. The point is the designated point of row 2, holding "35.0" and "139.0".
class MapEditorWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDocument(doc, {{"lat", "lon", "name"}, {"35.0", "139.0", "a"}, {"36.0", "140.0", "b"}});
    doc.setLatLon(1, 2);
    point = DesignatedMapPoint(doc, 2, settings);
  }
  // history is built with doc, so it must stay declared after doc; members are constructed in
  // declaration order.
  grid::TableDocument doc;
  grid::EditHistory history{doc};
  testsupport::ScriptedContext ctx;
  DisplayFormatSettings settings;
  MapPoint point;
};

TEST_F(MapEditorWrite, WritesTheDefaultNotationAndRecordsBothCells) {
  const std::optional<EditorWrite> w =
      WriteClickedPosition(doc, history, point, {35.1234567, 139.7654321}, settings, ctx);
  ASSERT_TRUE(w);
  // The expected cell texts come from the same default formatter fed with ClickText's 15-decimal
  // texts, so the test follows the notation settings rather than hard-coding a format.
  const LatLonTextPair expected = FormatLatLonDefault("35.123456699999998", "139.765432099999998", settings);
  EXPECT_EQ(doc.grid().cell(1, 2), expected.latitude);
  EXPECT_EQ(doc.grid().cell(2, 2), expected.longitude);
  // The write keeps the texts it replaced; UndoEditorWrite restores the cells from them.
  EXPECT_EQ(w->oldLat, "35.0");
  EXPECT_EQ(w->oldLon, "139.0");
  // The write adds exactly two records, latitude (column 1) first and then longitude (column 2).
  ASSERT_EQ(history.undoRecords().size(), 2u);
  EXPECT_EQ(history.undoRecords()[0].col, 1);
  EXPECT_EQ(history.undoRecords()[0].cellText, "35.0");
  EXPECT_EQ(history.undoRecords()[1].col, 2);
  EXPECT_EQ(history.redoCaption(), "やり直し");
  // After the write, the history's remembered cell is the latitude column holding the new text.
  EXPECT_EQ(history.rememberedCol(), 1);
  EXPECT_EQ(history.rememberedText(), expected.latitude);

  // The undo restores both cells and removes both of the write's records.
  ASSERT_TRUE(UndoEditorWrite(doc, history, *w));
  EXPECT_EQ(doc.grid().cell(1, 2), "35.0");
  EXPECT_EQ(doc.grid().cell(2, 2), "139.0");
  EXPECT_TRUE(history.undoRecords().empty());
  EXPECT_FALSE(UndoEditorWrite(doc, history, *w));  // only once
}

TEST_F(MapEditorWrite, TwoWritesUndoOnlyTheSecond) {
  // afterFirst is read between the two writes, so it is the text the first write left.
  const auto first = WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings, ctx);
  const std::string afterFirst = doc.grid().cellText(1, 2);
  const auto second = WriteClickedPosition(doc, history, point, {35.25, 139.25}, settings, ctx);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(UndoEditorWrite(doc, history, *second));
  EXPECT_EQ(doc.grid().cell(1, 2), afterFirst);
  // The first write's two records remain, so only the second write's pair was taken away.
  EXPECT_EQ(history.undoRecords().size(), 2u);
}

// The editor's undo takes back only its own write, as it stands: a text typed
// over either cell after the write, a change recorded after it, or the grid's
// own Undo having taken it leave the cells and the history alone.
TEST_F(MapEditorWrite, UndoLeavesEverythingAloneOnceSomethingElseChangedTheCellsOrTheHistory) {
  // Each case runs `after` once the write is done. The editor's undo must then refuse and change
  // nothing.
  const struct {
    const char* name;
    std::function<void(grid::TableDocument&, grid::EditHistory&, testsupport::ScriptedContext&)> after;
    std::string lat;  // the cells afterwards; empty: the written text
    std::string lon;
  } cases[] = {
      {"a latitude typed over the written one", [](auto& d, auto&, auto&) { d.grid().setCell(1, 2, "35.9"); },
       "35.9", ""},
      {"a longitude typed over the written one",
       [](auto& d, auto&, auto&) { d.grid().setCell(2, 2, "139.9"); }, "", "139.9"},
      {"a column command ran after the write", [](auto&, auto& h, auto&) { h.appendGridRecord(); }, "", ""},
      {"the grid's Undo took the write", [](auto&, auto& h, auto& c) { h.undo(c); }, "35.0", "139.0"},
  };
  // SetUp is called again to refill the table and the point, but it does not reset the history, so
  // deleteAll clears what the previous case left.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    SetUp();
    history.deleteAll();
    const auto w = WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings, ctx);
    ASSERT_TRUE(w);
    // The undo is possible before the action, so the later refusal comes from the action alone.
    ASSERT_TRUE(CanUndoEditorWrite(doc, history, *w));
    c.after(doc, history, ctx);
    // The count is taken after the action, so the check below shows that the refused undo added or
    // removed no record.
    const std::size_t records = history.undoRecords().size();
    EXPECT_FALSE(CanUndoEditorWrite(doc, history, *w));
    EXPECT_FALSE(UndoEditorWrite(doc, history, *w));
    EXPECT_EQ(doc.grid().cellText(1, 2), c.lat.empty() ? w->newLat : c.lat);
    EXPECT_EQ(doc.grid().cellText(2, 2), c.lon.empty() ? w->newLon : c.lon);
    EXPECT_EQ(history.undoRecords().size(), records);
  }
}

// One write is one change of the grid's history: its Undo restores both
// cells at once and its Redo writes both again, after which the editor's
// undo is possible again.
TEST_F(MapEditorWrite, TheGridUndoesAndRedoesTheWriteAsOneChange) {
  const auto w = WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings, ctx);
  ASSERT_TRUE(w);
  // One grid Undo brings back both cells, and canUndo is then false, so the two records act as a
  // single step.
  ASSERT_TRUE(history.undo(ctx));
  EXPECT_EQ(doc.grid().cellText(1, 2), "35.0");
  EXPECT_EQ(doc.grid().cellText(2, 2), "139.0");
  EXPECT_FALSE(history.canUndo());
  ASSERT_TRUE(history.redo(ctx));
  EXPECT_EQ(doc.grid().cellText(1, 2), w->newLat);
  EXPECT_EQ(doc.grid().cellText(2, 2), w->newLon);
  EXPECT_FALSE(history.canRedo());
  // After Redo, both cells hold the written texts again, which meets the editor undo's conditions
  // once more.
  EXPECT_TRUE(CanUndoEditorWrite(doc, history, *w));
}

// The written columns are fitted to their texts, and the write says where
// the marker goes: the point the cells now give.
TEST_F(MapEditorWrite, TheWrittenColumnsAreFittedAndTheNewPointIsGiven) {
  // Columns 1 to 3 start at width 20, so any growth in column 2 must come from the fitting.
  doc.setColumnWidths(1, {20, 20, 20});
  DisplayFormatSettings sexagesimal = settings;
  sexagesimal.latLonStyle = LatLonStyle::Sexagesimal;
  // The default notation and the sexagesimal one write over the same cells in turn, and each pass
  // is checked on its own.
  for (const DisplayFormatSettings& notation : {settings, sexagesimal}) {
    const auto w = WriteClickedPosition(doc, history, point, {35.1234567, 139.7654321}, notation, ctx);
    ASSERT_TRUE(w);
    EXPECT_EQ(doc.columnWidth(1), grid::FittedColumnWidth(doc.grid(), 1, ctx));
    EXPECT_EQ(doc.columnWidth(2), grid::FittedColumnWidth(doc.grid(), 2, ctx));
    EXPECT_GT(doc.columnWidth(2), 20);
    EXPECT_EQ(doc.columnWidth(3), 20) << "other columns keep their widths";
    ASSERT_TRUE(w->written.valid());
    // The tolerance of 1e-4 lets either notation round the digits, while still tying the written
    // point to the click.
    EXPECT_NEAR(std::stod(w->written.lat), 35.1234567, 1e-4);
    EXPECT_NEAR(std::stod(w->written.lon), 139.7654321, 1e-4);
    EXPECT_EQ(w->written.row, 2);
    EXPECT_EQ(w->written.latCol, 1);
  }
}

// Latitude is in A and longitude in C, with a text column between them.
TEST_F(MapEditorWrite, LongitudeGoesToItsDesignatedColumnNotTheCellOnTheRight) {
  grid::TableDocument apart;
  FillDocument(apart, {{"lat", "name", "lon"}, {"35.0", "keep", "139.0"}});
  apart.setLatLon(1, 3);
  grid::EditHistory h(apart);
  const MapPoint p = DesignatedMapPoint(apart, 2, settings);
  ASSERT_TRUE(WriteClickedPosition(apart, h, p, {35.5, 139.5}, settings, ctx));
  // B keeps its text, so the write did not go to the cell right of the latitude.
  EXPECT_EQ(apart.grid().cell(2, 2), "keep");
  EXPECT_NE(apart.grid().cell(3, 2), "139.0");
}

// Selecting C2 and then typing into it leaves an edit the history has not yet recorded.
TEST_F(MapEditorWrite, APendingCellEditIsRecordedFirstAndTheGridUndoesInOrder) {
  history.cellSelected(3, 2);
  doc.grid().setCell(3, 2, "edited");
  ASSERT_TRUE(WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings, ctx));
  // The pending edit is recorded before the write's two records, so there are three, with column 3
  // first.
  ASSERT_EQ(history.undoRecords().size(), 3u);
  EXPECT_EQ(history.undoRecords()[0].col, 3);
  history.undo(ctx);
  history.undo(ctx);
  history.undo(ctx);
  // After three undos, all three cells hold their starting texts.
  EXPECT_EQ(doc.grid().cell(1, 2), "35.0");
  EXPECT_EQ(doc.grid().cell(2, 2), "139.0");
  EXPECT_EQ(doc.grid().cell(3, 2), "a");
}

// A default MapPoint and a row beyond the table both give no write and add no record.
TEST_F(MapEditorWrite, NoPointNoWrite) {
  EXPECT_FALSE(WriteClickedPosition(doc, history, MapPoint{}, {35.5, 139.5}, settings, ctx));
  MapPoint outside = point;
  outside.row = 99;
  EXPECT_FALSE(WriteClickedPosition(doc, history, outside, {35.5, 139.5}, settings, ctx));
  EXPECT_TRUE(history.undoRecords().empty());
}

}  // namespace
}  // namespace velmora::maps
