// velmora-cli run for the coordinate commands: each command's options reach
// it, and the written grid holds its columns, on small files written here.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "cli/cli_command.h"
#include "support/cli_run_fixture.h"

namespace velmora::cli {

namespace {

namespace fs = std::filesystem;

// Each call of expectWrites rewrites the same in.csv and out.csv in dir_, so the cases that share
// this helper run one after another on the same two files.
class CliCoordinates : public testsupport::CliRunTest {
 protected:
  // Runs `run COMMAND ARGS --title on TABLE -o OUT` and expects every text of
  // `wantInOutput` in the written grid.
  void expectWrites(const char* command, const std::string& table, std::vector<std::string> args,
                    const std::vector<std::string>& wantInOutput) {
    // Failures inside the helper are labelled with the command, since every case reaches the same
    // assertions below.
    SCOPED_TRACE(command);
    const std::string in = write("in.csv", table);
    const std::string out = (dir_ / "out.csv").string();
    // The options come first and the input file and -o last, so every case lists only its own
    // options; --title on has the first row read as titles.
    args.insert(args.end(), {"--title", "on", in, "-o", out});
    const Run r = run(command, args);
    // ASSERT ends only this helper call, so a failed command skips its content checks and the loop
    // goes on to the next case.
    ASSERT_EQ(r.code, kExitOk) << r.err;
    const std::string written = read(out);
    for (const std::string& want : wantInOutput)
      EXPECT_NE(written.find(want), std::string::npos) << want << "\n" << written;
  }
};

// One point near 35.71, 139.81 feeds most cases; a case with a different input shape brings its
// own table.
TEST_F(CliCoordinates, EveryCommandWritesItsColumnsWithTheGivenOptions) {
  struct Case {
    const char* name;
    std::string table;
    std::vector<std::string> args;
    std::vector<std::string> wantInOutput;  // texts that must occur in the written grid
  };
  const std::string point = "名称,緯度,経度\nA,35.7100183,139.8107335\n";
  const std::vector<Case> cases = {
      {"plane-xy",
       point,
       {"--system", "9"},
       {"平面直角座標(南北)X,平面直角座標(東西)Y,真北方向角,縮尺係数",
        ",-32171.8482,-2044.9136,0.0131911434"}},
      {"plane-xy",
       "名称,緯度,経度,系\nA,35.7100183,139.8107335,9\n",
       {"--system-column", "D", "--xyz-digits", "1"},
       {",9,-32171.8,-2044.9,"}},
      {"plane-latlon",
       "X,Y\n-32171.8482,-2044.9136\n",
       {"--x", "A", "--y", "B", "--system", "9"},
       {"X→緯度,Y→経度", ",35.71001"}},
      {"mesh", point, {"--type", "9"}, {"1mﾒｯｼｭ", ",53394654280528"}},
      {"mesh-points", point, {"--layout", "2"}, {",5339-4654,", "メッシュ東経度"}},
      {"mesh-decode",
       "名称,緯度,経度,コード\nA,35.7,139.8,5339-46-54\n",
       {"--column", "D"},
       {"メッシュセンター緯度", "35.7125"}},
      {"mgrs",
       point,
       {"--style", "5"},
       {"UTM(1m精度),MGRS(1m精度),MGRS(10m精度),MGRS(100m精度),MGRS(1000m精度)",
        ",\"54 S 392420 3952437\",54SUE9242052437,54SUE92425243,54SUE924524,54SUE9252"}},
      {"mgrs-decode", "MGRS\n54SUE92425243\n", {"--column", "A"}, {"UTM→緯度,UTM→経度", ",35.70994"}},
      {"nac", point, {"--length", "4"}, {"NAC Address", ",\"VMHS NXJH\""}},
      {"nac-decode", "NAC\nVMHS4HB3 NXJH2G3F\n", {"--column", "A"}, {"NAC→緯度,NAC→経度", "35.7100183"}},
      {"polygon",
       "X,Y\n0,0\n0,1\n1,1\n1,0\n",
       {"--x", "A", "--y", "B", "--decimals", "1"},
       {"多角形面積,重心座標X,重心座標Y,辺長", "0,1,,,,1", ",,1.0,0.5,0.5,4.0"}},
      {"difference",
       "a,b,c,d\n35.5,139.5,35.25,139.75\n",
       {"--columns", "AB-CD"},
       {"\"緯度差 A-C\",\"経度差 B-D\"", ",0.250000000000000,-0.250000000000000"}},
  };
  // The expected texts are substrings of the whole written CSV, so a header row and a data cell
  // can be checked in one case.
  for (const Case& c : cases) expectWrites(c.name, c.table, c.args, c.wantInOutput);
}

// A CSV table whose inputs start at column 73 ("AA"): 名称, 緯度 and 経度 in
// A to C, blank columns up to the 72nd, then `titles` with one line of
// `cells` per data row.
std::string WideTable(const std::vector<std::string>& titles,
                      const std::vector<std::vector<std::string>>& rows, const std::string& lat,
                      const std::string& lon) {
  // a, b and c hold two commas between them, and 70 more follow, making 72 commas, so the first
  // from73 cell is the 73rd field.
  const auto line = [](const std::string& a, const std::string& b, const std::string& c,
                       const std::vector<std::string>& from73) {
    std::string text = a + "," + b + "," + c + std::string(72 - 2, ',');  // up to the start of column 73
    // Every cell is followed by a comma, and the last one is then turned into the line feed; with
    // empty from73 the last padding comma becomes it instead, leaving only 72 fields.
    for (const std::string& cell : from73) text += cell + ",";
    text.back() = '\n';
    return text;
  };
  std::string table = line("名称", "緯度", "経度", titles);
  // Every data row carries the same name P and the given latitude and longitude in A to C, so
  // commands that read the point columns still find a point.
  for (const std::vector<std::string>& cells : rows) table += line("P", lat, lon, cells);
  return table;
}

// The same commands as in the test above, with their inputs moved past the 72nd column and named
// by two letters, lower case included ("ab").
TEST_F(CliCoordinates, SingleColumnOptionsNameColumnsPastTheSeventySecondByTwoLetters) {
  struct Case {
    const char* name;
    std::vector<std::string> titles;
    std::vector<std::vector<std::string>> rows;
    std::vector<std::string> args;
    std::vector<std::string> wantInOutput;
  };
  const std::vector<Case> cases = {
      {"mesh-decode",
       {"コード"},
       {{"5339-46-54"}},
       {"--column", "AA"},
       {"メッシュセンター緯度", ",5339-46-54,35.7125"}},
      {"mesh-decode", {"x", "コード"}, {{"x", "5339-46-54"}}, {"--column", "ab"}, {",5339-46-54,35.7125"}},
      {"mgrs-decode", {"MGRS"}, {{"54SUE92425243"}}, {"--column", "AA"}, {"UTM→緯度,UTM→経度", ",35.70994"}},
      {"nac-decode",
       {"NAC"},
       {{"VMHS4HB3 NXJH2G3F"}},
       {"--column", "AA"},
       {"NAC→緯度,NAC→経度", "35.7100183"}},
      {"plane-latlon",
       {"X", "Y"},
       {{"-32171.8482", "-2044.9136"}},
       {"--x", "AA", "--y", "AB", "--system", "9"},
       {"X→緯度,Y→経度", "-2044.9136,35.71001"}},
      {"plane-xy", {"系"}, {{"9"}}, {"--system-column", "AA", "--xyz-digits", "1"}, {",9,-32171.8,-2044.9,"}},
      {"polygon",
       {"X", "Y"},
       {{"0", "0"}, {"0", "1"}, {"1", "1"}, {"1", "0"}},
       {"--x", "AA", "--y", "AB", "--decimals", "1"},
       {"多角形面積,重心座標X,重心座標Y,辺長", ",0,1,,,,1", ",,1.0,0.5,0.5,4.0"}},
      {"xyz-decode",
       {"X", "Y", "Z"},
       {{"-3960790.8802", "3345856.1249", "3702113.5634"}},
       {"--x", "AA", "--y", "AB", "--z", "AC"},
       {"XYZ→緯度,XYZ→経度,楕円体高", ",35.71001"}},
  };
  // Every case gets the same point in A to C, so plane-xy, which reads only its zone from column
  // 73, still has a latitude and longitude to convert.
  for (const Case& c : cases)
    expectWrites(c.name, WideTable(c.titles, c.rows, "35.7100183", "139.8107335"), c.args, c.wantInOutput);
}

// Names made of a letter and a digit, of three letters, of punctuation or of a full-width letter
// are refused with exit 2 and the usage message.
TEST_F(CliCoordinates, AColumnOptionThatNamesNoColumnIsRefusedBeforeTheTableIsRead) {
  const std::string in = write("in.csv", "緯度,経度,コード\n35.7,139.8,5339-46-54\n");
  for (const char* bad : {"A1", "AAA", "-", "ａ"}) {
    const Run r = run("mesh-decode", {"--column", bad, in});
    EXPECT_EQ(r.code, kExitUsage) << bad;
    EXPECT_NE(r.err.find("--column: 列名を指定してください"), std::string::npos) << r.err;
  }
  // A name past the table's last column is the command's own warning.
  const Run beyond = run("mesh-decode", {"--column", "AA", in});
  EXPECT_EQ(beyond.code, kExitFailure);
  EXPECT_NE(beyond.err.find("地域メッシュコード の列の指定が不適当です: AA"), std::string::npos)
      << beyond.err;
}

// Each value lies outside what its option accepts; any exit but 0 passes, so the test does not
// tell a usage refusal from a failed run.
TEST_F(CliCoordinates, OutOfRangeOptionsAreRefused) {
  const std::string in = write("in.csv", "名称,緯度,経度\nA,35.7100183,139.8107335\n");
  for (const auto& [name, args] :
       std::vector<std::pair<std::string, std::vector<std::string>>>{{"plane-xy", {"--system", "20"}},
                                                                     {"mesh", {"--type", "0"}},
                                                                     {"mgrs", {"--style", "6"}},
                                                                     {"nac", {"--length", "2"}},
                                                                     {"polygon", {"--decimals", "21"}}}) {
    std::vector<std::string> a = args;
    // The run commands take the table after their options, so the input path is appended last.
    a.push_back(in);
    EXPECT_NE(run(name, a).code, kExitOk) << name;
  }
}

}  // namespace
}  // namespace velmora::cli
