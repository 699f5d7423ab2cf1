/*
 * Tests the two notation commands for designated latitude/longitude pairs and the option structs
 * that feed them. ActionLatLonFormatConv10 reads many degree notations and writes right-aligned
 * decimal degrees, and ActionLatLonFormatConv60 writes one of five sexagesimal styles. Each test
 * builds a Table, passes its CommandEnvironment and a DisplayFormatSettings to a command, then
 * reads cells back by column and row. Results are appended as new columns after the input columns,
 * and the chosen decimals or style are written back into the settings object passed in.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/latlon_format_commands.h"
#include "grid/edit_history.h"
#include "support/scripted_context.h"

namespace velmora::commands {
namespace {

using testsupport::ScriptedContext;

// A document holding "名称, 緯度, 経度" in columns 1-3; with `title` row 1 is
// the title row and the pairs start in row 2, else in row 1.
struct Table {
  grid::TableDocument doc;
  // Declaration order matters: history and env are built from doc, gate and ctx, so those members
  // must be declared, and so constructed, before them.
  grid::EditHistory history{doc};
  grid::CommandGate gate;
  ScriptedContext ctx;
  grid::CommandEnvironment env{doc, history, gate, ctx};

  Table(const std::vector<std::pair<std::string, std::string>>& pairs, bool title) {
    const int first = title ? 2 : 1;
    grid::Grid& g = doc.grid();
    // The grid counts column 0 and row 0, so four columns hold column 0 plus name, latitude and
    // longitude. For example, two untitled pairs give three rows, as the untitled-table test
    // checks.
    g.resize(4, first + static_cast<int>(pairs.size()));
    if (title) {
      g.setCell(1, 1, "名称");
      g.setCell(2, 1, "緯度");
      g.setCell(3, 1, "経度");
    }
    for (std::size_t i = 0; i < pairs.size(); ++i) {
      const int row = first + static_cast<int>(i);
      g.setCell(1, row, "地点" + std::to_string(i));
      g.setCell(2, row, pairs[i].first);
      g.setCell(3, row, pairs[i].second);
    }
    // Row 0 receives the column letters and column 0 the record numbers. Both are written after
    // the cells are filled so they cover every row.
    g.writeRecordNumbers();
    doc.setTitleRow(title);
    doc.writeColumnLetters();
    // The commands read their input only from the designated latitude and longitude columns.
    doc.setLatLon(2, 3);
  }
  std::string cell(int col, int row) const { return doc.grid().cellText(col, row); }
};

TEST(LatLonFormatConv10, WritesEveryNotationAsDecimalDegreesAndLeavesInvalidRowsEmpty) {
  struct Case {
    const char* name;
    std::string lat, lon;
    std::string wantLat, wantLon;  // both empty: the row is rejected
  };
  const std::vector<Case> cases = {
      {"decimal", "35.7100183", "139.8107335", "         35.71001830", "        139.81073350"},
      {"decimal with sign", "+35.5", "-139.25", "         35.50000000", "       -139.25000000"},
      {"own padded output", "         35.50000000", "        139.25000000", "         35.50000000",
       "        139.25000000"},
      {"packed DDMMSS.s", "354122.5", "1394122.5", "         35.68958333", "        139.68958333"},
      {"style 0 marks",
       "N35\xEF\xBE\x9F"
       "41'22.5\"",
       "E139\xEF\xBE\x9F"
       "41'22.5\"",
       "         35.68958333", "        139.68958333"},
      {"degree marks with suffix", "35°41′22.5″N", "139°41′22.5″E", "         35.68958333",
       "        139.68958333"},
      {"kanji, south and west", "南緯35度41分22.5秒", "西経139度41分22.5秒", "        -35.68958333",
       "       -139.68958333"},
      {"blank separated, minus", "-35 41 22.5", "139 41 22.5 W", "        -35.68958333",
       "       -139.68958333"},
      {"surveying form", "35°.41′22″500", "139°.41′22″500", "         35.68958333", "        139.68958333"},
      {"full-width digits", "３５．５", "139.5", "         35.08333333", "        139.50000000"},
      {"decimal beyond 90", "95.0", "139.0", "", ""},
      {"decimal beyond 180", "35.0", "180.5", "", ""},
      {"packed without point is a decimal beyond 90", "354122", "139.0", "", ""},
      {"empty latitude", "", "139.0", "", ""},
      {"four numbers", "35 41 22 5", "139.0", "", ""},
      {"no digit", "abc", "139.0", "", ""},
  };
  // All cases share one table, with case i in row i + 2. One run covers every notation, and
  // rejected rows must still step the progress bar once each.
  std::vector<std::pair<std::string, std::string>> pairs;
  for (const Case& c : cases) pairs.emplace_back(c.lat, c.lon);
  Table t(pairs, true);
  DisplayFormatSettings settings;

  // With 8 decimals every accepted value is padded to 20 characters. For example, 35.7100183
  // becomes nine blanks followed by "35.71001830".
  const grid::ColumnCommandResult result =
      ActionLatLonFormatConv10(t.env, DecimalPointPositionOptions{8}, settings);

  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.firstResultCol, 4);
  EXPECT_EQ(result.resultColCount, 2);
  EXPECT_EQ(t.doc.grid().colCount(), 6);
  EXPECT_EQ(t.cell(4, 1), "緯度");
  EXPECT_EQ(t.cell(5, 1), "経度");
  EXPECT_EQ(t.cell(4, 0), "D");
  EXPECT_EQ(t.cell(5, 0), "E");
  int expectedPassed = 0;
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const int row = 2 + static_cast<int>(i);
    EXPECT_EQ(t.cell(4, row), cases[i].wantLat) << cases[i].name;
    EXPECT_EQ(t.cell(5, row), cases[i].wantLon) << cases[i].name;
    // A case counts as passed only when a latitude is expected. Every rejected case leaves both
    // cells empty.
    if (!cases[i].wantLat.empty()) ++expectedPassed;
  }
  EXPECT_EQ(result.rowsPassed, expectedPassed);
  EXPECT_EQ(result.rowsFailed, static_cast<int>(cases.size()) - expectedPassed);
  EXPECT_EQ(t.ctx.progressSteps, static_cast<int>(cases.size()));
  // Widths fitted to the widest text (20 characters, 8 pixels each) + 8.
  EXPECT_EQ(t.doc.columnWidth(4), 20 * 8 + 8);
  EXPECT_EQ(t.doc.columnWidth(5), 20 * 8 + 8);
  // The input columns and designations are untouched.
  EXPECT_EQ(t.cell(2, 2), "35.7100183");
  EXPECT_EQ(t.doc.designations().latCol, 2);
  EXPECT_EQ(t.doc.designations().lonCol, 3);
}

TEST(LatLonFormatConv10, DecimalsComeFromTheDialogWhateverTheZeroFillSetting) {
  struct Case {
    const char* name;
    int decimals;
    bool zeroFill;
    std::string want;
  };
  const std::vector<Case> cases = {
      {"8, zero fill off", 8, false, "         35.68958333"},
      {"8, zero fill on", 8, true, "         35.68958333"},
      {"0 decimals", 0, false, "                  36"},
      {"3 decimals", 3, false, "              35.690"},
      // Other notations go through their 15-digit decimal text.
      {"18 decimals", 18, false, "35.689583333333300000"},
  };
  // Each case uses a fresh untitled table, so the result lands in row 1, column 4. 35°41′22.5″ is
  // 35 + 41/60 + 22.5/3600 = 35.68958333…, which rounds to 36 with 0 decimals and to 35.690 with 3
  // decimals.
  for (const Case& c : cases) {
    Table t({{"35°41′22.5″", "139.5"}}, false);
    DisplayFormatSettings settings;
    settings.zeroFill = c.zeroFill;
    ActionLatLonFormatConv10(t.env, DecimalPointPositionOptions{c.decimals}, settings);
    EXPECT_EQ(t.cell(4, 1), c.want) << c.name;
    // The dialog's decimals are kept in the settings even when zero fill is set.
    EXPECT_EQ(settings.decimalDigits, c.decimals) << c.name << ": the choice is kept in the settings";
  }
}

TEST(LatLonFormatConv60, WritesTheChosenStyleWithTheChosenSecondDecimals) {
  struct Case {
    const char* name;
    int style;
    int secondDigits;
    std::string wantLat, wantLon;
  };
  const std::vector<Case> cases = {
      {"style 0", 0, 4,
       "N 35\xEF\xBE\x9F"
       "42'36.0659\"",
       "E 139\xEF\xBE\x9F"
       "48'38.6406\""},
      {"style 1", 1, 4,
       "35\xEF\xBE\x9F"
       "42'36.0659\" N",
       "139\xEF\xBE\x9F"
       "48'38.6406\"E"},
      {"style 2", 2, 4, "北緯35度42分36.0659秒", "東経139度48分38.6406秒"},
      {"style 2, 2 decimals", 2, 2, "北緯35度42分36.07秒", "東経139度48分38.64秒"},
      {"style 3", 3, 4, "354236.0659", "1394838.6406"},
      {"style 4", 4, 4, "35°.42′36″0659", "139°.48′38″6406"},
      {"style 4, no decimals", 4, 0, "35°.42′36″", "139°.48′39″"},
  };
  for (const Case& c : cases) {
    // Only row 2 is valid: row 3's latitude 95 is beyond 90, and row 4 has no longitude. Both rows
    // must stay empty in every style.
    Table t({{"35.7100183", "139.8107335"}, {"95", "139"}, {"35.5", ""}}, true);
    DisplayFormatSettings settings;
    const grid::ColumnCommandResult result = ActionLatLonFormatConv60(
        t.env, SexagesimalTypeOptions{c.secondDigits, SexagesimalStyleFromIndex(c.style)}, settings);
    ASSERT_TRUE(result.ran) << c.name;
    EXPECT_EQ(t.cell(4, 1), "緯度") << c.name;
    EXPECT_EQ(t.cell(5, 1), "経度") << c.name;
    EXPECT_EQ(t.cell(4, 2), c.wantLat) << c.name;
    EXPECT_EQ(t.cell(5, 2), c.wantLon) << c.name;
    for (int row = 3; row <= 4; ++row) {
      EXPECT_EQ(t.cell(4, row), "") << c.name << " row " << row;
      EXPECT_EQ(t.cell(5, row), "") << c.name << " row " << row;
    }
    EXPECT_EQ(result.rowsPassed, 1) << c.name;
    // The style index and second decimals chosen for the run are stored back into the settings.
    EXPECT_EQ(IndexOf(settings.sexagesimalStyle), c.style) << c.name;
    EXPECT_EQ(settings.secondDigits, c.secondDigits) << c.name;
  }
}

TEST(LatLonFormatCommands, PackedAndSignedValuesRoundTripThroughBothCommands) {
  // "⇒60進" style 3 output read back by "⇒10進" gives the decimal value again,
  // including southern/western values.
  Table t({{"-35.6895833", "-139.6895833"}, {"35.6895833", "139.6895833"}}, false);
  DisplayFormatSettings settings;
  // Worked example: 0.6895833° × 3600 = 2482.49988″, which is 41′22.4999″ at 4 decimals. The
  // packed result is therefore -354122.4999, with the sign kept in front.
  ActionLatLonFormatConv60(t.env, SexagesimalTypeOptions{4, SexagesimalStyle::Packed}, settings);
  EXPECT_EQ(t.cell(4, 1), "-354122.4999");
  EXPECT_EQ(t.cell(5, 1), "-1394122.4999");
  // Redesignating the first run's output columns makes the decimal command read the packed text,
  // so its results go to columns 6 and 7.
  t.doc.setLatLon(4, 5);
  ActionLatLonFormatConv10(t.env, DecimalPointPositionOptions{6}, settings);
  // Reading back rounds to the 6 requested decimals and restores the southern and western sign.
  EXPECT_EQ(t.cell(6, 1), "          -35.689583");
  EXPECT_EQ(t.cell(7, 1), "         -139.689583");
  EXPECT_EQ(t.cell(6, 2), "           35.689583");
  EXPECT_EQ(t.cell(7, 2), "          139.689583");
}

TEST(LatLonFormatCommands, WithoutTitleRowTheFirstRowIsConvertedAndNoTitleIsWritten) {
  Table t({{"35.5", "139.5"}, {"36.25", "140.75"}}, false);
  DisplayFormatSettings settings;
  const grid::ColumnCommandResult result =
      ActionLatLonFormatConv10(t.env, DecimalPointPositionOptions{2}, settings);
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(result.rowsPassed, 2);
  EXPECT_EQ(t.cell(4, 1), "               35.50");
  EXPECT_EQ(t.cell(5, 2), "              140.75");
  // No rows are added: without a title the first row is data, so the two pairs still fill rows 1
  // and 2.
  EXPECT_EQ(t.doc.grid().rowCount(), 3);
}

TEST(LatLonFormatCommands, TitleRowWithoutDataRowsStillAppendsTheColumns) {
  // A titled table with no pairs still gets both result columns and their titles, but no row is
  // counted as passed or failed.
  Table t({}, true);
  DisplayFormatSettings settings;
  const grid::ColumnCommandResult result =
      ActionLatLonFormatConv10(t.env, DecimalPointPositionOptions{8}, settings);
  ASSERT_TRUE(result.ran);
  EXPECT_EQ(t.doc.grid().colCount(), 6);
  EXPECT_EQ(t.cell(4, 1), "緯度");
  EXPECT_EQ(result.rowsPassed + result.rowsFailed, 0);
}

TEST(LatLonFormatOptions, StartFromTheSettingsAndAreClampedWhenApplied) {
  DisplayFormatSettings settings;
  settings.decimalDigits = 5;
  settings.secondDigits = 2;
  settings.sexagesimalStyle = SexagesimalStyle::Packed;
  EXPECT_EQ(DecimalPointPositionOptions::FromSettings(settings).decimalDigits, 5);
  EXPECT_EQ(SexagesimalTypeOptions::FromSettings(settings).secondDigits, 2);
  EXPECT_EQ(SexagesimalTypeOptions::FromSettings(settings).sexagesimalStyle, SexagesimalStyle::Packed);

  // Applying clamps each value into range. Here 40 decimals become 18, -1 second decimals become
  // 0, the out-of-range style 9 becomes Surveying, and 13 XYZ digits become 12.
  DecimalPointPositionOptions{40}.ApplyTo(settings);
  SexagesimalTypeOptions{-1, static_cast<SexagesimalStyle>(9)}.ApplyTo(settings);
  XyzDigitsOptions{13}.ApplyTo(settings);
  EXPECT_EQ(settings.decimalDigits, 18);
  EXPECT_EQ(settings.secondDigits, 0);
  EXPECT_EQ(settings.sexagesimalStyle, SexagesimalStyle::Surveying);
  EXPECT_EQ(settings.xyzDigits, 12);
  // A default-constructed SourceColumnChoice reports no column chosen.
  EXPECT_FALSE(SourceColumnChoice{}.chosen());
}

}  // namespace
}  // namespace velmora::commands
