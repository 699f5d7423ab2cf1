// The map editor's core: click messages, the write of a clicked position
// with its two history records, and the one-step undo with its conditions.

#include <gtest/gtest.h>

#include "coords/latlon_text.h"
#include "maps/map_editor.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"

namespace velmora::maps {
namespace {

using testsupport::FillDocument;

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
  for (const auto& c : cases) EXPECT_EQ(ParseClickMessage(c.message).has_value(), c.ok) << c.message;
  const auto click = ParseClickMessage(R"({"type":"click","lat":35.1234567,"lon":139.7654321})");
  EXPECT_EQ(ClickText(click->lat), "35.123456699999998");
  EXPECT_EQ(ClickText(click->lon), "139.765432099999998");
}

class MapEditorWrite : public ::testing::Test {
 protected:
  void SetUp() override {
    FillDocument(doc, {{"lat", "lon", "name"}, {"35.0", "139.0", "a"}, {"36.0", "140.0", "b"}});
    doc.setLatLon(1, 2);
    point = DesignatedMapPoint(doc, 2, settings);
  }
  grid::TableDocument doc;
  grid::EditHistory history{doc};
  testsupport::ScriptedContext ctx;
  DisplayFormatSettings settings;
  MapPoint point;
};

TEST_F(MapEditorWrite, WritesTheDefaultNotationAndRecordsBothCells) {
  const std::optional<EditorWrite> w =
      WriteClickedPosition(doc, history, point, {35.1234567, 139.7654321}, settings);
  ASSERT_TRUE(w);
  const LatLonTextPair expected = FormatLatLonDefault("35.123456699999998", "139.765432099999998", settings);
  EXPECT_EQ(doc.grid().cell(1, 2), expected.latitude);
  EXPECT_EQ(doc.grid().cell(2, 2), expected.longitude);
  EXPECT_EQ(w->oldLat, "35.0");
  EXPECT_EQ(w->oldLon, "139.0");
  ASSERT_EQ(history.undoRecords().size(), 2u);
  EXPECT_EQ(history.undoRecords()[0].col, 1);
  EXPECT_EQ(history.undoRecords()[0].cellText, "35.0");
  EXPECT_EQ(history.undoRecords()[1].col, 2);
  EXPECT_EQ(history.redoCaption(), "やり直し");
  EXPECT_EQ(history.rememberedCol(), 1);
  EXPECT_EQ(history.rememberedText(), expected.latitude);

  ASSERT_TRUE(UndoEditorWrite(doc, history, *w));
  EXPECT_EQ(doc.grid().cell(1, 2), "35.0");
  EXPECT_EQ(doc.grid().cell(2, 2), "139.0");
  EXPECT_TRUE(history.undoRecords().empty());
  EXPECT_FALSE(UndoEditorWrite(doc, history, *w));  // only once
}

TEST_F(MapEditorWrite, TwoWritesUndoOnlyTheSecond) {
  const auto first = WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings);
  const std::string afterFirst = doc.grid().cellText(1, 2);
  const auto second = WriteClickedPosition(doc, history, point, {35.25, 139.25}, settings);
  ASSERT_TRUE(first && second);
  ASSERT_TRUE(UndoEditorWrite(doc, history, *second));
  EXPECT_EQ(doc.grid().cell(1, 2), afterFirst);
  EXPECT_EQ(history.undoRecords().size(), 2u);
}

TEST_F(MapEditorWrite, UndoRefusedOnceSomethingElseChangedTheCellsOrTheHistory) {
  {
    const auto w = WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings);
    doc.grid().setCell(1, 2, "typed over");
    EXPECT_FALSE(UndoEditorWrite(doc, history, *w));
    EXPECT_EQ(doc.grid().cell(1, 2), "typed over");
  }
  {
    const auto w = WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings);
    history.appendGridRecord();  // a column command ran after the write
    EXPECT_FALSE(UndoEditorWrite(doc, history, *w));
    EXPECT_EQ(history.undoRecords().back().kind, grid::EditRecord::Kind::WholeGrid);
  }
}

TEST_F(MapEditorWrite, LongitudeGoesToItsDesignatedColumnNotTheCellOnTheRight) {
  grid::TableDocument apart;
  FillDocument(apart, {{"lat", "name", "lon"}, {"35.0", "keep", "139.0"}});
  apart.setLatLon(1, 3);
  grid::EditHistory h(apart);
  const MapPoint p = DesignatedMapPoint(apart, 2, settings);
  ASSERT_TRUE(WriteClickedPosition(apart, h, p, {35.5, 139.5}, settings));
  EXPECT_EQ(apart.grid().cell(2, 2), "keep");
  EXPECT_NE(apart.grid().cell(3, 2), "139.0");
}

TEST_F(MapEditorWrite, APendingCellEditIsRecordedFirstAndTheGridUndoesInOrder) {
  history.cellSelected(3, 2);
  doc.grid().setCell(3, 2, "edited");
  ASSERT_TRUE(WriteClickedPosition(doc, history, point, {35.5, 139.5}, settings));
  ASSERT_EQ(history.undoRecords().size(), 3u);
  EXPECT_EQ(history.undoRecords()[0].col, 3);
  history.undo(ctx);
  history.undo(ctx);
  history.undo(ctx);
  EXPECT_EQ(doc.grid().cell(1, 2), "35.0");
  EXPECT_EQ(doc.grid().cell(2, 2), "139.0");
  EXPECT_EQ(doc.grid().cell(3, 2), "a");
}

TEST_F(MapEditorWrite, NoPointNoWrite) {
  EXPECT_FALSE(WriteClickedPosition(doc, history, MapPoint{}, {35.5, 139.5}, settings));
  MapPoint outside = point;
  outside.row = 99;
  EXPECT_FALSE(WriteClickedPosition(doc, history, outside, {35.5, 139.5}, settings));
  EXPECT_TRUE(history.undoRecords().empty());
}

}  // namespace
}  // namespace velmora::maps
