/*
 * Tests how TableImporter handles each kind of path it can be given. Table text is loaded into the
 * document, binary files and folders are handed to hooks, and GPX tracks are converted to tables.
 * A failed load keeps the previous table and reports a message. The fixture gives every test its
 * own temporary folder and replaces the hooks with lambdas that only record their arguments, so a
 * test can check where a path was sent without opening anything. Each test builds a TableImporter
 * over the fixture's document, folders, scripted context and hooks, then checks the outcome, the
 * grid, and the messages and status lines the context collected.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "common/folders.h"
#include "grid/command_context.h"
#include "grid/import.h"
#include "grid/table_parser.h"
#include "grid/table_save.h"
#include "support/scripted_context.h"

namespace fs = std::filesystem;
using namespace velmora::grid;
using velmora::testsupport::ScriptedContext;

namespace {

class ImportTest : public ::testing::Test {
 protected:
  // The folder name joins the process id and the current test's name, so separate test processes
  // and separate tests never share a folder; root_ is initialised from it.
  static fs::path TestRoot() {
    return fs::temp_directory_path() / ("velmora_import_" + std::to_string(::getpid()) + "_" +
                                        ::testing::UnitTest::GetInstance()->current_test_info()->name());
  }

  void SetUp() override {
    // Clearing first removes anything left behind by an earlier run that had the same process id
    // and test name.
    fs::remove_all(root_);
    fs::create_directories(root_);
    // Every hook only appends to a vector that the tests inspect later; shellOpen also returns a
    // result built with true, so the hand-off to the desktop is never reported as failing.
    hooks_.openPhotoFolder = [this](const fs::path& p) { photo_folders_.push_back(p); };
    hooks_.shellOpen = [this](const std::string& t) {
      shell_opened_.push_back(t);
      return velmora::ShellOpenResult{true, {}};
    };
    hooks_.recordRecentFile = [this](const fs::path& p) { recent_.push_back(p); };
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path write(const std::string& name, const std::string& bytes) {
    const fs::path p = root_ / name;
    // The unnamed stream is closed at the end of this statement, so the bytes are on disk before
    // the path is returned; binary mode keeps CR, LF and NUL bytes exactly as given.
    std::ofstream(p, std::ios::binary) << bytes;
    return p;
  }

  fs::path root_ = TestRoot();
  // This member is declared after root_, so root_ already holds the test folder when Folders is
  // built on it.
  velmora::Folders folders_{root_, {"pc", "user"}};
  TableDocument doc_;
  ScriptedContext ctx_;
  ImportHooks hooks_;
  std::vector<fs::path> photo_folders_, recent_;
  std::vector<std::string> shell_opened_;
};

TEST_F(ImportTest, RoutesEachKindOfPath) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  // A comma file with CRLF line ends: row 1 is the header and row 2 is the one record; cell takes
  // the column first, so cell(1, 2) is the first field of that record.
  const fs::path csv = write("points.csv", "名称,緯度,経度\r\n東京駅,35.681236,139.767125\r\n");
  ImportOutcome out = importer.openTableFile(csv);
  EXPECT_TRUE(out.loaded);
  EXPECT_EQ(doc_.grid().cell(1, 2), "東京駅");
  // The latitude column is found from the header text; here it is column 2.
  EXPECT_EQ(doc_.designations().latCol, 2);
  EXPECT_EQ(recent_, std::vector<fs::path>{csv});

  // A binary file goes to the desktop and the table stays.
  const fs::path binary = write(
      "photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00", 20));
  // The binary file is passed as a string to shellOpen and the grid is not replaced, so the
  // earlier record is still in column 1, row 2.
  out = importer.openTableFile(binary);
  EXPECT_EQ(out.route, ImportRoute::Binary);
  EXPECT_EQ(shell_opened_, std::vector<std::string>{binary.string()});
  EXPECT_EQ(doc_.grid().cell(1, 2), "東京駅");

  // A folder goes to the photo extraction.
  fs::create_directories(root_ / "photos");
  out = importer.openTableFile(root_ / "photos");
  EXPECT_EQ(out.route, ImportRoute::PhotoFolder);
  EXPECT_EQ(photo_folders_.size(), 1u);

  // Any other text file is read as a table; tabs separate when there are no commas.
  const fs::path txt = write("list.txt", "a\tb c\n1\t2\n");
  out = importer.openTableFile(txt);
  EXPECT_TRUE(out.loaded);
  EXPECT_EQ(doc_.grid().cell(2, 1), "b c");
  EXPECT_EQ(doc_.grid().cell(2, 2), "2");
  EXPECT_TRUE(ctx_.messages.empty());
}

TEST_F(ImportTest, AFailedLoadLeavesThePreviousTableAndSaysWhy) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  importer.openTableFile(write("ok.csv", "a,b\n1,2\n"));
  // The snapshot taken after a good load is compared at the end to show that neither failure
  // changed any cell.
  const auto before = doc_.grid().snapshot();
  ImportOutcome out = importer.openTableFile(root_ / "missing.csv");
  EXPECT_FALSE(out.loaded);
  // One message for the missing file plus one for the control bytes gives the two messages checked
  // below.
  out = importer.openTableFile(write("control.csv", std::string("\x01\x02\x03 not text", 12)));
  EXPECT_FALSE(out.loaded);
  EXPECT_EQ(ctx_.messages.size(), 2u);
  EXPECT_TRUE(doc_.grid().snapshot().sameCells(before));
}

// The smallest files that show each way a load used to lose or alter data
// while reporting success, with what must happen instead.
TEST_F(ImportTest, HostileAndUnluckyFiles) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  const fs::path fifo = root_ / "pipe.csv";
  // Opening a FIFO for reading blocks until a writer appears, so the first case checks that the
  // importer refuses it without waiting.
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const struct {
    const char* name;
    fs::path path;
    bool loaded;
    std::vector<std::string> rows;  // "cell|cell" over columns 1..; checked when loaded
    std::string message;            // start of the one message expected; empty for none
  } cases[] = {
      {"a FIFO is refused at once", fifo, false, {}, "ファイルを読み込めません: " + fifo.string()},
      {"a device is refused", "/dev/zero", false, {}, "ファイルを読み込めません: /dev/zero"},
      {"a non-.csv file with a NUL gets the .csv refusal",
       write("nul.txt", std::string("a,b\0\r\n1,2\r\n", 10)),
       false,
       {},
       "テキストファイルとして読み込めません: " + (root_ / "nul.txt").string()},
      {"UTF-16 Unicode text export is a tab-separated table",
       write("export.txt", std::string("\xFF\xFEx\0\t\0y\0,\0z\0\r\0\n\0"
                                       "1\0\t\0"
                                       "2\0",
                                       22)),
       true,
       {"x|y,z", "1|2"},
       ""},
      {"a UTF-8 marked .tsv is text",
       write("a.tsv", "\xEF\xBB\xBF\x01\x02\x03\x04\x05\x06\tb\n"),
       true,
       {"\x01\x02\x03\x04\x05\x06|b"},
       ""},
      {"a file of a byte-order mark only is an empty table", write("mark.txt", "\xFF\xFE"), true, {}, ""},
      {"a quote that never closes is read line by line and named",
       write("open.csv", "a,b\r\n\"c,d\r\ne,f\r\n"),
       true,
       {"a|b", "\"c|d", "e|f"},
       UnbalancedQuoteMessage(2)},
      {"output that carries an ISO-2022-JP escape and UTF-8 reads back as UTF-8",
       write("esc.csv", "\x1B$B,\xE5\xAF\x8C\xE5\xA3\xAB\r\n"),
       true,
       {"\x1B$B|\xE5\xAF\x8C\xE5\xA3\xAB"},
       ""},
  };
  // Each case first loads a one-cell table holding "old". A refused file must leave that cell in
  // place, and a loaded file must replace it.
  for (const auto& c : cases) {
    // Messages are cleared per case so that the count checked below belongs to this case alone.
    ctx_.messages.clear();
    importer.openTableFile(write("before.csv", "old\n"));
    const ImportOutcome out = importer.openTableFile(c.path);
    EXPECT_EQ(out.loaded, c.loaded) << c.name;
    if (c.message.empty()) {
      EXPECT_TRUE(ctx_.messages.empty())
          << c.name << ": " << (ctx_.messages.empty() ? "" : ctx_.messages[0].text);
    } else {
      ASSERT_EQ(ctx_.messages.size(), 1u) << c.name;
      // rfind with position 0 can only match at the start, so this is a starts-with test; text
      // after the expected prefix is free.
      EXPECT_EQ(ctx_.messages[0].text.rfind(c.message, 0), 0u) << c.name << ": " << ctx_.messages[0].text;
    }
    const Grid& g = doc_.grid();
    if (!c.loaded) {
      EXPECT_EQ(g.cell(1, 1), "old") << c.name;
      continue;
    }
    std::vector<std::string> rows;
    // Rows and columns are counted from 1, so row 0 and column 0 are left out. For the UTF-16 case
    // this gives {"x|y,z", "1|2"}: tabs separate the fields, and the comma stays inside a cell.
    for (int r = 1; r < g.rowCount(); ++r) {
      std::string line;
      for (int col = 1; col < g.colCount(); ++col) line += (col > 1 ? "|" : "") + g.cellText(col, r);
      rows.push_back(line);
    }
    EXPECT_EQ(rows, c.rows) << c.name;
  }
}

TEST_F(ImportTest, GpxConversionShowsItsStatusAndProgressAndNamesAnEmptyTrack) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  const fs::path gpx =
      write("walk.gpx", "<gpx><trk><trkseg><trkpt lat=\"1\" lon=\"2\"/></trkseg></trk></gpx>");
  // A single-point track loads; the conversion reports one load-status line, no other status
  // lines, and exactly one progress start and finish.
  ASSERT_TRUE(importer.openTableFile(gpx).loaded);
  EXPECT_EQ(ctx_.loadStatusLines, std::vector<std::string>{gpx.string() + "をCSVに変換中..."});
  EXPECT_TRUE(ctx_.statusLines.empty());
  EXPECT_EQ(ctx_.progressStarts, 1);
  EXPECT_EQ(ctx_.progressFinishes, 1);
  EXPECT_TRUE(ctx_.messages.empty());

  const fs::path waypoints = write("wpt.gpx", "<gpx><wpt lat=\"1\" lon=\"2\"/></gpx>");
  // A file with waypoints but no track still loads a table with the "lat" header, yet it adds one
  // message naming the file.
  EXPECT_TRUE(importer.openTableFile(waypoints).loaded);
  ASSERT_EQ(ctx_.messages.size(), 1u);
  EXPECT_EQ(ctx_.messages[0].text, "トラックポイントがありません: " + waypoints.string());
  EXPECT_EQ(doc_.grid().cell(1, 1), "lat");

  const fs::path broken = write("broken.gpx", "<gpx><trk>");
  // The broken file is refused with a second message. The finish count reaches 3, one for each of
  // the three conversions, so progress is finished even when the conversion fails.
  EXPECT_FALSE(importer.openTableFile(broken).loaded);
  ASSERT_EQ(ctx_.messages.size(), 2u);
  EXPECT_EQ(ctx_.messages[1].text.rfind("GPXファイルを変換できません: " + broken.string(), 0), 0u);
  EXPECT_EQ(ctx_.progressFinishes, 3);
}

// Parallel imports each use a file of their own: none reads another's rows.
TEST_F(ImportTest, TwoImportsAtOnceNeverShareTheirTemporaryFile) {
  // Eight threads each import their own one-point track twenty times. The track's latitude is the
  // thread number, so column 1 of row 2 must equal that number every time.
  constexpr int kThreads = 8;
  std::vector<std::string> firstCells(kThreads);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    const fs::path gpx =
        write("t" + std::to_string(t) + ".gpx",
              "<gpx><trk><trkseg><trkpt lat=\"" + std::to_string(t) + "\" lon=\"0\"/></trkseg></trk></gpx>");
    // t and gpx are captured by value so that each thread keeps its own; firstCells, folders_ and
    // hooks_ are shared by reference.
    threads.emplace_back([&, t, gpx] {
      for (int round = 0; round < 20; ++round) {
        // Document, context and importer are created fresh for each round; only folders_ and
        // hooks_ are shared between threads.
        TableDocument doc;
        ScriptedContext ctx;
        TableImporter importer(doc, folders_, ctx, hooks_);
        // On the first failed load or wrong cell, the thread stores the text it read and stops.
        // The check after join then prints that text next to the expected number.
        if (!importer.openDroppedFile(gpx).loaded || doc.grid().cellText(1, 2) != std::to_string(t)) {
          firstCells[t] = doc.grid().cellText(1, 2);
          return;
        }
      }
      firstCells[t] = std::to_string(t);
    });
  }
  for (auto& th : threads) th.join();
  for (int t = 0; t < kThreads; ++t) EXPECT_EQ(firstCells[t], std::to_string(t));
  // Every temporary conversion file must have been removed once all threads finish.
  EXPECT_TRUE(fs::is_empty(folders_.userFilePath("Temp/")));
}

TEST_F(ImportTest, RowLimitSwitchesTheWebServices) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  std::string big = "n\n";
  // The header plus 20000 numbered lines makes 20001 records, one more than the limit of 20000.
  // That sets rowLimitExceeded, switches the web services off and adds the warning message.
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + "\n";
  ImportOutcome out = importer.openTableFile(write("big.csv", big));  // 20001 records + row 0
  EXPECT_TRUE(out.rowLimitExceeded);
  EXPECT_FALSE(importer.webServicesEnabled());
  ASSERT_EQ(ctx_.messages.size(), 1u);
  EXPECT_EQ(ctx_.messages[0].text.rfind("読み込んだ行数が20000件を超えています！！\r\n", 0), 0u);

  // A small file loaded afterwards clears the flag and switches the web services back on.
  out = importer.openTableFile(write("small.csv", "a\n1\n"));
  EXPECT_FALSE(out.rowLimitExceeded);
  EXPECT_TRUE(importer.webServicesEnabled());

  // After raiseRowLimit, the same 20001-record file loads without the flag.
  importer.raiseRowLimit();
  out = importer.openTableFile(write("big2.csv", big));
  EXPECT_FALSE(out.rowLimitExceeded);
  EXPECT_TRUE(importer.webServicesEnabled());
}

TEST_F(ImportTest, GpxTracksBecomeTablesLabelledWithTheTrack) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  const fs::path gpx =
      write("walk.gpx",
            "<gpx><trk><trkseg>\n<trkpt lat=\"35.1\" lon=\"139.2\"><ele>12.5</ele>"
            "<time>2026-04-05T00:30:00Z</time></trkpt>\n"
            "<trkpt lat=\"35.2\" lon=\"139.3\"><ele>13.0</ele><time>2026-04-05T00:31:00Z</time></trkpt>\n"
            "</trkseg></trk></gpx>");
  ImportOutcome out = importer.openTableFile(gpx);
  ASSERT_TRUE(out.loaded);
  // The document's source label is the GPX file path; the header starts with "lat" in column 1,
  // and column 4 holds the UTC time header.
  EXPECT_EQ(doc_.sourceLabel(), gpx.string());
  EXPECT_EQ(doc_.grid().cell(1, 1), "lat");
  EXPECT_EQ(doc_.grid().cell(4, 1), "time(UTC)");
  EXPECT_EQ(doc_.grid().cell(3, 3), "13.0");
  // The converted track went through a file of its own, removed afterwards.
  EXPECT_TRUE(fs::is_empty(folders_.userFilePath("Temp/")));
}

TEST_F(ImportTest, ADroppedFileTakesTheOpenRouteWithoutRowLimitOrRecentEntry) {
  // The rows share one importer and one document, so the expected cell (1, 1) carries over. The
  // folder and the binary file leave the GPX table's "lat" in place.
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  std::string big = "n\n";
  for (int i = 0; i < 20000; ++i) big += std::to_string(i) + "\n";
  fs::create_directories(root_ / "photos");
  struct Row {
    const char* name;
    fs::path path;
    ImportRoute route;
    bool loaded;
    std::string cell11;  // cell (1, 1) afterwards
  } rows[] = {
      {"a table", write("points.csv", "名称,緯度\r\n東京駅,35.681236\r\n"), ImportRoute::Table, true, "名称"},
      {"a GPX track is converted, not read as text",
       write("walk.gpx",
             "<gpx><trk><trkseg>\n<trkpt lat=\"35.1\" lon=\"139.2\"><ele>12.5</ele></trkpt>\n"
             "<trkpt lat=\"35.2\" lon=\"139.3\"><ele>13.0</ele></trkpt>\n</trkseg></trk></gpx>"),
       ImportRoute::Gpx, true, "lat"},
      {"a folder goes to the photo extraction", root_ / "photos", ImportRoute::PhotoFolder, true, "lat"},
      {"a binary file goes to the desktop",
       write("photo.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00\x01\x01\x00\x00\x01\x00\x01", 18)),
       ImportRoute::Binary, false, "lat"},
      {"more rows than the limit: no warning", write("big.csv", big), ImportRoute::Table, true, "n"},
  };
  for (const auto& r : rows) {
    // Dropped files are never checked against the row limit, even the 20001-record file.
    const ImportOutcome out = importer.openDroppedFile(r.path);
    EXPECT_EQ(out.route, r.route) << r.name;
    EXPECT_EQ(out.loaded, r.loaded) << r.name;
    EXPECT_FALSE(out.rowLimitExceeded) << r.name;
    EXPECT_EQ(doc_.grid().cell(1, 1), r.cell11) << r.name;
  }
  // Each row reached its hook once, no recent-file entry was made and no message was shown. The
  // web services stay on because the row limit never applied.
  EXPECT_EQ(photo_folders_, std::vector<fs::path>{root_ / "photos"});
  EXPECT_EQ(shell_opened_.size(), 1u);
  EXPECT_TRUE(recent_.empty());
  EXPECT_TRUE(ctx_.messages.empty());
  EXPECT_TRUE(importer.webServicesEnabled());
}

TEST_F(ImportTest, ClipboardTabsBecomeCellsAndCommasStayInside) {
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  // Pasted text is split at tabs only, so the comma in the address stays inside the first cell of
  // row 2.
  ImportOutcome out = importer.pasteText("住所\t緯度\r\n東京都千代田区, 丸の内\t35.68\r\n");
  ASSERT_TRUE(out.loaded);
  // The source label is fixed text instead of a path, and pasting makes no recent-file entry.
  EXPECT_EQ(doc_.sourceLabel(), "クリップボードから");
  EXPECT_EQ(doc_.grid().cell(1, 2), "東京都千代田区, 丸の内");
  EXPECT_EQ(doc_.grid().cell(2, 2), "35.68");
  EXPECT_TRUE(recent_.empty());
}

// The cells of rows 1 … last and columns 1 … last.
std::vector<std::vector<std::string>> CellsOf(const Grid& g) {
  std::vector<std::vector<std::string>> cells;
  for (int r = 1; r < g.rowCount(); ++r) {
    cells.emplace_back();
    for (int c = 1; c < g.colCount(); ++c) cells.back().push_back(g.cellText(c, r));
  }
  return cells;
}

TEST_F(ImportTest, BothSavesOpenAgainUnchangedUnderACsvName) {
  // Cells that each save quotes differently: the tab save leaves commas bare.
  Grid table;
  // resize takes columns, then rows. Four of each leaves rows and columns 1 to 3 for the cells
  // below.
  table.resize(4, 4);
  const std::vector<std::vector<std::string>> cells = {
      {"住所", "緯度", "メモ"},
      {"東京都千代田区, 丸の内", "35.68", "say \"hi\""},
      {"", "a\tb", "two  spaces"},
  };
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) table.setCell(c + 1, r + 1, cells[r][c]);
  std::vector<Grid> tables(1, table);
  // When the shared data folder exists, each of its files is parsed and added as another table to
  // save and reload.
  const fs::path data = fs::path(VELMORA_SHARED_DIR) / "data" / "csv";
  if (fs::exists(data))
    for (const auto& entry : fs::directory_iterator(data)) {
      ParsedTable t = ParseTableFile(entry.path().string());
      tables.emplace_back().adoptColumns(std::move(t.columns), t.rowCount);
    }
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  const fs::path saved = root_ / "saved.csv";
  for (const Grid& original : tables)
    for (const char delimiter : {kCommaDelimiter, kTabDelimiter}) {
      SaveTableFile(original, saved.string(), delimiter);
      ASSERT_TRUE(importer.openTableFile(saved).loaded);
      EXPECT_EQ(doc_.encodingName(), "1200 (UTF-16LE)");
      EXPECT_EQ(CellsOf(doc_.grid()), CellsOf(original))
          << "delimiter " << int(delimiter) << ", first cell " << original.cellText(1, 1);
    }

  // Other files keep their reading: a UTF-8 .csv with tabs splits at commas
  // only, and a UTF-16 file whose tabs are all inside quotes is comma text.
  const fs::path utf8 = write("tabs.csv", "a\tb,c\r\n");
  ASSERT_TRUE(importer.openTableFile(utf8).loaded);
  EXPECT_EQ(CellsOf(doc_.grid()), (std::vector<std::vector<std::string>>{{"a\tb", "c"}}));
  // A UTF-16 file whose only tab is inside quotes is still read as comma text, giving the same two
  // cells.
  const fs::path quoted = write("quoted.csv", std::string("\xFF\xFE\"\0a\0\t\0b\0\"\0,\0c\0", 16));
  ASSERT_TRUE(importer.openTableFile(quoted).loaded);
  EXPECT_EQ(CellsOf(doc_.grid()), (std::vector<std::vector<std::string>>{{"a\tb", "c"}}));
}

TEST_F(ImportTest, RealFilesImportWithTheirEncoding) {
  const fs::path data = fs::path(VELMORA_SHARED_DIR) / "data";
  // The shared data folder is optional, and the test is skipped when it is absent.
  if (!fs::exists(data)) GTEST_SKIP() << "shared reference data not found at " << data;
  struct Row {
    const char* file;
    const char* encoding;
    // A value of -1 means the importer designated no latitude or longitude column for that file.
    int lat, lon;
  } rows[] = {
      {"csv/shirasagi_geo_sjis.csv", "932 (Shift_JIS)", 2, 3},
      {"csv/shirasagi_shelter_dms_utf8bom.csv", "65001 (UTF-8)", 5, 6},
      {"csv/yaizu_yohairyosya_sjis.csv", "932 (Shift_JIS)", 13, 14},
      {"csv/shirasagi_eucjp.csv", "20932 (EUC-JP)", -1, -1},
      {"csv/utf16le_bom_comma.csv", "1200 (UTF-16LE)", -1, -1},
  };
  TableImporter importer(doc_, folders_, ctx_, hooks_);
  for (const auto& r : rows) {
    ImportOutcome out = importer.openTableFile(data / r.file);
    ASSERT_TRUE(out.loaded) << r.file;
    EXPECT_EQ(doc_.encodingName(), r.encoding) << r.file;
    EXPECT_EQ(doc_.designations().latCol, r.lat) << r.file;
    EXPECT_EQ(doc_.designations().lonCol, r.lon) << r.file;
  }
  // These two checks apply to the last file in the list, the UTF-16 one, because each load
  // replaces the document.
  EXPECT_EQ(doc_.grid().cell(1, 1), "キャラ") << "UTF-16 file: first cell";
  EXPECT_EQ(doc_.grid().cell(2, 3), "水瀬いのり");
}

}  // namespace
