// TKY2JGD exchange files: the fixed-width input records, the out-of-range
// lines and counts, code page 932 with CR LF, and merging a result file back.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "grid/edit_history.h"
#include "grid/text_decoder.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"
#include "tools/tky2jgd_files.h"

namespace velmora::tools {
namespace {

namespace fs = std::filesystem;
using testsupport::ScriptedContext;

// A titled document with latitude in column 1 and longitude in column 2.
void Fill(grid::TableDocument& doc, const std::vector<std::vector<std::string>>& rows) {
  testsupport::FillDocument(doc, rows, true, 2);
  doc.setLatLon(1, 2);
}

// Each record writes a degree value as degrees, minutes and seconds with four decimals, latitude
// right-aligned in 12 characters and longitude in 13. For example, 35.681236 gives 0.681236 × 60 =
// 40.87416 minutes and 0.87416 × 60 = 52.4496 seconds, so the latitude field is " 354052.4496".
TEST(Tky2jgd, PointRecords) {
  const struct {
    long double lat, lon;
    const char* record;
  } cases[] = {
      {35.681236L, 139.767125L, " 354052.4496 1394601.6500"},
      {0, 0, "  00000.0000   00000.0000"},
      {5.5L, 100.25L, "  53000.0000 1001500.0000"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Tky2jgdPointRecord(c.lat, c.lon), c.record);
    // Every record is 12 + 13 = 25 characters, including the all-zero one.
    EXPECT_EQ(Tky2jgdPointRecord(c.lat, c.lon).size(), 25u);
  }
}

TEST(Tky2jgd, InputTextCountsPointsAndMarksRowsOutOfRange) {
  grid::TableDocument doc;
  // Of the three data rows, only the first holds a convertible pair. "-10" is out of range, and
  // "abc" with an empty longitude cannot be read.
  Fill(doc, {{"緯度", "経度"}, {"35.681236", "139.767125"}, {"-10", "139"}, {"abc", ""}});
  ScriptedContext ctx;
  const auto input = BuildTky2jgdInput(doc, DisplayFormatSettings{}, ctx);
  ASSERT_TRUE(input.has_value());
  // A rejected row is echoed as a comment with its two cells joined by one space. The empty
  // longitude therefore leaves two spaces before the arrow. The totals count all data rows (3) and
  // the valid ones (1).
  EXPECT_EQ(input->text,
            "# TKY2JGD入力ファイル\r\n"
            " 354052.4496 1394601.6500\r\n"
            "# -10 139 ←変換対象範囲外\r\n"
            "# abc  ←変換対象範囲外\r\n"
            "# 全  データ件数 3件\r\n"
            "# 有効データ件数 1件\r\n");
  // Progress moves one step per data row.
  EXPECT_EQ(ctx.progressSteps, 3);
  // Without designations: the warning and no text.
  doc.setLatLon(-1, -1);
  ScriptedContext warned;
  EXPECT_FALSE(BuildTky2jgdInput(doc, DisplayFormatSettings{}, warned).has_value());
  EXPECT_EQ(warned.messages.size(), 1u);
}

TEST(Tky2jgd, InputFileIsCodePage932AndReadsBack) {
  const fs::path path = fs::temp_directory_path() / "velmora_tky2jgd_test.in";
  // "①" has a code page 932 form, while the emoji has none.
  WriteTky2jgdInputFile("# TKY2JGD入力ファイル\r\n東京 ①😀\r\n", path.string());
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  // The first 13 bytes are the nine ASCII characters followed by two characters of two bytes each.
  EXPECT_EQ(bytes.str().substr(0, 13), "# TKY2JGD\x93\xFC\x97\xCD");
  EXPECT_EQ(grid::DecodeText(932, bytes.str()), "# TKY2JGD入力ファイル\r\n東京 ①?\r\n")
      << "a character outside code page 932 becomes ?";
  fs::remove(path);
}

TEST(Tky2jgd, ResultFileIsReadAsCodePage932OrAsDetected) {
  const fs::path path = fs::temp_directory_path() / "velmora_tky2jgd_test.Out";
  const std::string text = "# 日本測地系(入力値)\r\n 354058.7321 1394549.0123\r\n";
  // Text written as code page 932 and text written as UTF-8 with a byte order mark must both read
  // back as the same UTF-8 text. The mark itself does not appear in the result.
  for (const std::string& bytes : {EncodeCp932(text), "\xEF\xBB\xBF" + text}) {
    { std::ofstream(path, std::ios::binary) << bytes; }
    EXPECT_EQ(ReadTky2jgdResultFile(path.string()), text);
  }
  fs::remove(path);
  // A path whose folder does not exist must throw rather than return empty text.
  EXPECT_THROW(ReadTky2jgdResultFile((path.parent_path() / "missing" / "x.Out").string()), std::exception);
}

TEST(Tky2jgd, MergeWritesDecimalDegreesByDirection) {
  // Each result line holds the input pair followed by the output pair. "-9999." marks a pair that
  // could not be converted.
  const std::string body =
      "# some comment line\r\n"
      "354058.7321 1394549.0123 354110.2468 1394537.5309\r\n"
      "# -10 139 ←変換対象範囲外\r\n"
      "354058.7321 1394549.0123 -9999. -9999.\r\n";
  const struct {
    const char* name;
    std::string text;
    const char* latTitle;
  } cases[] = {
      {"Tokyo to JGD2000", "# 日本測地系(入力値)\r\n" + body, "緯度(J⇒W TKY2JGD)"},
      {"JGD2000 to Tokyo", "# 世界測地系(入力値)\r\n" + body, "緯度(W⇒J TKY2JGD)"},
  };
  for (const auto& c : cases) {
    grid::TableDocument doc;
    // Three data rows meet three result lines: one converted, one out-of-range comment, and one
    // failure. This gives converted 1 and empty 2.
    Fill(doc, {{"緯度", "経度"}, {"35.68", "139.76"}, {"-10", "139"}, {"35.7", "139.8"}});
    grid::EditHistory history(doc);
    ScriptedContext ctx;
    const Tky2jgdMergeResult r = MergeTky2jgdResult(doc, history, c.text, DisplayFormatSettings{}, ctx);
    ASSERT_EQ(r.outcome, Tky2jgdMergeResult::Outcome::Merged) << c.name;
    EXPECT_EQ(r.firstCol, 3);
    EXPECT_EQ(r.converted, 1);
    EXPECT_EQ(r.empty, 2);
    const grid::Grid& g = doc.grid();
    // cellText takes the column first, and row 1 is the title row.
    EXPECT_EQ(g.cellText(3, 1), c.latTitle) << c.name;
    // The output pair (the last two fields), not the input pair before it:
    // 35° 41′ 10.2468″ and 139° 45′ 37.5309″.
    EXPECT_NEAR(std::stod(g.cellText(3, 2)), 35 + 41 / 60.0 + 10.2468 / 3600, 1e-8) << c.name;
    EXPECT_NEAR(std::stod(g.cellText(4, 2)), 139 + 45 / 60.0 + 37.5309 / 3600, 1e-8) << c.name;
    EXPECT_EQ(g.cellText(3, 3), "");
    EXPECT_EQ(g.cellText(4, 4), "") << "a failed conversion stays empty";
    // Row 0 of the first new column shows its letter.
    EXPECT_EQ(g.cellText(3, 0), "C");
    EXPECT_TRUE(history.canUndo());
  }
}

TEST(Tky2jgd, MergeRefusesWrongFilesAndCountMismatch) {
  const struct {
    const char* name;
    const char* text;
    Tky2jgdMergeResult::Outcome outcome;
    const char* message;
    bool undoRecord;
  } cases[] = {
      {"no direction", "354058.7321 1394549.0123\r\n", Tky2jgdMergeResult::Outcome::WrongFile,
       "ファイルが不適当", false},
      {"one line short", "# 日本測地系(入力値)\r\n354058.7321 1394549.0123\r\n",
       Tky2jgdMergeResult::Outcome::CountMismatch, "件数不一致", true},
  };
  for (const auto& c : cases) {
    grid::TableDocument doc;
    // With two data rows and a single result line, the counts do not match.
    Fill(doc, {{"緯度", "経度"}, {"35.68", "139.76"}, {"35.7", "139.8"}});
    grid::EditHistory history(doc);
    const grid::GridSnapshot before = doc.grid().snapshot();
    ScriptedContext ctx;
    EXPECT_EQ(MergeTky2jgdResult(doc, history, c.text, DisplayFormatSettings{}, ctx).outcome, c.outcome)
        << c.name;
    ASSERT_EQ(ctx.messages.size(), 1u) << c.name;
    EXPECT_EQ(ctx.messages[0].text, c.message);
    EXPECT_EQ(ctx.messages[0].buttons, grid::MessageButtons::Abort);
    // The cells are unchanged in both cases, yet only the count mismatch leaves an undo record.
    EXPECT_TRUE(doc.grid().snapshot().sameCells(before)) << c.name;
    EXPECT_EQ(history.canUndo(), c.undoRecord) << c.name;
  }
}

}  // namespace
}  // namespace velmora::tools
