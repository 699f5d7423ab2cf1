// The coordinate commands as the grid sees them: the columns they append,
// their titles, what each row gets, which rows stay empty and where a
// command ends early. The mathematics itself is tested beside it in coords.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "commands/coordinate_command_support.h"
#include "commands/mesh_commands.h"
#include "commands/nac_commands.h"
#include "commands/plane_commands.h"
#include "commands/polygon_commands.h"
#include "commands/run_command.h"
#include "commands/utm_commands.h"
#include "common/number_format.h"
#include "coords/latlon_text.h"
#include "grid/edit_history.h"
#include "support/command_table.h"
#include "support/scripted_context.h"

namespace velmora::commands {
namespace {

using testsupport::ScriptedContext;

// A document whose columns 1.. hold `rows` (row 1 the titles when `title`),
// latitude and longitude designated in columns 1 and 2.
struct Table : testsupport::CommandTable {
  // Fills the grid from `rows` and designates columns A and B as latitude and longitude, so every
  // command that reads a point takes it from those two columns. The UTM decoding test clears this
  // designation afterwards with setLatLon(-1, -1).
  explicit Table(const std::vector<std::vector<std::string>>& rows, bool title = true) {
    fill(rows, title);
    doc.setLatLon(1, 2);
  }
  // Turns each key/text pair into a typed option through the entry's own OptionSpec, then runs the
  // action through the base fixture. Only the column command result is returned.
  grid::ColumnCommandResult run(std::string_view action,
                                const std::vector<std::pair<std::string, std::string>>& set) {
    // Read as the command line reads them (a text that does not fit its
    // option is left out).
    const CommandEntry* entry = FindCommandByAction(action);
    // Starts from an empty option set rather than DefaultOptions, so anything a test does not name
    // stays unset here.
    CommandOptions options;
    // A key the entry does not declare is dropped silently, just like an unknown action (entry is
    // null). The command then runs without that option.
    for (const auto& [key, value] : set)
      if (const OptionSpec* spec = entry ? FindOption(entry->options, key) : nullptr)
        SetOptionFromText(*spec, value, options);
    // Calls the base class explicitly, because this run hides CommandTable::run.
    return CommandTable::run(action, options).result;
  }
};

// Unparsable text becomes -9999, which is far from any coordinate or metre value below. An
// EXPECT_NEAR against a real value then fails instead of comparing with 0.
long double Number(const std::string& text) { return ParseDecimal(TrimBlanks(text)).value_or(-9999); }

// The one reader of a row's point: the pair of the given columns, read as
// the validity test reads it; a row or column outside the grid is no point.
TEST(ReadCellLatLon, ReadsTheRowsPairAndNothingOutsideTheGrid) {
  // Row 2 mixes a sexagesimal latitude with a decimal longitude, and row 3 has an unreadable
  // latitude. Cells are addressed as cell(column, row).
  Table t({{"緯度", "経度"}, {"N 35ﾟ42'36.0659\"", "139.8107335"}, {"abc", "139"}});
  const grid::Grid& g = t.doc.grid();
  const grid::LatLonColumns columns{1, 2};
  // The validity test's own reading is the reference: ReadCellLatLon must give exactly the same
  // numbers (EXPECT_EQ, not NEAR).
  const LatLonTextPair checked = CheckLatLon(t.cell(1, 2), t.cell(2, 2), t.settings);
  ASSERT_TRUE(checked.ok);
  const std::optional<LatLon> point = ReadCellLatLon(g, columns, 2, t.settings);
  ASSERT_TRUE(point);
  EXPECT_EQ(point->latitude, ParseDecimal(checked.latitude).value());
  EXPECT_EQ(point->longitude, ParseDecimal(checked.longitude).value());
  // The overload with an out-parameter also hands back the normalised texts the validity test
  // produced.
  LatLonTextPair texts;
  ASSERT_TRUE(ReadCellLatLon(g, columns, 2, t.settings, texts));
  EXPECT_EQ(texts.latitude, checked.latitude);
  EXPECT_EQ(texts.longitude, checked.longitude);

  struct Case {
    const char* name;
    grid::LatLonColumns columns;
    int row;
  };
  // Row 1 is the title row and row 4 lies past the three data rows. Column 9 lies past the two
  // columns, and column -1 stands for no designated column.
  const Case outside[] = {
      {"unreadable latitude", columns, 3}, {"the title row", columns, 1},
      {"below the last row", columns, 4},  {"a column beyond the grid", {1, 9}, 2},
      {"no column", {-1, 2}, 2},
  };
  for (const Case& c : outside) {
    EXPECT_FALSE(ReadCellLatLon(g, c.columns, c.row, t.settings)) << c.name;
    EXPECT_FALSE(ReadCellLatLon(g, c.columns, c.row, t.settings, texts)) << c.name;
    // texts still holds the successful read from above, so a false ok shows that a failing read
    // resets it rather than keeping the earlier pair.
    EXPECT_FALSE(texts.ok) << c.name;
  }
}

TEST(PlaneXYCommand, WritesXYAngleAndScaleWithTheChosenDecimalsAndSkipsBadRows) {
  struct Case {
    const char* name;
    std::string system, digits;
    std::string wantX, wantY, anglePrefix, scalePrefix;
  };
  // Both cases use the same point in system 9. With 0 decimals, -32171.8482 rounds to -32172 and
  // -2044.9136 rounds to -2045. The angle and scale prefixes are the same in both cases.
  const std::vector<Case> cases = {
      {"system 9, 4 decimals", "9", "4", "-32171.8482", "-2044.9136", "0.0131911434", "0.99990005"},
      {"whole metres", "9", "0", "-32172", "-2045", "0.0131911434", "0.99990005"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Table t({{"緯度", "経度"}, {"35.7100183", "139.8107335"}, {"abc", "139"}});
    const grid::ColumnCommandResult r =
        t.run("ActionAddXY", {{"system", c.system}, {"xyz-digits", c.digits}});
    ASSERT_TRUE(r.ran);
    // Column 0 plus A and B, plus four appended columns (X, Y, angle, scale), makes 7. The
    // appended columns are 3 to 6.
    EXPECT_EQ(t.cols(), 7);
    EXPECT_EQ(t.cell(3, 1), "平面直角座標(南北)X");
    EXPECT_EQ(t.cell(6, 1), "縮尺係数");
    EXPECT_EQ(t.cell(3, 2), c.wantX);
    EXPECT_EQ(t.cell(4, 2), c.wantY);
    EXPECT_TRUE(t.cell(5, 2).starts_with(c.anglePrefix)) << t.cell(5, 2);
    EXPECT_TRUE(t.cell(6, 2).starts_with(c.scalePrefix)) << t.cell(6, 2);
    // Row 3 holds "abc", so none of its four result cells is written.
    for (int col = 3; col <= 6; ++col) EXPECT_EQ(t.cell(col, 3), "");
    EXPECT_EQ(t.settings.xyzDigits, std::stoi(c.digits));  // the dialog's digits become the setting
  }
}

TEST(PlaneXYCommand, PerRowSystemColumnOverridesAndABadSystemCellLeavesOnlyItsRowEmpty) {
  // Column C gives each row its own system and overrides the dialog's system 1. Row 3 (20) has a
  // system outside the range, row 4 (abc) is unreadable and row 6 is blank, and all three stay
  // empty. Row 5 (" 9 ") is read despite its blanks and sits at system 9's origin. Row 7 sits at
  // system 19's origin. That makes rowsPassed 3: rows 2, 5 and 7.
  Table t({{"緯度", "経度", "系"},
           {"35.7100183", "139.8107335", "9"},
           {"35.7100183", "139.8107335", "20"},
           {"35.7100183", "139.8107335", "abc"},
           {"36", "139°50′", " 9 "},
           {"35.7100183", "139.8107335", ""},
           {"26", "154", "19"}},  // the last system, at its origin
          true);
  const grid::ColumnCommandResult r = t.run("ActionAddXY", {{"system", "1"}, {"system-column", "C"}});
  ASSERT_TRUE(r.ran);
  // A bad system cell only empties its own row. It does not end the command, so stoppedAtRow stays
  // 0.
  EXPECT_EQ(r.stoppedAtRow, 0);
  // This is the same X as system 9 in the previous test, so the row's column won over the dialog's
  // system 1.
  EXPECT_EQ(t.cell(4, 2), "-32171.8482");
  for (int row : {3, 4, 6}) EXPECT_EQ(t.cell(4, row), "") << row;
  EXPECT_NEAR(Number(t.cell(4, 5)), 0, 1e-4);  // the origin of system 9
  EXPECT_NEAR(Number(t.cell(5, 5)), 0, 1e-4);
  EXPECT_NEAR(Number(t.cell(4, 7)), 0, 1e-4);
  EXPECT_NEAR(Number(t.cell(5, 7)), 0, 1e-4);
  EXPECT_EQ(r.rowsPassed, 3);
}

// Runs the forward command at 9 decimals first. Its X and Y are then fed back, so the inverse must
// land on the starting points.
TEST(PlaneLatLonCommand, ReturnsForwardResultsToTheirPointAndLeavesNonNumbersEmpty) {
  Table fwd({{"緯度", "経度"}, {"35.7100183", "139.8107335"}, {"33.5", "130.25"}, {"43.06", "141.35"}});
  fwd.settings.xyzDigits = 9;
  ASSERT_TRUE(fwd.run("ActionAddXY", {{"system", "9"}, {"xyz-digits", "9"}}).ran);
  // Columns A and B hold X and Y. Row 5's "12a" is not a number.
  Table t({{"X", "Y"},
           {fwd.cell(3, 2), fwd.cell(4, 2)},
           {fwd.cell(3, 3), fwd.cell(4, 3)},
           {fwd.cell(3, 4), fwd.cell(4, 4)},
           {"12a", "5"}});
  const grid::ColumnCommandResult r = t.run("ActionAddXYToLatLon", {{"x", "A"}, {"y", "B"}, {"system", "9"}});
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(t.cell(3, 1), "X→緯度");
  EXPECT_EQ(t.cell(4, 1), "Y→経度");
  const double want[][2] = {{35.7100183, 139.8107335}, {33.5, 130.25}, {43.06, 141.35}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(Number(t.cell(3, i + 2)), want[i][0], 1e-9) << i;
    EXPECT_NEAR(Number(t.cell(4, i + 2)), want[i][1], 1e-9) << i;
    // Both commands write their meridian convergence angle in column 5: forward after X and Y,
    // inverse after latitude and longitude.
    EXPECT_NEAR(Number(t.cell(5, i + 2)), Number(fwd.cell(5, i + 2)), 1e-12);  // the same angle both ways
  }
  EXPECT_EQ(t.cell(3, 5), "");

  // Style 1 asks for sexagesimal output. The expectation formats the decimal results of t with
  // sexa's settings, so both paths must produce identical text.
  Table sexa({{"X", "Y"}, {fwd.cell(3, 2), fwd.cell(4, 2)}});
  ASSERT_TRUE(sexa.run("ActionAddXYToLatLon", {{"x", "A"}, {"y", "B"}, {"system", "9"}, {"style", "1"}}).ran);
  const LatLonTextPair expected = LatLonTo60Text(t.cell(3, 2), t.cell(4, 2), sexa.settings);
  EXPECT_EQ(sexa.cell(3, 2), expected.latitude);
  EXPECT_EQ(sexa.cell(4, 2), expected.longitude);
}

// Two refusals: an empty x column, and a system column Z beyond the two-column grid. Each warns
// once, so there are two messages and the grid is unchanged.
TEST(PlaneCommands, MissingColumnsWarnAndChangeNothing) {
  Table t({{"X", "Y"}, {"1", "2"}});
  const std::string before = t.snapshot();
  EXPECT_FALSE(t.run("ActionAddXYToLatLon", {{"x", ""}, {"y", "B"}}).ran);
  EXPECT_FALSE(t.run("ActionAddXY", {{"system-column", "Z"}}).ran);
  EXPECT_EQ(t.snapshot(), before);
  EXPECT_EQ(t.ctx.messages.size(), 2u);
}

TEST(MeshCodeCommand, WritesEveryLevelWithItsTitle) {
  struct Case {
    int type;
    std::string title, code;
  };
  // Types 1 to 3 carry the same digits and differ only in where the hyphens go. Types 4 to 9 each
  // append further digits to the same code.
  const std::vector<Case> cases = {
      {1, "標準地域ﾒｯｼｭ", "53394654"}, {2, "標準地域ﾒｯｼｭ", "5339-46-54"}, {3, "標準地域ﾒｯｼｭ", "5339-4654"},
      {4, "500mﾒｯｼｭ", "533946542"},    {5, "250mﾒｯｼｭ", "5339465422"},     {6, "125mﾒｯｼｭ", "53394654223"},
      {7, "100mﾒｯｼｭ", "5339465428"},   {8, "10mﾒｯｼｭ", "533946542805"},    {9, "1mﾒｯｼｭ", "53394654280528"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.type);
    // Row 3 (latitude 19.9) lies outside the covered area, and row 4 is unreadable. Both stay
    // empty.
    Table t({{"緯度", "経度"}, {"35.7100183", "139.8107335"}, {"19.9", "139"}, {"x", "y"}});
    ASSERT_TRUE(t.run("ActionMeshCode", {{"type", std::to_string(c.type)}}).ran);
    EXPECT_EQ(t.cols(), 4);
    EXPECT_EQ(t.cell(3, 1), c.title);
    EXPECT_EQ(t.cell(3, 2), c.code);
    EXPECT_EQ(t.cell(3, 3), "");  // outside the covered area
    EXPECT_EQ(t.cell(3, 4), "");
  }
}

TEST(MeshPointAndDecodeCommands, WriteCentreAndEdgesInTitleOrder) {
  // centre lat, centre lon, south, north, west, east of 5339-46-54
  const double want[] = {35.7125, 139.80625, 35.70833333, 35.71666667, 139.8, 139.8125};
  Table t({{"緯度", "経度", "コード"}, {"35.7100183", "139.8107335", "5339-46-54"}, {"x", "y", "5339-4"}});
  // Layout 1 is stored as the Grouped setting. The command appends the code in column 4 and the
  // six values in columns 5 to 10, which with column 0 gives 11.
  ASSERT_TRUE(t.run("ActionMeshPointLatLon", {{"layout", "1"}}).ran);
  EXPECT_EQ(t.settings.meshType, MeshCodeLayout::Grouped);
  ASSERT_EQ(t.cols(), 11);
  EXPECT_EQ(t.cell(4, 1), "地域メッシュコード");
  EXPECT_EQ(t.cell(4, 2), "5339-46-54");
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t.cell(5 + i, 1), kMeshCellTitles[i]);
    EXPECT_NEAR(Number(t.cell(5 + i, 2)), want[i], 1e-8) << i;
  }
  // Decoding column C appends six more columns (11 to 16). Row 2's decoded values must match the
  // ones computed from its point. Row 3's "5339-4" is too short and leaves its cells empty.
  ASSERT_TRUE(t.run("ActionMeshTo5PLatLon", {{"column", "C"}}).ran);
  ASSERT_EQ(t.cols(), 17);
  for (int i = 0; i < 6; ++i) {
    EXPECT_EQ(t.cell(11 + i, 1), kMeshCellTitles[i]);
    EXPECT_EQ(t.cell(11 + i, 2), t.cell(5 + i, 2));
    EXPECT_EQ(t.cell(11 + i, 3), "");  // fewer than 8 digits
  }
}

// Styles 0 to 4 each append one column. The MGRS precisions drop trailing digits from each half:
// 92420/52437 at 1 m becomes 9242/5243 at 10 m, 924/524 at 100 m and 92/52 at 1000 m.
TEST(UtmCommand, WritesEachStyleAndAllFiveInTurn) {
  const std::vector<std::pair<std::string, std::string>> styles = {{"UTM(1m精度)", "54 S 392420 3952437"},
                                                                   {"MGRS(1m精度)", "54SUE9242052437"},
                                                                   {"MGRS(10m精度)", "54SUE92425243"},
                                                                   {"MGRS(100m精度)", "54SUE924524"},
                                                                   {"MGRS(1000m精度)", "54SUE9252"}};
  for (int s = 0; s < 5; ++s) {
    Table t({{"緯度", "経度"}, {"35.7100183", "139.8107335"}, {"", ""}});
    ASSERT_TRUE(t.run("ActionUtmPointCalculation", {{"style", std::to_string(s)}}).ran);
    EXPECT_EQ(t.cols(), 4);
    EXPECT_EQ(t.cell(3, 1), styles[s].first);
    EXPECT_EQ(t.cell(3, 2), styles[s].second);
    EXPECT_EQ(t.cell(3, 3), "");
  }
  Table all({{"緯度", "経度"}, {"35.7100183", "139.8107335"}});
  // Style 5 appends all five columns in the order of styles 0 to 4 and stores UtmStyle::All as the
  // setting.
  const grid::ColumnCommandResult r = all.run("ActionUtmPointCalculation", {{"style", "5"}});
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(r.resultColCount, 5);
  EXPECT_EQ(all.settings.utmStyle, UtmStyle::All);
  for (int s = 0; s < 5; ++s) {
    EXPECT_EQ(all.cell(3 + s, 1), styles[s].first);
    EXPECT_EQ(all.cell(3 + s, 2), styles[s].second);
  }
}

TEST(UtmDecodeCommand, ReadsBothKindsLeavesUnreadableRowsEmptyAndStopsAtAnUnclassifiableCell) {
  struct Row {
    std::string text;
    double lat, lon, tolerance;  // tolerance < 0: the row stays empty
  };
  const std::vector<Row> rows = {
      {"54SUE92425243", 35.71, 139.8107, 2e-4},
      {"54sue92425243", 35.71, 139.8107, 2e-4},  // lower case reads as upper case
      {"54 S 392420 3952437", 35.7100183, 139.8107335, 2e-5},
      {"54  S 392420  3952437", 35.7100183, 139.8107335, 2e-5},  // two blanks between the parts
      {"54 S 9392420 3952437", 0, 0, -1},                        // far outside its zone
      {"54SUE9242X5243", 0, 0, -1},                              // a stray character
      {"54 S abc def", 0, 0, -1},                                // unreadable UTM: empty, not 0/0
      {"", 0, 0, -1},
      {"54SOE92425243", 0, 0, -1},  // "O" is no column letter
      {"ab c", 0, 0, -1},           // cannot be classified: the command ends here
      {"54SUE92425243", 0, 0, -1},  // never reached
  };
  std::vector<std::vector<std::string>> cells = {{"MGRS"}};
  for (const Row& r : rows) cells.push_back({r.text});
  Table t(cells);
  // Column A holds codes, not a point, so the latitude/longitude designation is cleared.
  t.doc.setLatLon(-1, -1);
  const grid::ColumnCommandResult r = t.run("ActionUTMToLatLon", {{"column", "A"}});
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(t.cell(2, 1), "UTM→緯度");
  EXPECT_EQ(t.cell(3, 1), "UTM→経度");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].text);
    // Data starts at row 2, below the title row, so entry i is at grid row i + 2.
    const int row = static_cast<int>(i) + 2;
    if (rows[i].tolerance < 0) {
      EXPECT_EQ(t.cell(2, row), "");
      EXPECT_EQ(t.cell(3, row), "");
    } else {
      EXPECT_NEAR(Number(t.cell(2, row)), rows[i].lat, rows[i].tolerance);
      EXPECT_NEAR(Number(t.cell(3, row)), rows[i].lon, rows[i].tolerance);
    }
  }
  // "ab c" is entry 9, which is row 11. The unreadable rows before it stay empty but do not stop
  // the command, while row 12 after it is never reached.
  EXPECT_EQ(r.stoppedAtRow, 11);
  EXPECT_EQ(r.stopReason, "\"ab c\" は MGRS とも UTM とも読めません");
  // The progress frame is closed exactly once even when the command ends early.
  EXPECT_EQ(t.ctx.progressFinishes, 1);  // the frame's end ran
}

TEST(NacCommands, EncodeAtTheChosenLengthAndDecodeBackToThePoint) {
  for (const auto& [length, code] :
       std::vector<std::pair<int, std::string>>{{8, "VMHS4HB3 NXJH2G3F"}, {4, "VMHS NXJH"}}) {
    Table t({{"緯度", "経度"}, {"35.7100183", "139.8107335"}, {"north", "east"}});
    ASSERT_TRUE(t.run("ActionLatLngToNAC", {{"length", std::to_string(length)}}).ran);
    // The chosen length is stored in the settings. Length 4 keeps the first four characters of
    // each group.
    EXPECT_EQ(t.settings.nacLength, length);
    EXPECT_EQ(t.cell(3, 1), "NAC Address");
    EXPECT_EQ(t.cell(3, 2), code);
    EXPECT_EQ(t.cell(3, 3), "");
  }
}

TEST(NacCommands, DecodingSkipsBlankCellsAndEndsAtTheFirstCellWithoutTwoGroups) {
  struct Row {
    std::string text;
    bool written;
  };
  // The entries are: upper case, lower case, groups of nine characters (still decoded), a blank
  // cell (skipped), a single group that ends the command at row 6, and a last row never reached.
  const std::vector<Row> rows = {
      {"VMHS4HB3 NXJH2G3F", true}, {"vmhs4hb3 nxjh2g3f", true},  {"VMAHS4HB3 NXJH2EG3F", true}, {"", false},
      {"VMHS4HB3", false},         {"VMHS4HB3 NXJH2G3F", false},
  };
  std::vector<std::vector<std::string>> cells = {{"NAC"}};
  for (const Row& r : rows) cells.push_back({r.text});
  Table t(cells);
  const grid::ColumnCommandResult r = t.run("ActionNACToLatLng", {{"column", "A"}});
  ASSERT_TRUE(r.ran);
  EXPECT_EQ(t.cell(2, 1), "NAC→緯度");
  EXPECT_EQ(t.cell(3, 1), "NAC→経度");
  for (std::size_t i = 0; i < rows.size(); ++i) {
    SCOPED_TRACE(rows[i].text);
    const int row = static_cast<int>(i) + 2;
    if (!rows[i].written) {
      EXPECT_EQ(t.cell(2, row), "");
      continue;
    }
    EXPECT_NEAR(Number(t.cell(2, row)), 35.7100183, 1e-8);
    EXPECT_NEAR(Number(t.cell(3, row)), 139.8107335, 1e-8);
  }
  EXPECT_EQ(r.stoppedAtRow, 6);  // the single group
  EXPECT_EQ(r.stopReason, "\"VMHS4HB3\" は NAC Address の2組の文字(各2文字以上)ではありません");
  EXPECT_EQ(t.ctx.progressFinishes, 1);
}

// The edge length in a row runs from that row's point to the next point in the block, with the
// last point closing back to the first. Each block's summary goes into the first row after it.
TEST(PolygonCommand, MeasuresEveryBlockOfThreeOrMoreRowsAndWritesTheSummaryBelowIt) {
  // Two unit squares (clockwise, then counter-clockwise) separated by a text
  // row, a block of two rows, and a bow tie ending on the last row.
  Table t({{"X", "Y"},
           {"0", "0"},
           {"0", "1"},
           {"1", "1"},
           {"1", "0"},      // rows 2-5
           {"区切り", ""},  // row 6: first summary
           {"0", "0"},
           {"1", "0"},
           {"1", "1"},
           {"0", "1"},  // rows 7-10
           {"", ""},    // row 11: second summary
           {"5", "5"},
           {"6", "6"},  // rows 12-13: no polygon
           {"-", "-"},  // row 14
           {"0", "0"},
           {"2", "2"},
           {"2", "0"},
           {"0", "2"}});  // rows 15-18: bow tie
  const std::string before = t.snapshot();
  const grid::ColumnCommandResult r =
      t.run("ActionGetPolygonArea", {{"x", "A"}, {"y", "B"}, {"decimals", "2"}});
  ASSERT_TRUE(r.ran);
  ASSERT_EQ(t.cols(), 7);
  EXPECT_EQ(t.cell(3, 1), "多角形面積");
  EXPECT_EQ(t.cell(4, 1), "重心座標X");
  EXPECT_EQ(t.cell(5, 1), "重心座標Y");
  EXPECT_EQ(t.cell(6, 1), "辺長");
  // Edge lengths carry no fixed decimals, while summary cells use the chosen 2. Both squares give
  // area 1.00 whatever their orientation, centroid (0.50, 0.50) and perimeter 4.00.
  for (int row : {2, 3, 4, 5, 7, 8, 9, 10}) EXPECT_EQ(t.cell(6, row), "1") << row;
  for (int row : {6, 11}) {
    EXPECT_EQ(t.cell(3, row), "1.00");
    EXPECT_EQ(t.cell(4, row), "0.50");
    EXPECT_EQ(t.cell(5, row), "0.50");
    EXPECT_EQ(t.cell(6, row), "4.00");
  }
  // The block in rows 12 and 13 has only two points, so it gets no polygon and no summary. Row 14,
  // the row after it, stays empty too.
  for (int row : {12, 13, 14})
    for (int col = 3; col <= 6; ++col) EXPECT_EQ(t.cell(col, row), "") << row;
  // The bow tie's lobes cancel; its summary needs a row appended.
  ASSERT_EQ(t.doc.grid().rowCount(), 20);
  EXPECT_EQ(t.cell(3, 19), "0.00");
  EXPECT_EQ(t.cell(6, 16), "2");
  // The bow tie's edges are 2√2 (rows 15 and 17) and 2 (rows 16 and 18), so its perimeter is 4 +
  // 4√2.
  EXPECT_EQ(t.cell(6, 19), FormatPicture(4 + 4 * std::sqrt(2.0L), "#,##0.00"));
  // The bar is shown while the command runs but not advanced row by row.
  EXPECT_EQ(t.ctx.progressStarts, 1);
  EXPECT_EQ(t.ctx.progressSteps, 0);
  EXPECT_EQ(t.ctx.progressFinishes, 1);
  // Undo also removes the appended row, so the snapshot matches the grid from before the run.
  ASSERT_TRUE(t.history.undo(t.ctx));
  EXPECT_EQ(t.snapshot(), before);
}

TEST(PolygonCommand, SummaryPictureHasThousandsSeparatorsAndTheChosenDecimals) {
  struct Case {
    long double value;
    int decimals;
    std::string want;
  };
  // 1234567.125 shows 2 decimals as .13. 1234.5 with no decimals shows 1,235, and -12.25 shows
  // -12.3.
  const std::vector<Case> cases = {{1234567.125L, 2, "1,234,567.13"},
                                   {0.5L, 8, "0.50000000"},
                                   {1234.5L, 0, "1,235"},
                                   {-12.25L, 1, "-12.3"}};
  for (const Case& c : cases) EXPECT_EQ(PolygonSummaryText(c.value, c.decimals), c.want) << c.want;
}

TEST(DifferenceCommand, WritesFirstPairMinusSecondInEitherUnit) {
  // The lower-case spec "ab-cd" is accepted. 35.5 - 35.25 gives 0.25 and 139.5 - 139.75 gives
  // -0.25. In unit 1 the same values are printed as 0°15' sexagesimal text.
  const std::vector<std::tuple<std::string, std::string, std::string>> cases = {
      {"0", "0.250000000000000", "-0.250000000000000"},
      {"1", "  0ﾟ15'00.000000000000000000\"", "-  0ﾟ15'00.000000000000000000\""},
  };
  for (const auto& [unit, lat, lon] : cases) {
    Table t({{"緯度1", "経度1", "緯度2", "経度2"},
             {"35.5", "139.5", "35.25", "139.75"},
             {"x", "139", "35", "139"}});
    ASSERT_TRUE(t.run("ActionDifference10", {{"columns", "ab-cd"}, {"unit", unit}}).ran);
    // The four input columns push the two differences to columns 5 and 6, and the titles name the
    // columns that were subtracted.
    EXPECT_EQ(t.cell(5, 1), "緯度差 A-C");
    EXPECT_EQ(t.cell(6, 1), "経度差 B-D");
    EXPECT_EQ(t.cell(5, 2), lat);
    EXPECT_EQ(t.cell(6, 2), lon);
    EXPECT_EQ(t.cell(5, 3), "");
    EXPECT_EQ(t.ctx.progressStarts, 0);  // runs without the progress bar
    EXPECT_EQ(t.ctx.progressSteps, 0);
  }
  Table t({{"緯度1", "経度1"}, {"35.5", "139.5"}});
  const std::string before = t.snapshot();
  // A malformed pair is told as the geodesic pairs tell it (once it ended
  // without a word) and changes nothing.
  for (const char* bad : {"", "A!-CD", "ABC"}) {
    // An empty spec, a stray character and a spec without the hyphen are all refused. Each message
    // repeats the text that was given.
    EXPECT_FALSE(t.run("ActionDifference10", {{"columns", bad}}).ran);
    ASSERT_FALSE(t.ctx.messages.empty()) << bad;
    EXPECT_EQ(t.ctx.messages.back().text, std::string("緯度経度列を２組指定してください(例：AB-CD): ") + bad);
  }
  // None of the three refused runs left a change behind.
  EXPECT_EQ(t.snapshot(), before);
}

}  // namespace
}  // namespace velmora::commands
