// The datum, geocentric, geoid and geodesic commands on small tables: what
// each writes, and how each fails.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "commands/datum_commands.h"
#include "commands/geodesic_commands.h"
#include "commands/geoid_commands.h"
#include "commands/run_command.h"
#include "common/number_format.h"
#include "coords/geocentric.h"
#include "grid/column_letters.h"
#include "grid/edit_history.h"
#include "support/command_services_fixture.h"
#include "support/command_table.h"
#include "support/scratch_files.h"
#include "support/scripted_context.h"
#include "support/service_double.h"
#include "tools/geoid_model.h"

namespace velmora::commands {
namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedContext;

testsupport::CommandServicesFixture& Services() {
  static testsupport::CommandServicesFixture services;
  return services;
}

// A titled table "名称, 緯度, 経度" with the pairs designated.
struct Table : testsupport::CommandTable {
  explicit Table(const std::vector<std::vector<std::string>>& rows) : CommandTable(Services().services()) {
    std::vector<std::vector<std::string>> all = {{"名称", "緯度", "経度"}};
    all.insert(all.end(), rows.begin(), rows.end());
    fill(all, true, 4);
    doc.setLatLon(2, 3);
  }
  long double number(int col, int row) const { return ParseDecimal(cell(col, row)).value_or(NAN); }
};

// The geocentric command's options: X, Y, Z with `digits` decimals.
CommandOptions XyzDigits(int digits) {
  CommandOptions options;
  options.setInteger(kXyzDigitsOption, digits);
  return options;
}

class DatumCommandsTest : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_TRUE(Services().started()); }
};

TEST_F(DatumCommandsTest, GridAndThreeParameterConversionsInBothDirections) {
  REQUIRE_PARAMETER_GRID();
  // Published GSI TKY2JGD result (村松) and a point at sea.
  Table t({{"村松", "36.460890277778", "140.585030833333"}, {"海", "34.0", "139.0"}, {"不明", "abc", "def"}});
  struct Case {
    const char* action;
    const char* latTitle;
    long double lat, lon, tolerance;  // expected for row 2
    bool seaConverted;
  };
  const Case cases[] = {
      {"ActionJtoWGsiGoPara", "緯度(J⇒W 地理院Para)", 36.464051352778L, 140.581694666667L, 0.00001L / 3600,
       false},
      {"ActionDatumConvertBowringJtoW", "緯度(J⇒W Bowring)", 36.464051352778L, 140.581694666667L, 2e-5L,
       true},
  };
  int gridCol = 0;
  for (const Case& c : cases) {
    const CommandOutcome o = t.run(c.action);
    ASSERT_TRUE(o.result.ran) << c.action;
    const int col = o.result.firstResultCol;
    if (gridCol == 0) gridCol = col;
    EXPECT_EQ(t.cell(col, 1), c.latTitle);
    EXPECT_NEAR(t.number(col, 2), c.lat, c.tolerance) << c.action;
    EXPECT_NEAR(t.number(col + 1, 2), c.lon, c.tolerance) << c.action;
    EXPECT_EQ(t.cell(col, 2).size() - t.cell(col, 2).find('.') - 1, 15u) << "%.15f: " << t.cell(col, 2);
    EXPECT_EQ(t.cell(col, 3).empty(), !c.seaConverted) << c.action;
    EXPECT_EQ(t.cell(col, 4), "") << c.action;
    EXPECT_EQ(o.result.rowsPassed, c.seaConverted ? 2 : 1) << c.action;
  }
  // And back: W⇒J of the J⇒W grid result returns to the Tokyo coordinates.
  t.doc.setLatLon(gridCol, gridCol + 1);
  const CommandOutcome back = t.run("ActionWtoJGsiGoPara");
  EXPECT_NEAR(t.number(back.result.firstResultCol, 2), 36.460890277778L, 0.0001L / 3600);
  EXPECT_NEAR(t.number(back.result.firstResultCol + 1, 2), 140.585030833333L, 0.0001L / 3600);
  const bool logged = std::any_of(t.ctx.traces.begin(), t.ctx.traces.end(), [](const std::string& line) {
    return line.starts_with("緯度:36.4640513522");
  });
  EXPECT_TRUE(logged);
}

TEST_F(DatumCommandsTest, WithoutTheParameterGridTheUserIsToldAndNothingChanges) {
  Table t({{"村松", "36.460890277778", "140.585030833333"}});
  store::Tky2JgdGridCache* grid = t.env.services.parameterGrid;
  for (store::Tky2JgdGridCache* source : {static_cast<store::Tky2JgdGridCache*>(nullptr), grid}) {
    t.env.services.parameterGrid = source;
    if (source != nullptr) Services().db().connection().execute("SAVEPOINT empty; DELETE FROM TKY2JGDPara");
    if (source != nullptr) source->forget();
    const std::string before = grid::GridToSnapshot(t.doc.grid());
    EXPECT_FALSE(t.run("ActionJtoWGsiGoPara").result.ran);
    EXPECT_EQ(grid::GridToSnapshot(t.doc.grid()), before);
    ASSERT_FALSE(t.ctx.messages.empty());
    EXPECT_EQ(t.ctx.messages.back().text, kNoParameterGridMessage);
    if (source != nullptr) Services().db().connection().execute("ROLLBACK TO empty; RELEASE empty");
    if (source != nullptr) source->forget();
  }
}

TEST_F(DatumCommandsTest, GsiServiceIsPacedAndHistoryRowsNeitherSendNorWait) {
  VELMORA_REQUIRE_FIXTURES();
  auto& double_ = Services().serviceDouble();
  const std::string path = "/sokuchi/surveycalc/tky2jgd/tky2jgd.pl";
  // Five new points: the fourth and fifth request wait for the ten-second window.
  Table t({{"1", "35.1", "139.1"},
           {"2", "35.2", "139.2"},
           {"3", "35.3", "139.3"},
           {"4", "35.4", "139.4"},
           {"5", "35.5", "139.5"}});
  const int sentBefore = double_.requestCount(path);
  Services().slept = std::chrono::milliseconds(0);
  const CommandOutcome first = t.run("ActionWtoJGsiGoTKY2JGD");
  ASSERT_TRUE(first.result.ran);
  EXPECT_EQ(t.ctx.messages.front().text, kTky2JgdWarning);
  EXPECT_EQ(t.ctx.messages.front().buttons, grid::MessageButtons::AbortIgnore);
  EXPECT_EQ(double_.requestCount(path) - sentBefore, 5);
  EXPECT_EQ(first.result.rowsPassed, 5);
  EXPECT_EQ(t.cell(first.result.firstResultCol, 2), "35.667153");
  EXPECT_GE(Services().slept, std::chrono::milliseconds(10000));  // the 4th waited for the window

  // The same points again: all from the history, nothing sent, no wait.
  Services().now += std::chrono::seconds(1);
  Services().slept = std::chrono::milliseconds(0);
  const CommandOutcome again = t.run("ActionWtoJGsiGoTKY2JGD");
  EXPECT_EQ(again.result.rowsPassed, 5);
  EXPECT_EQ(double_.requestCount(path) - sentBefore, 5);
  EXPECT_EQ(Services().slept, std::chrono::milliseconds(0));

  // Abort in the warning: nothing changes.
  const std::string before = grid::GridToSnapshot(t.doc.grid());
  t.ctx.answers.push_back(grid::MessageAnswer::Abort);
  EXPECT_FALSE(t.run("ActionJtoWGsiGoTKY2JGD").result.ran);
  EXPECT_EQ(grid::GridToSnapshot(t.doc.grid()), before);
}

TEST_F(DatumCommandsTest, StopWhileARequestWaitsForItsTurnSendsNothing) {
  auto& double_ = Services().serviceDouble();
  const std::string path = "/sokuchi/surveycalc/tky2jgd/tky2jgd.pl";
  Table t({{"1", "36.1", "140.1"}, {"2", "36.2", "140.2"}});
  const int sentBefore = double_.requestCount(path);
  // The first poll of the run is the first request's turn: "中断" there.
  t.ctx.pressStopAtPoll = {1};
  const CommandOutcome o = t.run("ActionJtoWGsiGoTKY2JGD");
  EXPECT_TRUE(o.result.discontinued);
  EXPECT_EQ(o.result.rowsPassed, 0);
  EXPECT_EQ(double_.requestCount(path) - sentBefore, 0);
}

TEST_F(DatumCommandsTest, YahooAnswersAndErrorsAsStored) {
  VELMORA_REQUIRE_FIXTURES();
  Table t({{"東京", "35.681236", "139.767125"}, {"不明", "abc", "def"}});
  const CommandOutcome o = t.run("ActionWtoJYahoo");
  ASSERT_TRUE(o.result.ran);
  EXPECT_EQ(t.ctx.progressSteps, 1) << "a row without a valid pair does not step the bar";
  EXPECT_EQ(t.cell(o.result.firstResultCol, 1), "緯度(W⇒J Yahoo)");
  EXPECT_FALSE(t.cell(o.result.firstResultCol, 2).empty());
  EXPECT_FALSE(t.cell(o.result.firstResultCol + 1, 2).empty());
}

TEST_F(DatumCommandsTest, GeocentricXyzUsesTheGeoidHeightAndGoesBack) {
  REQUIRE_GEOID_MODEL();
  Table t({{"東京", "35.681236", "139.767125"}, {"不明", "abc", "def"}});
  const CommandOutcome o = t.run("ActionGetChisin_xyz", XyzDigits(3));
  ASSERT_TRUE(o.result.ran);
  const int x = o.result.firstResultCol;
  // The geoid column stands before X, Y, Z (the elevation service has no
  // value for this point, so its height counts as 0 m and the user is told).
  EXPECT_EQ(t.cell(x - 1, 1), kGeoidTitle);
  const long double geoid = t.number(x - 1, 2);
  std::string error;
  const auto model = tools::GeoidModel::Load(testsupport::KantoGeoidModel(), error);
  ASSERT_TRUE(model) << error;
  EXPECT_NEAR(geoid, *model->height(35.681236, 139.767125), 0.0001);
  const Xyz expected = GeodeticToXyz({35.681236L, 139.767125L}, geoid, kGrs80);
  EXPECT_EQ(t.cell(x, 2), FormatFixed(expected.x, 3));
  EXPECT_EQ(t.cell(x + 1, 2), FormatFixed(expected.y, 3));
  EXPECT_EQ(t.cell(x + 2, 2), FormatFixed(expected.z, 3));
  EXPECT_EQ(t.cell(x, 3), "");
  EXPECT_EQ(t.ctx.messages.back().text, kUnknownHeightsMessage);
  EXPECT_EQ(t.settings.xyzDigits, 3);

  // Back from the three columns.
  const CommandOutcome back = t.run("ActionXYZToLatLonH", ToCommandOptions(XyzColumns{x, x + 1, x + 2}));
  const int lat = back.result.firstResultCol;
  EXPECT_EQ(t.cell(lat, 1), "XYZ→緯度");
  EXPECT_NEAR(t.number(lat, 2), 35.681236L, 1e-8);
  EXPECT_NEAR(t.number(lat + 1, 2), 139.767125L, 1e-8);
  EXPECT_NEAR(t.number(lat + 2, 2), geoid, 0.001);
  EXPECT_EQ(t.cell(lat, 3), "");

  // One Undo takes back all of it.
  ASSERT_TRUE(t.history.undo(t.ctx));
  ASSERT_TRUE(t.history.undo(t.ctx));
  EXPECT_EQ(t.doc.grid().colCount(), 5);
  EXPECT_FALSE(t.history.canUndo());
}

// A height step that failed never passes for 0 m: a step that did not run
// ends the command before X, Y, Z (naming the step); rows a step failed on
// are errors naming it. A point the services have no value for still counts
// as 0 m, and a known elevation is used.
TEST_F(DatumCommandsTest, GeocentricXyzNeverTakesAFailedHeightStepForZeroMetres) {
  REQUIRE_GEOID_MODEL();
  VELMORA_REQUIRE_FIXTURES();
  testsupport::ServiceDouble& services = Services().serviceDouble();
  const testsupport::ScratchFiles files("velmora_xyz_steps");
  const fs::path noHeights = files.script("no-heights", "printf '   2  A x y INF\\r\\n' > \"$2\"\n");
  constexpr const char* kElevationPath = "/general/dem/scripts/getelevation.php";
  struct Case {
    const char* name;
    std::function<void(Table&)> prepare;
    const char* stepMessage;  ///< the command ends before X, Y, Z with this message
    const char* rowError;     ///< or its row is an error with this reason
  };
  const Case cases[] = {
      {"no history for the elevation service", [](Table& t) { t.env.services.lookup = nullptr; },
       "標高を求められなかったため、地心直交座標XYZを計算しませんでした", nullptr},
      {"no geoid model", [](Table& t) { t.env.services.geoidModel = "/nonexistent/gsigeo2011_ver2_1.asc"; },
       "ジオイド高を求められなかったため、地心直交座標XYZを計算しませんでした", nullptr},
      {"the elevation service fails",
       [&services, kElevationPath](Table&) {
         services.failPath(kElevationPath, testsupport::Failure::Http500);
       },
       nullptr, "row 2: 標高が得られません (標高の処理で失敗: row 2: "},
      {"the geoid program answers no height",
       [&noHeights](Table& t) { t.env.services.geoidProgram = noHeights; }, nullptr,
       "row 2: ジオイド高が得られません (ジオイド高の処理で失敗: row 2: ジオイド高ではない答え: INF)"},
  };
  for (const Case& c : cases) {
    Table t({{"東京", "35.681236", "139.767125"}});
    c.prepare(t);
    const CommandOutcome o = t.run("ActionGetChisin_xyz");
    services.failPath(kElevationPath, testsupport::Failure::None);
    for (const ScriptedContext::Message& m : t.ctx.messages)
      EXPECT_NE(m.text, kUnknownHeightsMessage) << c.name;
    if (c.stepMessage != nullptr) {
      EXPECT_FALSE(o.result.ran) << c.name;
      ASSERT_FALSE(t.ctx.messages.empty()) << c.name;
      EXPECT_EQ(t.ctx.messages.back().text, c.stepMessage) << c.name;
      for (int col = 1; col < t.cols(); ++col)
        EXPECT_NE(t.cell(col, 1), "楕円体GRS80地心直交座標 x") << c.name;
      continue;
    }
    ASSERT_TRUE(o.result.ran) << c.name;
    EXPECT_EQ(t.cell(o.result.firstResultCol, 2), "") << c.name;
    EXPECT_EQ(o.result.rowsPassed, 0) << c.name;
    EXPECT_EQ(o.result.rowsWithError, 1) << c.name;
    EXPECT_TRUE(o.allRowsFailed) << c.name;
    EXPECT_EQ(o.result.firstError.rfind(c.rowError, 0), 0u) << c.name << ": " << o.result.firstError;
  }

  // The service's elevation of a known point, plus its geoid height.
  Table t({{"向原", "35.38121266833199", "139.11849975585938"}});
  const CommandOutcome o = t.run("ActionGetChisin_xyz", XyzDigits(3));
  ASSERT_TRUE(o.result.ran);
  const int x = o.result.firstResultCol;
  EXPECT_EQ(t.cell(x - 2, 2), "550");
  const Xyz expected =
      GeodeticToXyz({35.38121266833199L, 139.11849975585938L}, 550 + t.number(x - 1, 2), kGrs80);
  EXPECT_EQ(t.cell(x, 2), FormatFixed(expected.x, 3));
  EXPECT_EQ(t.cell(x + 2, 2), FormatFixed(expected.z, 3));
  EXPECT_EQ(o.result.rowsPassed, 1);
}

TEST_F(DatumCommandsTest, XyzToLatLonHeightFormats) {
  Table t({{"1", "-3959690.4857", "3350094.2679"}});
  t.doc.grid().setCell(4, 2, "3699543.3691");
  const CommandOutcome o = t.run("ActionXYZToLatLonH", ToCommandOptions(XyzColumns{2, 3, 4}));
  const int c = o.result.firstResultCol;
  EXPECT_EQ(t.cell(c + 2, 1), "楕円体高");
  EXPECT_NEAR(t.number(c, 2), 35.681236L, 1e-9);
  EXPECT_LE(t.cell(c, 2).size(), 17u);  // at most 15 significant digits
  EXPECT_NEAR(t.number(c + 2, 2), 40.0L, 0.0002);
  EXPECT_LE(t.cell(c + 2, 2).size() - t.cell(c + 2, 2).find('.'), 5u);  // "#####.####"
  // X alone: Y and Z are the two columns after it, as the help says (they
  // were columns A and B, the defaults of an X in column A).
  CommandOptions xOnly;
  xOnly.setColumn(kXColumnOption, 2);
  const CommandOutcome o2 = t.run("ActionXYZToLatLonH", xOnly);
  ASSERT_TRUE(o2.result.ran);
  EXPECT_EQ(t.cell(o2.result.firstResultCol, 2), t.cell(c, 2));
  EXPECT_EQ(t.cell(o2.result.firstResultCol + 2, 2), t.cell(c + 2, 2));
  CommandOptions bad;
  bad.setColumn(kXColumnOption, grid::kLastLetteredColumn);  // "ﾝﾝ", past the table
  EXPECT_FALSE(t.run("ActionXYZToLatLonH", bad).result.ran);
}

}  // namespace
}  // namespace velmora::commands
