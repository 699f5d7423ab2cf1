// The geoid-height and geodesic commands on small tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "commands/geodesic_commands.h"
#include "commands/geoid_commands.h"
#include "commands/run_command.h"
#include "common/number_format.h"
#include "grid/edit_history.h"
#include "support/command_services_fixture.h"
#include "support/command_table.h"
#include "support/scratch_files.h"
#include "support/scripted_context.h"
#include "tools/geodesic_texts.h"
#include "tools/geoid_model.h"

namespace velmora::commands {
namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedContext;

// A function-local static, created on the first call and shared by every test in this file, so the
// services start only once per process and all tests share its folders.
testsupport::CommandServicesFixture& Services() {
  static testsupport::CommandServicesFixture services;
  return services;
}

// A table "名称, 緯度, 経度" (titled unless asked otherwise) with the pairs designated.
struct Table : testsupport::CommandTable {
  // Puts the title row in front of the data rows only when asked, so in a titled table the data
  // always begins at grid row 2 and the coordinates sit in columns 2 and 3.
  Table(const std::vector<std::vector<std::string>>& rows, bool title = true)
      : CommandTable(Services().services()) {
    std::vector<std::vector<std::string>> all;
    if (title) all.push_back({"名称", "緯度", "経度"});
    all.insert(all.end(), rows.begin(), rows.end());
    fill(all, title, 5);
    doc.setLatLon(2, 3);
  }
};

// SetUp asserts that the shared services started; a fatal failure there keeps the test body from
// running against missing services.
class ToolCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Services().started()); }
  // Models and stand-in programs of one test, removed after it.
  testsupport::ScratchFiles files_{"velmora_geoid_scripts"};
};

// Each ScratchFiles object removes its folder, along with the files it made, when it goes out of
// scope.
TEST(GeoidTestFiles, TheirFolderGoesWithThem) {
  fs::path folder;
  {
    const testsupport::ScratchFiles files("velmora_geoid_scripts");
    folder = files.folder();
    files.script("program", "exit 0\n");
    files.file("model.asc", "35 139 0.016667 0.025 2 2 1 v\n1 2 3 4\n");
    ASSERT_TRUE(fs::exists(folder / "program"));
  }
  EXPECT_FALSE(fs::exists(folder)) << "left behind: " << folder;
}

// The expected height is computed from the same model file loaded directly, so the test checks the
// program's path and the cell formatting, not the model's figures.
TEST_F(ToolCommandsTest, GeoidHeightsThroughTheProgram) {
  REQUIRE_GEOID_MODEL();
  Table t({{"東京", "35.681236", "139.767125"},
           {"不明", "abc", "def"},
           {"海", "34.9", "138.6"},
           {"大阪", "34.702485", "135.495951"}});
  const CommandOutcome o = t.run("ActionAddGeoGsiGo");
  ASSERT_TRUE(o.result.ran);
  // The command adds its result column after the table, and later assertions index from it instead
  // of from a fixed letter.
  const int col = o.result.firstResultCol;
  EXPECT_EQ(t.cell(col, 1), "ジオイド高");
  std::string error;
  const auto model = tools::GeoidModel::Load(testsupport::KantoGeoidModel(), error);
  ASSERT_TRUE(model) << error;
  EXPECT_EQ(t.cell(col, 2), FormatFixed(*model->height(35.681236, 139.767125), 4));
  EXPECT_EQ(t.cell(col, 3), "");  // no pair: a name-only record
  EXPECT_EQ(t.cell(col, 5), "");  // outside the model: 999.0000
  // The test accepts either count, depending on whether the model gives a height at the sea point:
  // 2 rows pass when it does, 1 when it does not.
  EXPECT_EQ(o.result.rowsPassed, model->height(34.9, 138.6) ? 2 : 1);
  ASSERT_EQ(t.ctx.notices.size(), 1u);
  EXPECT_EQ(t.ctx.notices[0], kGeoidNotice);
  // The bar shows while the records are built, and again while the heights
  // are written.
  EXPECT_EQ(t.ctx.progressStarts, 2);
  // No notice may stay open once the run has ended.
  EXPECT_EQ(t.ctx.openNotices, 0);

  // The exchange folder of the run went with it.
  for (const auto& entry : fs::directory_iterator(Services().folders().userFilePath("Temp/").parent_path()))
    EXPECT_NE(entry.path().filename().string().rfind("geoid-", 0), 0u) << entry.path();
}

TEST_F(ToolCommandsTest, GeoidAnswersThatAreNotHeightsAreRowErrors) {
  REQUIRE_GEOID_MODEL();
  Table t({{"a", "35.1", "139.1"}, {"b", "35.2", "139.2"}, {"c", "35.3", "139.3"}, {"d", "35.4", "139.4"}});
  // The second answer is a 1 followed by 309 zeros, a value beyond the range of a double, and the
  // third is -200.5; both are expected to count as row errors, just like INF.
  t.env.services.geoidProgram = files_.script(
      "heights", "printf '   2  A x y INF\\r\\n   3  A x y 1" + std::string(309, '0') +
                     ".0000\\r\\n   4  A x y -200.5\\r\\n   5  A x y 36.7250\\r\\n' > \"$2\"\n");
  const CommandOutcome o = t.run("ActionAddGeoGsiGo");
  ASSERT_TRUE(o.result.ran);
  const int col = o.result.firstResultCol;
  EXPECT_EQ(t.cell(col, 2), "");
  EXPECT_EQ(t.cell(col, 3), "");
  EXPECT_EQ(t.cell(col, 4), "");
  EXPECT_EQ(t.cell(col, 5), "36.7250");
  // One height passes and three rows are errors; firstError must name the first rejected answer,
  // the INF.
  EXPECT_EQ(o.result.rowsPassed, 1);
  EXPECT_EQ(o.result.rowsWithError, 3);
  EXPECT_NE(o.result.firstError.find("INF"), std::string::npos) << o.result.firstError;
}

// A node of the model that is not a height, whatever its spelling, makes the
// row an error; a point outside the model stays an empty cell without one.
TEST_F(ToolCommandsTest, AModelNodeThatIsNoHeightIsARowErrorWhateverItIs) {
  // The same tiny model is written again for each odd value, so every value is checked on its own
  // against a fresh table.
  for (const char* value : {"nan", "NaN", "inf", "-inf", "1e308", "-250"}) {
    // 2 x 3 nodes from 35N 139E, the odd one in the south-east corner: the
    // first point's cell does not use it, the second point lies on it.
    const fs::path model = files_.file(
        "model.asc", " 35.00000 139.00000 0.016667 0.025000    2    3 1 v\r\n  10.0000  11.0000 " +
                         std::string(value) + "\r\n  20.0000  21.0000  22.0000\r\n");
    // Three points: one whose cell avoids the odd node, one lying on it, and one outside the
    // model; only the second may count as an error.
    Table t({{"inside", "35.01", "139.01"}, {"odd", "35", "139.05"}, {"outside", "34", "138"}});
    t.env.services.geoidModel = model;
    const CommandOutcome o = t.run("ActionAddGeoGsiGo");
    ASSERT_TRUE(o.result.ran) << value;
    const int col = o.result.firstResultCol;
    EXPECT_NE(t.cell(col, 2), "") << value;
    EXPECT_EQ(t.cell(col, 3), "") << value;
    EXPECT_EQ(t.cell(col, 4), "") << value;
    EXPECT_EQ(o.result.rowsPassed, 1) << value;
    EXPECT_EQ(o.result.rowsWithError, 1) << value;
    EXPECT_NE(o.result.firstError.find("row 3: ジオイド高ではない答え"), std::string::npos)
        << value << ": " << o.result.firstError;
  }
}

// Point numbers are four digits: from grid row 10,000 on they wrap, and the
// answers still belong to their rows.
TEST_F(ToolCommandsTest, ATableReachingGridRow10000RunsThroughTheGeoid) {
  // Data rows fill grid rows 2 to 10001 with the same point, except the last, which is a different
  // point, so an answer matched to the wrong row would show up.
  REQUIRE_GEOID_MODEL();
  std::vector<std::vector<std::string>> rows(10000, {"p", "35.681236", "139.767125"});
  rows.back() = {"last", "35.5", "139.5"};
  Table t(rows);
  ASSERT_EQ(t.doc.grid().rowCount(), 10002);
  const CommandOutcome o = t.run("ActionAddGeoGsiGo");
  // When the run is refused, the last message is printed to explain why.
  ASSERT_TRUE(o.result.ran) << (t.ctx.messages.empty() ? "" : t.ctx.messages.back().text);
  std::string error;
  const auto model = tools::GeoidModel::Load(testsupport::KantoGeoidModel(), error);
  ASSERT_TRUE(model) << error;
  const int col = o.result.firstResultCol;
  const std::string tokyo = FormatFixed(*model->height(35.681236, 139.767125), 4);
  // Rows 2, 9999 and 10000 lie on both sides of the grid row where point numbers wrap, and all
  // must carry Tokyo's height.
  for (const int row : {2, 9999, 10000}) EXPECT_EQ(t.cell(col, row), tokyo) << row;
  // The final row must get its own height, not one taken from a wrapped neighbour.
  EXPECT_EQ(t.cell(col, 10001), FormatFixed(*model->height(35.5, 139.5), 4));
  EXPECT_EQ(o.result.rowsPassed, 10000);
  EXPECT_EQ(o.result.rowsWithError, 0);
}

// Each way the geoid step can fail must leave the grid unchanged, record no undo step, and show a
// message containing the case's fragment.
TEST_F(ToolCommandsTest, GeoidFailuresAreToldAndLeaveTheGridAsItWas) {
  REQUIRE_GEOID_MODEL();
  struct Case {
    const char* name;
    fs::path program;
    fs::path model;
    const char* message;
  };
  // An empty program or model path keeps the fixture's default (see the checks after the loop
  // header); /bin/false exits with code 1, and /bin/true exits 0 and writes nothing.
  const Case cases[] = {
      {"model missing", {}, "/nonexistent/gsigeo2011_ver2_1.asc", "ジオイドモデルのファイルがありません"},
      {"program missing", "/nonexistent/gsigeome_asc", {}, "ジオイド計算プログラムがありません"},
      {"non-zero exit", "/bin/false", {}, "終了コード 1"},
      // exits 0 without writing: an earlier run's output must not be read
      {"no output", "/bin/true", {}, "結果がありません"},
      {"answers in another order",
       files_.script("order", "printf '   9  A x y 1.0\\r\\n' > \"$2\"\n"),
       {},
       "点番号 (9) が入力の点番号 (2)"},
      {"the program's own reason for refusing the model",
       {},
       files_.file("bad-model.asc", "35 139 0.016667 0.025 100000 100000 1 v\n"),
       "the header announces 10000000000 values"},
  };
  for (const Case& c : cases) {
    Table t({{"東京", "35.681236", "139.767125"}});
    // Only the paths a case names are overridden, so each case breaks just one thing.
    if (!c.program.empty()) t.env.services.geoidProgram = c.program;
    if (!c.model.empty()) t.env.services.geoidModel = c.model;
    // An earlier answer lies ready in the exchange folder.
    std::ofstream(Services().folders().userFilePath("Temp/Geoout.dat")) << "   2  A 35 139 12.3456\r\n";
    // Taken after the stale answer file is written and before the run, so a comparison that fails
    // means the grid itself changed.
    const std::string before = t.snapshot();
    EXPECT_FALSE(t.run("ActionAddGeoGsiGo").result.ran) << c.name;
    EXPECT_EQ(t.snapshot(), before) << c.name;
    // A refused run must not leave an undo step that would undo nothing.
    EXPECT_FALSE(t.history.canUndo()) << c.name;
    ASSERT_FALSE(t.ctx.messages.empty()) << c.name;
    EXPECT_NE(t.ctx.messages.back().text.find(c.message), std::string::npos)
        << c.name << ": " << t.ctx.messages.back().text;
  }
}

// With only the title row there is nothing to compute: the result reports columnsRemoved, and the
// grid's width is expected to be 6.
TEST_F(ToolCommandsTest, GeoidWithOnlyTheTitleRowRemovesItsColumn) {
  REQUIRE_GEOID_MODEL();
  Table t({});
  const CommandOutcome o = t.run("ActionAddGeoGsiGo");
  EXPECT_TRUE(o.result.columnsRemoved);
  EXPECT_EQ(t.doc.grid().colCount(), 6);
}

// Unit 1 gives metres with three decimals and unit 0 kilometres with six; lower-case letters are
// expected to show upper-cased in the title.
TEST_F(ToolCommandsTest, TwoPointDistances) {
  struct Case {
    const char* name;
    const char* columns;
    int unit;
    const char* distanceTitle;
    const char* distance;
  };
  const Case cases[] = {
      {"metres as printed", "BC-DE", 1, "距離m(BC-DE)GeographicLib", "403826.686"},
      {"kilometres", "BC-DE", 0, "距離km(BC-DE)GeographicLib", "403.826686"},
      {"lower case letters", "bc-de", 1, "距離m(BC-DE)GeographicLib", "403826.686"},
  };
  for (const Case& c : cases) {
    // Three pairs: Tokyo to Osaka, an unreadable first latitude, and two identical points.
    Table t({{"1", "35.681236", "139.767125", "34.702485", "135.495951"},
             {"2", "abc", "139", "35", "139"},
             {"3", "35", "139", "35", "139"}});
    CommandOptions options;
    options.set(kPairColumnsOption, c.columns);
    options.setInteger(kDistanceUnitOption, c.unit);
    const CommandOutcome o = t.run("ActionDistanceGeographicLib", options);
    ASSERT_TRUE(o.result.ran) << c.name;
    const int n = o.result.firstResultCol;
    EXPECT_EQ(t.cell(n, 1), "方位角(BC→DE)") << c.name;
    EXPECT_EQ(t.cell(n + 1, 1), "方位角(BC←DE)") << c.name;
    EXPECT_EQ(t.cell(n + 2, 1), c.distanceTitle) << c.name;
    // The forward and backward azimuths sit in the first two result columns and the distance in
    // the third.
    EXPECT_EQ(t.cell(n, 2), "-104.35861406") << c.name;
    EXPECT_EQ(t.cell(n + 1, 2), "-106.82101595") << c.name;
    EXPECT_EQ(t.cell(n + 2, 2), c.distance) << c.name;
    EXPECT_EQ(t.cell(n + 2, 3), "") << c.name;  // invalid pair in the middle
    // Identical points give a zero distance, written as "0.000" in metres but plain "0" in
    // kilometres.
    EXPECT_EQ(t.cell(n + 2, 4), c.unit == 1 ? "0.000" : "0") << c.name;
    EXPECT_EQ(t.ctx.progressStarts, 0) << c.name << ": no progress bar";
  }
  Table t({{"1", "35", "139", "35", "139"}});
  CommandOptions outside;
  // A pair text with a character that is not a column letter refuses the command before anything
  // is written, so no undo step is left.
  outside.set(kPairColumnsOption, "B#-DE");
  EXPECT_FALSE(t.run("ActionDistanceGeographicLib", outside).result.ran);
  EXPECT_FALSE(t.history.canUndo());
}

TEST_F(ToolCommandsTest, BaseAndNextDistances) {
  const std::vector<std::vector<std::string>> rows = {{"東京", "35.681236", "139.767125"},
                                                      {"大阪", "34.702485", "135.495951"},
                                                      {"名古屋", "35.170915", "136.881537"}};
  // The expected distances come from tools::GeodesicInverse on the same coordinates, so the cells
  // are compared with the library's own texts.
  const auto d = [](int a, int b) {
    const double p[3][2] = {{35.681236, 139.767125}, {34.702485, 135.495951}, {35.170915, 136.881537}};
    return tools::GeodesicInverse(p[a][0], p[a][1], p[b][0], p[b][1]).distance;
  };
  {
    Table t(rows);
    const CommandOutcome o = t.run("ActionDistanceFromBasePointGeographiclib");
    const int c = o.result.firstResultCol;
    EXPECT_EQ(t.cell(c, 1), "基点からの距離m(GeographicLib)");
    // The base row itself gets no distance.
    EXPECT_EQ(t.cell(c, 2), "");
    EXPECT_EQ(t.cell(c, 3), d(0, 1));
    EXPECT_EQ(t.cell(c, 4), d(0, 2));
  }
  {
    Table t(rows);
    const CommandOutcome o = t.run("ActionMovingDistanceGeographiclib");
    const int c = o.result.firstResultCol;
    EXPECT_EQ(t.cell(c, 1), "次点への距離m(GeographicLib)");
    // Each row holds the distance to the next row, and the last one wraps back to the first.
    EXPECT_EQ(t.cell(c, 2), d(0, 1));
    EXPECT_EQ(t.cell(c, 3), d(1, 2));
    EXPECT_EQ(t.cell(c, 4), d(2, 0));  // the last row back to the first
  }
  {
    Table t({rows[0]});
    const CommandOutcome o = t.run("ActionMovingDistanceGeographiclib");
    EXPECT_EQ(t.cell(o.result.firstResultCol, 2), "0.000");  // a single row: to itself
  }
  // A middle row with an unreadable latitude stops both commands before any column is added: no
  // result columns, grid unchanged, the message shown as defined, and the row named in the
  // summary.
  for (const char* action :
       {"ActionDistanceFromBasePointGeographiclib", "ActionMovingDistanceGeographiclib"}) {
    Table t({rows[0], {"不明", "abc", "139"}, rows[1]});
    const std::string before = t.snapshot();
    const CommandOutcome o = t.run(action);
    EXPECT_EQ(o.result.resultColCount, 0) << action;
    EXPECT_EQ(t.snapshot(), before) << action;
    // The message as it stands; the row goes to the summary line.
    EXPECT_EQ(t.ctx.messages.back().text, kBadLatLonMessage) << action;
    EXPECT_NE(o.summary.find("row 3: 緯度経度が不適当"), std::string::npos) << o.summary;
    EXPECT_TRUE(o.allRowsFailed) << action;
  }
}

// The blank rows 3 and 6 are skipped as vertices; the perimeter and area go into the last grid
// row, row 6, although it is blank.
TEST_F(ToolCommandsTest, PlanimeterSkipsBlankRowsAndWritesIntoTheLastRow) {
  Table t({{"1", "35.681236", "139.767125"},
           {"", "", ""},
           {"2", "34.702485", "135.495951"},
           {"3", "36", "137"},
           {"", "", ""}});
  const CommandOutcome o = t.run("ActionPlanimeterGeographiclib");
  ASSERT_TRUE(o.result.ran);
  const int c = o.result.firstResultCol;
  EXPECT_EQ(t.cell(c, 1), "周長m(GeographicLib)");
  EXPECT_EQ(t.cell(c + 1, 1), "面積㎡(GeographicLib)");
  EXPECT_EQ(t.cell(c, 6), "854824.802395");
  EXPECT_EQ(t.ctx.progressStarts, 0) << "the planimeter shows no progress bar";
  // The area is expected as this negative text, exactly as the command prints it.
  EXPECT_EQ(t.cell(c + 1, 6), "-20096509974.8");
  // The vertex rows 2 to 5 get no perimeter text.
  for (int row = 2; row < 6; ++row) EXPECT_EQ(t.cell(c, row), "") << row;

  // A second row with an empty longitude refuses the whole calculation; the message quotes the
  // latitude, then the empty longitude after the comma.
  Table bad({{"1", "35.681236", "139.767125"}, {"2", "34.7", ""}});
  const std::string before = bad.snapshot();
  EXPECT_FALSE(bad.run("ActionPlanimeterGeographiclib").result.ran);
  EXPECT_EQ(bad.snapshot(), before);
  EXPECT_EQ(bad.ctx.messages.back().text, "不適切な緯度経度 34.7, ");
}

}  // namespace
}  // namespace velmora::commands
