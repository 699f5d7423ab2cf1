/*
 * Checks the geoid tools against one another. GeoidModel reads a text grid and interpolates
 * heights. GeoidInputRecord and ReadGeoidInputRecord write and read the fixed-width point records,
 * and GeoidOutputLine formats one result. The unit tests feed small models built in memory. The
 * GeoidProgramTest cases write records into a fresh temporary folder, run the geoid program
 * through RunProgram, and compare the fifth field of each output line with the model's height
 * printed to four decimals. Tests whose shared reference files are absent skip rather than fail.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>

#include "tools/geoid_model.h"
#include "tools/program_runner.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;

const fs::path kShared(VELMORA_SHARED_DIR);
const fs::path kKanto = kShared / "data/geoid/gsigeo2011_ver2_1_reconstructed_kanto_34.5-37N_138.5-141E.asc";

// A 3 × 3 model with spacing 1/60 × 1/40 from 35°N 139°E; the north-east
// node has no value.
std::optional<GeoidModel> SmallModel() {
  // The header gives the south-west latitude and longitude, the two spacings, 3 columns and 3
  // rows. Value lines run from the southern row northward, so 10 sits at 35°N 139°E and 999 stands
  // at the north-east node.
  std::istringstream in(
      " 35.00000 139.00000 0.016667 0.025000    3    3 1 ver2.1\r\n"
      "  10.0000  11.0000  12.0000\r\n"
      "  20.0000  21.0000  22.0000\r\n"
      "  30.0000  31.0000 999.0000\r\n");
  std::string error;
  auto model = GeoidModel::Read(in, "small", error);
  EXPECT_TRUE(model) << error;
  return model;
}

TEST(GeoidModel, BilinearHeightsAndTheNoValueRules) {
  const auto model = SmallModel();
  ASSERT_TRUE(model);
  struct Case {
    const char* name;
    double lat, lon;
    std::optional<double> height;
  };
  // Expected heights are bilinear. The cell centre averages 10, 11, 20 and 21 to 15.5. The quarter
  // point first goes 0.75 of the way east (10.75 on the south edge, 20.75 on the north), then 0.25
  // north, giving 13.25. A point inside the 999 node's cell, or on that node, gives no height,
  // while a point on the grid line beside it uses only 30 and 31. The 1e-9 tolerance needs the
  // spacing 0.016667 to act as exactly 1/60; read literally, it would move the cell-centre height
  // by about 2e-5.
  const Case cases[] = {
      {"south-west node", 35, 139, 10},
      {"cell centre", 35 + 0.5 / 60, 139 + 0.5 / 40, 15.5},
      {"quarter", 35 + 0.25 / 60, 139 + 0.75 / 40, 13.25},
      {"east edge of the grid", 35 + 0.5 / 60, 139 + 2 / 40.0, 17},
      {"on a grid line next to the no-value node", 35 + 2 / 60.0, 139 + 0.5 / 40, 30.5},
      {"inside the cell of the no-value node", 35 + 1.5 / 60, 139 + 1.5 / 40, std::nullopt},
      {"the no-value node itself", 35 + 2 / 60.0, 139 + 2 / 40.0, std::nullopt},
      {"south of the grid", 34.99, 139, std::nullopt},
      {"east of the grid", 35, 139.06, std::nullopt},
  };
  for (const Case& c : cases) {
    const std::optional<double> h = model->height(c.lat, c.lon);
    // ASSERT rather than EXPECT, since the value is dereferenced below only when both sides agree.
    ASSERT_EQ(h.has_value(), c.height.has_value()) << c.name;
    if (h) {
      EXPECT_NEAR(*h, *c.height, 1e-9) << c.name;
    }
  }
}

// A node that is not a finite number is no "no value" node: the heights that
// use it are not finite, and the program writes them so (never 999.0000).
TEST(GeoidModel, ANodeThatIsNoNumberGivesNoFiniteHeightNotNoValue) {
  // Each spelling must be parsed as a number and kept. Read succeeds, the node beside it still
  // gives a height, and only the height at the odd node comes out non-finite.
  for (const char* value : {"nan", "-nan", "inf", "-inf"}) {
    std::istringstream in(std::string(" 35 139 0.016667 0.025 2 2 1 v\r\n 10.0 ") + value +
                          "\r\n 20.0 21.0\r\n");
    std::string error;
    const auto model = GeoidModel::Read(in, "odd", error);
    ASSERT_TRUE(model) << value << ": " << error;
    // 139.025 is the second column of the southern row, where the odd value stands.
    const std::optional<double> h = model->height(35, 139.025);
    ASSERT_TRUE(h.has_value()) << value;
    EXPECT_FALSE(std::isfinite(*h)) << value;
    EXPECT_TRUE(model->height(35, 139).has_value()) << value << ": a node beside it is still read";
    // The output line must carry the non-finite value, not the 999.0000 written for points without
    // a value.
    const std::string line = GeoidOutputLine(2, GeoidRecordPoint{2, 35, 139.025}, h);
    EXPECT_EQ(line.find("999.0000"), std::string::npos) << value << ": " << line;
  }
}

TEST(GeoidModel, BrokenFilesNameTheProblem) {
  struct Case {
    const char* name;
    const char* text;
    const char* message;
  };
  const Case cases[] = {
      {"empty", "", "small: empty file"},
      {"bad header", "abc\r\n", "small:1: not a geoid model header"},
      {"too few values", " 35 139 0.016667 0.025 2 2 1 v\r\n 1 2 3\r\n", "3 values, the header announces 4"},
      {"too many values", " 35 139 0.016667 0.025 2 2 1 v\r\n 1 2 3 4 5\r\n", "small:2: more values"},
      {"garbage", " 35 139 0.016667 0.025 2 2 1 v\r\n 1 2 x 4\r\n", "small:2: not a number"},
      // refused before the values are allocated
      {"more values than the file holds", " 35 139 0.016667 0.025 1000 1000 1 v\r\n 1 2 3 4\r\n",
       "small:1: the header announces 1000000 values, the file is too short"},
      {"more values than a model may hold", " 35 139 0.016667 0.025 100000 100000 1 v\r\n 1 2 3 4\r\n",
       "small:1: the header announces 10000000000 values, more than"},
  };
  for (const Case& c : cases) {
    std::istringstream in(c.text);
    std::string error;
    EXPECT_FALSE(GeoidModel::Read(in, "small", error)) << c.name;
    EXPECT_NE(error.find(c.message), std::string::npos) << c.name << ": " << error;
  }
}

TEST(GeoidRecords, FixedWidthInputRecords) {
  struct Case {
    const char* name;
    int number;
    bool valid;
    double lat, lon;
    const char* record;
  };
  // A record holds a four-character number, two blanks and a 16-character field (22 characters). A
  // point then adds latitude and longitude as degrees, minutes and seconds to four decimals (52
  // characters). 35.681236 becomes 354052.4496, because 0.681236 × 60 = 40.87416 minutes and
  // 0.87416 × 60 = 52.4496 seconds. Seconds that round to 60.0000 stay 60 rather than carrying
  // into the minutes, and number 10003 is written as 3.
  const Case cases[] = {
      {"Tokyo station, row 2", 2, true, 35.681236, 139.767125,
       "   2  AAAAAAAAAAAAAAAA    354052.4496   1394601.6500"},
      {"seconds rounding up to 60 keep their minutes", 7, true, 35 + 59.99996 / 3600, 139,
       "   7  AAAAAAAAAAAAAAAA    350060.0000   1390000.0000"},
      {"no point: name only", 12, false, 0, 0, "  12  AAAAAAAAAAAAAAAA"},
      {"row 10000 and beyond wrap to four digits", 10003, true, 35, 139,
       "   3  AAAAAAAAAAAAAAAA    350000.0000   1390000.0000"},
  };
  for (const Case& c : cases) {
    const std::string record = GeoidInputRecord(c.number, c.valid, c.lat, c.lon);
    EXPECT_EQ(record, c.record) << c.name;
    EXPECT_EQ(record.size(), c.valid ? 52u : 22u) << c.name;
  }
  // The tolerance 0.00005/3600 degrees is half the last written seconds digit. A name-only record
  // returns no point yet still sets number.
  int number = 0;
  const auto point = ReadGeoidInputRecord("   2  AAAAAAAAAAAAAAAA    354052.4496   1394601.6500", number);
  ASSERT_TRUE(point);
  EXPECT_EQ(number, 2);
  EXPECT_NEAR(point->latitude, 35.681236, 0.00005 / 3600);
  EXPECT_NEAR(point->longitude, 139.767125, 0.00005 / 3600);
  EXPECT_FALSE(ReadGeoidInputRecord("  12  AAAAAAAAAAAAAAAA", number));
  EXPECT_EQ(number, 12);
}

// The fifth field (the height) of every line the geoid program wrote.
std::vector<std::string> HeightFields(const fs::path& output) {
  std::ifstream out(output);
  std::vector<std::string> fifth;
  for (std::string line; std::getline(out, line);) {
    std::istringstream fields(line);
    std::string f[5];
    for (std::string& field : f) fields >> field;
    fifth.push_back(f[4]);
  }
  return fifth;
}

class GeoidProgramTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A random suffix keeps separate runs from sharing a folder. TearDown removes the folder with
    // everything the program wrote.
    folder_ = fs::temp_directory_path() / ("velmora_geoid_" + std::to_string(std::random_device()()));
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }
  fs::path folder_;
};

TEST_F(GeoidProgramTest, TheProgramOnTheKantoExcerptAgreesWithTheModel) {
  if (!fs::exists(kKanto)) GTEST_SKIP() << "shared reference data not found: " << kKanto;
  // Two points inside the Kanto excerpt (no published height lies in it: the
  // full model's test below runs the program against those), and two points
  // without a value.
  struct Case {
    double lat, lon;
    const char* height;
  };
  // For the two inside points the program must print the model's height. It must print 999.0000
  // both for the point south of the excerpt and for the name-only record added after the loop, so
  // four output lines are expected.
  const Case cases[] = {
      {35.681236, 139.767125, nullptr},  // checked against the full model below
      {36.0, 140.0, nullptr},
      {34.0, 139.0, "999.0000"},  // south of the excerpt
  };
  // Binary mode keeps the CRLF line ends exactly as written.
  std::ofstream in(folder_ / "Geoin.dat", std::ios::binary);
  int row = 1;
  for (const Case& c : cases) in << GeoidInputRecord(row++, true, c.lat, c.lon) << "\r\n";
  in << GeoidInputRecord(row++, false, 0, 0) << "\r\n";
  in.close();
  // The arguments are the input file, the output file and the model file, with no output
  // redirection and a 60-second limit.
  ProgramRun run{VELMORA_GEOID_PROGRAM,
                 {(folder_ / "Geoin.dat").string(), (folder_ / "Geoout.dat").string(), kKanto.string()},
                 folder_,
                 {},
                 std::chrono::seconds(60)};
  const RunResult result = RunProgram(run);
  ASSERT_TRUE(result.succeeded()) << DescribeFailure(run, result);

  std::string error;
  const auto model = GeoidModel::Load(kKanto, error);
  ASSERT_TRUE(model) << error;
  const std::vector<std::string> fifth = HeightFields(folder_ / "Geoout.dat");
  ASSERT_EQ(fifth.size(), 4u);
  char expected[32];
  // The expected text is the C++ model's height in the program's %.4f form, so the two must agree
  // to the fourth decimal.
  std::snprintf(expected, sizeof expected, "%.4f", *model->height(35.681236, 139.767125));
  EXPECT_EQ(fifth[0], expected);
  std::snprintf(expected, sizeof expected, "%.4f", *model->height(36.0, 140.0));
  EXPECT_EQ(fifth[1], expected);
  EXPECT_EQ(fifth[2], "999.0000");
  EXPECT_EQ(fifth[3], "999.0000");
}

TEST_F(GeoidProgramTest, PublishedHeightsFromTheFullModel) {
  const fs::path gz = kShared / "data/geoid/gsigeo2011_ver2_1_reconstructed.asc.gz";
  if (!fs::exists(gz)) GTEST_SKIP() << "shared reference data not found: " << gz;
  // gunzip into the test folder (an argument vector, no shell)
  ProgramRun unzip{
      "/bin/gzip", {"-dc", gz.string()}, folder_, folder_ / "model.asc", std::chrono::seconds(120)};
  ASSERT_TRUE(RunProgram(unzip).succeeded());
  std::string error;
  const auto model = GeoidModel::Load(folder_ / "model.asc", error);
  ASSERT_TRUE(model) << error;
  std::ifstream csv(kShared / "data/expected/geoid_points.csv");
  std::string line;
  // The first CSV line is a header and is discarded. Each later line gives the latitude, the
  // longitude and the published height as text.
  std::getline(csv, line);
  std::vector<std::string> published;
  std::ofstream input(folder_ / "Geoin.dat", std::ios::binary);
  while (std::getline(csv, line)) {
    std::istringstream s(line);
    std::string lat, lon, height;
    std::getline(s, lat, ',');
    std::getline(s, lon, ',');
    std::getline(s, height, ',');
    // Through the program's own input record, as the command sends it.
    const std::string record =
        GeoidInputRecord(static_cast<int>(published.size()) + 1, true, std::stod(lat), std::stod(lon));
    input << record << "\r\n";
    int number = 0;
    // The model is evaluated at the coordinates read back from the record, which are rounded to
    // 0.0001 arc-second. The program reads the same coordinates, so both sides interpolate at the
    // same point.
    const auto point = ReadGeoidInputRecord(record, number);
    ASSERT_TRUE(point) << line;
    const std::optional<double> h = model->height(point->latitude, point->longitude);
    ASSERT_TRUE(h) << line;
    char text[32];
    std::snprintf(text, sizeof text, "%.4f", *h);
    // Heights are compared as text, so the rounding of the last decimal must match as well.
    EXPECT_EQ(std::string(text), height) << line;
    published.push_back(height);
  }
  input.close();
  // At least nine rows must have been checked, so a short or missing CSV cannot pass with no
  // comparisons.
  ASSERT_GE(published.size(), 9u);

  // The program itself, on the same records, gives the published heights.
  ProgramRun run{
      VELMORA_GEOID_PROGRAM,
      {(folder_ / "Geoin.dat").string(), (folder_ / "Geoout.dat").string(), (folder_ / "model.asc").string()},
      folder_,
      {},
      std::chrono::seconds(120)};
  const RunResult result = RunProgram(run);
  ASSERT_TRUE(result.succeeded()) << DescribeFailure(run, result);
  // Order matters: the nth output line must carry the nth published height.
  EXPECT_EQ(HeightFields(folder_ / "Geoout.dat"), published);
}

}  // namespace
}  // namespace velmora::tools
