// The command line as a scripter meets it: every verb answers --help with its
// usage on standard output, an unknown or undeclared option is refused with
// its name, --labels takes titles and letters and refuses empty and repeated
// items, geojson makes its folder and tells in one line when it cannot write
// there, a column past the table's end is named, and text from outside
// reaches the terminal escaped.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/cli_run_fixture.h"

namespace velmora::cli {
namespace {

namespace fs = std::filesystem;

bool Has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

class CliCommandLine : public testsupport::CliRunTest {
 protected:
  // Three points, a title row: A 名称, B 緯度, C 経度, D 住所.
  std::string table() {
    return write("t.csv",
                 "名称,緯度,経度,住所\r\n東京,35.681236,139.767125,千代田区\r\n大阪,34.7024854,135.4959506,"
                 "北区\r\n京都,35.0116,135.7681,下京区\r\n");
  }
  std::string out(const std::string& name = "out") const { return (dir_ / name).string(); }
  Run geojson(std::vector<std::string> extra) {
    std::vector<std::string> words = {"geojson", table(), "--program-folder", VELMORA_PROGRAM_DIR};
    words.insert(words.end(), extra.begin(), extra.end());
    return cli(words);
  }
};

// Every verb, the run commands and the table operations included: --help
// prints the verb's own usage on standard output and exits 0.
TEST_F(CliCommandLine, EveryVerbAnswersHelpOnStandardOutput) {
  std::vector<std::vector<std::string>> lines;
  for (const CliCommand& c : AllCliCommands()) lines.push_back({c.spec.name, "--help"});
  for (const char* run : {"mesh", "geoid", "datum-grid", "reverse-geocode", "difference", "sort", "number",
                          "municipalities", "latlon-decimal"})
    lines.push_back({"run", run, "--help"});
  for (const std::vector<std::string>& words : lines) {
    const Run r = cli(words);
    const std::string name = words.size() == 3 ? "run " + words[1] : words[0];
    EXPECT_EQ(r.code, kExitOk) << name << ": " << r.err;
    EXPECT_TRUE(r.out.starts_with("usage: velmora-cli " + name)) << name << ": " << r.out;
    EXPECT_EQ(r.err, "") << name;
  }
}

// What the help tells about the options' values.
TEST_F(CliCommandLine, HelpTellsWhatEachOptionTakes) {
  const struct {
    std::vector<std::string> words;
    std::vector<std::string> said;
  } cases[] = {
      {{"geojson", "--help"},
       {"-o DIR", "mkdir -p", "--labels LIST", "by title", "--icon N", "0-7 (default 0)", "0 red-dot",
        "4 red-pushpin", "7 pink-pushpin", "--icon-size N", "2-60 (default 20)", "--lat C",
        "--program-folder DIR"}},
      {{"run", "geoid", "--help"}, {"--model FILE", "--program-folder DIR", "--lat C", "-o OUT"}},
      {{"run", "datum-grid", "--help"},
       {"usage: velmora-cli run datum-grid --to tokyo|jgd [--program-folder DIR]"}},
      {{"latlon", "--help"}, {"--digits N", "0-18 (default 8)", "--batch"}},
      {{"run", "sort", "--help"}, {"[--key C[:desc] …]", "--numeric"}},
      {{"--help"}, {"  geojson FILE -o DIR", "  run COMMAND", "--version"}},
  };
  for (const auto& c : cases) {
    const Run r = cli(c.words);
    EXPECT_EQ(r.code, kExitOk) << c.words[0];
    for (const std::string& part : c.said) EXPECT_TRUE(Has(r.out, part)) << part << " in\n" << r.out;
  }
  const Run version = cli({"--version"});
  EXPECT_EQ(version.code, kExitOk);
  EXPECT_TRUE(version.out.starts_with("velmora-cli ")) << version.out;
  EXPECT_EQ(std::count(version.out.begin(), version.out.end(), '\n'), 1) << version.out;
}

// An option the verb does not declare is refused (exit 2) with its name and
// the usage line; `run` commands take only the options they declare.
TEST_F(CliCommandLine, AnOptionTheVerbDoesNotDeclareIsNamedAndRefused) {
  const std::string t = table();
  const struct {
    std::vector<std::string> words;
    std::string named;
  } cases[] = {
      {{"import", t, "--frobnicate"}, "--frobnicate"},
      {{"geojson", t, "-o", out(), "--frobnicate"}, "--frobnicate"},
      {{"maplinks", t, "--row", "2", "--colour", "red"}, "--colour"},
      {{"xlsx", t, "-o", out("x.xlsx"), "--sheet", "a"}, "--sheet"},
      {{"save", t, "-o", out(), "--tab", "--utf8"}, "--utf8"},
      {{"duplicates", t, "--frobnicate"}, "--frobnicate"},
      {{"history", "--frobnicate"}, "--frobnicate"},
      {{"version-check", "--frobnicate"}, "--frobnicate"},
      {{"photos", dir_.string(), "--frobnicate"}, "--frobnicate"},
      {{"latlon", "--frobnicate", "35", "139"}, "--frobnicate"},
      {{"run", "sort", "--key", "A", "--frobnicate", t}, "--frobnicate"},
      {{"run", "number", "--reverse", t}, "--reverse"},
      // Declared by other run commands only.
      {{"run", "plane-xy", "--model", "/no/such/file", t}, "--model"},
      {{"run", "mesh", "--model", "/no/such/file", t}, "--model"},
      {{"run", "mesh", "--program-folder", dir_.string(), t}, "--program-folder"},
      {{"run", "mesh", "--service", "gsi", t}, "--service"},
      {{"run", "geoid", "--to", "jgd", t}, "--to"},
  };
  for (const auto& c : cases) {
    const Run r = cli(c.words);
    const std::string name = c.words[0] + " " + c.named;
    EXPECT_EQ(r.code, kExitUsage) << name << ": " << r.err;
    EXPECT_TRUE(Has(r.err, "不明なオプションです: " + c.named)) << name << ": " << r.err;
    EXPECT_TRUE(Has(r.err, "usage: velmora-cli ")) << name << ": " << r.err;
    EXPECT_EQ(r.out, "") << name;
  }
}

// --labels names columns by letter or by title; an empty item, a column
// named twice (by either name), a title two columns carry and a name that is
// neither are refused with what is wrong.
TEST_F(CliCommandLine, LabelsTakeLettersAndTitlesAndRefuseEmptyOrRepeatedItems) {
  const struct {
    const char* labels;
    int code;
    const char* said;  // in standard error; "" when accepted
  } cases[] = {
      {"A,D", kExitOk, ""},
      {"名称,住所", kExitOk, ""},
      {"住所,A", kExitOk, ""},
      {"D,", kExitUsage, "--labels: 空の項目があります: D,"},
      {",A", kExitUsage, "--labels: 空の項目があります: ,A"},
      {"A,,D", kExitUsage, "--labels: 空の項目があります"},
      {"A,A", kExitUsage, "--labels: 列 A が2回指定されています"},
      {"名称,A", kExitUsage, "--labels: 列 A が2回指定されています"},
      {"駅", kExitUsage, "--labels: 列または見出し 駅 はありません"},
      {"Z", kExitUsage, "--labels: 列または見出し Z はありません"},
  };
  for (const auto& c : cases) {
    fs::remove_all(out());
    const Run r = geojson({"-o", out(), "--labels", c.labels});
    EXPECT_EQ(r.code, c.code) << c.labels << ": " << r.err;
    if (c.code == kExitOk) {
      EXPECT_EQ(r.out, "points: 3\n") << c.labels;
      EXPECT_TRUE(fs::exists(fs::path(out()) / "ExifP.GeoJson")) << c.labels;
    } else {
      EXPECT_TRUE(Has(r.err, c.said)) << c.labels << ": " << r.err;
      EXPECT_FALSE(fs::exists(fs::path(out()) / "ExifP.GeoJson")) << c.labels;
    }
  }
  // The popup keys are the titles the labels name.
  geojson({"-o", out(), "--labels", "住所,A"});
  const std::string point = read((fs::path(out()) / "ExifP.GeoJson").string());
  EXPECT_TRUE(Has(point, "\"住所\"")) << point;
  EXPECT_TRUE(Has(point, "\"名称\"")) << point;

  // A title two columns carry is not taken for either.
  const std::string twice = write("twice.csv", "名称,緯度,経度,名称\r\na,35.5,139.5,b\r\n");
  const Run ambiguous =
      cli({"geojson", twice, "-o", out(), "--labels", "名称", "--program-folder", VELMORA_PROGRAM_DIR});
  EXPECT_EQ(ambiguous.code, kExitUsage);
  EXPECT_TRUE(Has(ambiguous.err, "見出し 名称 の列が複数あります (A, D)")) << ambiguous.err;
}

// -o names the folder the files go into: a missing one (and its parents) is
// made; a folder the files cannot go into is told in one line with the
// reason, with no count of points written.
TEST_F(CliCommandLine, GeoJsonMakesItsFolderOrSaysInOneLineWhyItCannotWrite) {
  const fs::path nested = fs::path(out()) / "a" / "b";
  const Run made = geojson({"-o", nested.string()});
  EXPECT_EQ(made.code, kExitOk) << made.err;
  EXPECT_EQ(made.out, "points: 3\n");
  for (const char* name : {"ExifP.GeoJson", "GpxP.GeoJson", "GpxL.GeoJson", "MapOnGpxExif.html"})
    EXPECT_TRUE(fs::exists(nested / name)) << name;

  const std::string file = write("plain", "x");
  fs::create_directories(fs::path(out("blocked")) / "ExifP.GeoJson");  // a folder where a file must go
  const struct {
    const char* name;
    std::string folder;
    const char* said;
  } cases[] = {
      {"a file, not a folder", file, "はフォルダではありません"},
      {"below a file", file + "/sub", "フォルダを作れません: "},
      {"a folder no file can be made in", "/proc/self", "に書き込めません ("},
      {"a file name taken by a folder", out("blocked"), "に書き込めませんでした (ExifP.GeoJson)"},
  };
  for (const auto& c : cases) {
    const Run r = geojson({"-o", c.folder});
    EXPECT_EQ(r.code, kExitFailure) << c.name << ": " << r.err;
    EXPECT_EQ(r.out, "") << c.name;  // no "points: 3"
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.name << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.said)) << c.name << ": " << r.err;
  }
}

// A table with titles but no data rows: what is wrong is said, and
// --lat/--lon (which would not help) are not asked for.
TEST_F(CliCommandLine, GeoJsonOnAHeaderOnlyTableSaysThereAreNoDataRows) {
  const std::string header = write("header.csv", "名称,緯度,経度\r\n");
  for (const std::vector<std::string>& extra :
       {std::vector<std::string>{}, std::vector<std::string>{"--lat", "B", "--lon", "C"}}) {
    std::vector<std::string> words = {"geojson",          header, "-o", out(), "--program-folder",
                                      VELMORA_PROGRAM_DIR};
    words.insert(words.end(), extra.begin(), extra.end());
    const Run r = cli(words);
    EXPECT_EQ(r.code, kExitFailure) << r.err;
    EXPECT_TRUE(Has(r.err, "データ行がありません")) << r.err;
    EXPECT_FALSE(Has(r.err, "--lat")) << r.err;
    EXPECT_EQ(r.out, "");
  }
}

// A program folder without the map page templates: only the template of the
// page the command line writes is named, never those of the window's
// stand-alone pages.
TEST_F(CliCommandLine, AMissingTemplateIsNamedOnlyWhenItsPageIsWritten) {
  const fs::path empty = dir_ / "program";
  fs::create_directories(empty);
  const Run r = cli({"geojson", table(), "-o", out(), "--program-folder", empty.string()});
  EXPECT_EQ(r.code, kExitFailure);
  EXPECT_TRUE(Has(r.err, "MapOnGpxExifHtml.txt")) << r.err;
  for (const char* never : {"MapOnGpxLineHtml.txt", "MapOnGpxLineExifHtml.txt", "MapOnGpxHtml.txt"})
    EXPECT_FALSE(Has(r.err, never)) << never << " in " << r.err;
}

// A column named on the line past the table's last column is named in the
// refusal, for the designations and for the commands' own column options.
TEST_F(CliCommandLine, AColumnPastTheTablesEndIsNamed) {
  const std::string t = table();  // columns A to D
  const struct {
    std::vector<std::string> words;
    const char* said;
  } cases[] = {
      {{"run", "difference", "--columns", "AB-CZ", t}, "--columns: 列 Z はありません (表は A から D まで)"},
      {{"run", "difference", "--columns", "EB-CD", t}, "--columns: 列 E はありません"},
      {{"run", "distance-pairs", "--columns", "BC-XY", t}, "--columns: 列 X はありません"},
      {{"run", "xyz-decode", "--x", "B", "--y", "C", "--z", "K", t}, "--z: 列 K はありません"},
      {{"run", "mesh", "--lat", "F", t}, "--lat: 列 F はありません"},
      {{"geojson", t, "-o", out(), "--lon", "AB"}, "--lon: 列 AB はありません"},
      {{"duplicates", t, "--lat", "Q"}, "--lat: 列 Q はありません"},
      {{"run", "number", "--lat", "E", t}, "--lat: 列 E はありません"},
  };
  for (const auto& c : cases) {
    const Run r = cli(c.words);
    EXPECT_EQ(r.code, kExitUsage) << c.said << ": " << r.err;
    EXPECT_TRUE(Has(r.err, c.said)) << c.said << " in " << r.err;
  }
}

// What the program's own answer or a file name carries reaches the terminal
// escaped in every message line: the summary as the "first error:" line.
TEST_F(CliCommandLine, OutsideTextInTheSummaryIsEscaped) {
  const fs::path program = dir_ / "program";
  fs::create_directories(program / "bin");
  // The geoid program answers every record with a terminal escape for a height.
  const fs::path geoid = program / "bin" / "gsigeome_asc";
  std::ofstream(geoid)
      << "#!/bin/sh\n"
         "awk '{ printf \"%4d AAAAAAAAAAAAAAAA x y \\033[31mX\\r\\n\", $1 }' \"$1\" > \"$2\"\n";
  fs::permissions(geoid, fs::perms::owner_all);
  const std::string model = write("model.asc", "model\n");
  const Run r = cli({"run", "geoid", "--program-folder", program.string(), "--model", model, table()});
  EXPECT_FALSE(Has(r.err, "\x1b")) << r.err;
  EXPECT_TRUE(Has(r.err, "geoid: 変換 0 行")) << r.err;
  EXPECT_TRUE(Has(r.err, "(最初: row 2: ジオイド高ではない答え: \\x1B[31mX)")) << r.err;
  EXPECT_TRUE(Has(r.err, "first error: row 2: ジオイド高ではない答え: \\x1B[31mX")) << r.err;

  // A file name with an escape in a refusal.
  const Run named = cli({"photos", (dir_ / "no\x1b[2Jsuch").string()});
  EXPECT_EQ(named.code, kExitFailure);
  EXPECT_FALSE(Has(named.err, "\x1b")) << named.err;
  EXPECT_TRUE(Has(named.err, "\\x1B[2J")) << named.err;
}

}  // namespace
}  // namespace velmora::cli
