// Records and fields of table text, whole files in every encoding, and input
// that must neither crash nor hang.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "grid/table_parser.h"
#include "grid/text_file.h"

namespace velmora::grid {
namespace {

namespace fs = std::filesystem;

// Rows 1.. as "cell|cell|…" over columns 1 .. colCount-1.
std::vector<std::string> Rows(const ParsedTable& t) {
  std::vector<std::string> rows;
  // Row 0 and column 0 are skipped, because ExpectGridShape shows row 0 is blank and column 0
  // holds row numbers. A table whose rowCount is 1 therefore gives an empty vector, which is what
  // the empty-text case expects.
  for (int r = 1; r < t.rowCount; ++r) {
    std::string line;
    for (int c = 1; c < t.colCount; ++c) {
      // The separator goes before every cell but the first, so a row of two empty cells reads "|",
      // as in the lone comma case.
      if (c > 1) line += '|';
      line += t.columns[c].get(r);
    }
    rows.push_back(line);
  }
  return rows;
}

// Checks the layout every ParsedTable must keep: one column per colCount, rowCount cells in each
// column, a blank row 0, and column 0 holding r as text for each row r from 1. An ASSERT_EQ here
// returns only from this helper, so the calling test goes on after a shape failure.
void ExpectGridShape(const ParsedTable& t) {
  ASSERT_EQ(static_cast<int>(t.columns.size()), t.colCount);
  for (const auto& c : t.columns) ASSERT_EQ(static_cast<int>(c.size()), t.rowCount);
  for (int c = 0; c < t.colCount; ++c) EXPECT_EQ(t.columns[c].get(0), "") << "row 0, column " << c;
  for (int r = 1; r < t.rowCount; ++r) EXPECT_EQ(t.columns[0].get(r), std::to_string(r));
}

// One parser input with its expected colCount and its data rows as Rows() writes them. colCount
// counts the number column too, so "a,b" expects 3.
struct ParseCase {
  const char* name;
  std::string text;
  int colCount;
  std::vector<std::string> rows;
};

const std::vector<ParseCase>& Cases() {
  // A static local, built once and shared by the tests that walk the cases. Each colCount is the
  // widest record's field count plus one, and shorter records are padded with empty cells. For
  // example, "a\r\nb,c,d\r\ne,f" is 3+1 = 4 wide and its first row reads "a||".
  static const std::vector<ParseCase> cases = {
      {"empty text", "", 1, {}},
      {"one line without break", "a,b", 3, {"a|b"}},
      {"final line break adds no line", "a,b\r\n", 3, {"a|b"}},
      {"CR LF, CR and LF", "a\r\nb\rc\nd", 2, {"a", "b", "c", "d"}},
      {"empty line is a row with its number only", "a,b\r\n\r\nc\r\n", 3, {"a|b", "|", "c|"}},
      {"blanks belong to the fields", " a , b ", 3, {" a | b "}},
      {"quoted comma stays one field", "1,\"34.3,134.0\",x", 4, {"1|34.3,134.0|x"}},
      {"doubled quotes inside quotes", "\"say \"\"hi\"\"\",b", 3, {"say \"hi\"|b"}},
      {"quoted field over two lines joins with a space",
       "\"line one\r\nline two\",b\r\nc",
       3,
       {"line one line two|b", "c|"}},
      {"three lines joined", "\"a\nb\nc\",d", 3, {"a b c|d"}},
      {"empty line inside quotes", "\"a\n\nb\"", 2, {"a  b"}},
      {"trailing comma gives a final empty field", "a,b,\r\n", 4, {"a|b|"}},
      {"lone comma", ",", 3, {"|"}},
      {"text after closing quote is a field of its own", "\"ab\"cd,e", 4, {"ab|cd|e"}},
      {"quote inside an unquoted field is a character", "ab\"c\"d,e", 3, {"ab\"c\"d|e"}},
      {"unquoted once more", "\"\"\"x\"\"\",y", 3, {"x|y"}},
      {"unquoted once more with inner doubled quotes", "\"\"\"a\"\"\"\"b\"\"\"", 2, {"a\"b"}},
      {"single quote char is not unquoted", "\"\"\"\"", 2, {"\""}},
      {"empty quoted field", "\"\",a", 3, {"|a"}},
      {"quoted fields between commas", "\"a\",\"b,c\",,\"\",d\r\n\"x\"\r\n", 6, {"a|b,c|||d", "x||||"}},
      {"quoted fields, then text after a closing quote", "\"a\",\"b\"c\r\n\"d\",e", 4, {"a|b|c", "d|e|"}},
      {"ragged rows pad with empty cells", "a\r\nb,c,d\r\ne,f", 4, {"a||", "b|c|d", "e|f|"}},
      {"quotes never balance: opening quote literal, line by line",
       "a,b\r\n\"open,c\r\nd,e\r\n",
       3,
       {"a|b", "\"open|c", "d|e"}},
      {"unbalanced quote at the very end", "a,\"", 3, {"a|\""}},
      {"lines after an unbalanced quote are records of their own again",
       "\"open\r\n\"\"\r\nz\r\n",
       2,
       {"\"open", "", "z"}},
      {"seconds marks inside unquoted fields do not join lines",
       "35\xC2\xB0"
       "40'10\",139\xC2\xB0"
       "45'20\"\r\nb,c\r\n",
       3,
       {"35\xC2\xB0"
        "40'10\"|139\xC2\xB0"
        "45'20\"",
        "b|c"}},
      {"two records that never close, each read on its own",
       "x\n\"open\n\",x\"y,\"\n\"\"\n",
       4,
       {"x||", "\"open||", ",x|y|\"", "||"}},
      {"one seconds mark per line", "x,1'2\"\r\ny,3'4\"\r\n", 3, {"x|1'2\"", "y|3'4\""}},
      {"quote after a closing quote is a character", "\"ab\"c\"d\r\ne", 3, {"ab|c\"d", "e|"}},
      {"line ending inside a quoted field after a comma joins", "a,\"b\r\nc\",d", 4, {"a|b c|d"}},
      {"NUL bytes are ordinary characters", std::string("a\0b,c\0", 6), 3, {std::string("a\0b|c\0", 6)}},
  };
  return cases;
}

// For each case it checks the grid shape, the width, the row count and every data cell.
TEST(ParseTableText, RecordsAndFields) {
  for (const auto& c : Cases()) {
    // SCOPED_TRACE attaches the case name to failures raised inside ExpectGridShape, which prints
    // no name of its own.
    SCOPED_TRACE(c.name);
    const ParsedTable t = ParseTableText(c.text);
    ExpectGridShape(t);
    EXPECT_EQ(t.colCount, c.colCount) << c.name;
    // rowCount includes row 0, so the empty text gives 0+1 = 1.
    EXPECT_EQ(t.rowCount, static_cast<int>(c.rows.size()) + 1) << c.name;
    EXPECT_EQ(Rows(t), c.rows) << c.name;
  }
}

// Pieces may end anywhere in a line, also between CR and LF.
TEST(ParseTableText, SameResultWhateverThePieces) {
  // Each case is parsed whole first, then split at every offset from 0 to size, ends included. A
  // cut at 0 or at size makes one of the two feeds empty.
  for (const auto& c : Cases()) {
    const auto whole = Rows(ParseTableText(c.text));
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      // A fresh parser for each cut, so no state carries from one cut to the next.
      TableTextParser parser;
      parser.feed(std::string_view(c.text).substr(0, cut));
      parser.feed(std::string_view(c.text).substr(cut));
      // finish() must flush a last record that has no line break, as in "a,b".
      EXPECT_EQ(Rows(parser.finish()), whole) << c.name << " cut at " << cut;
    }
  }
}

TEST(SplitRecordFields, StrictSplit) {
  // An empty record gives no fields at all, not one empty field.
  EXPECT_EQ(SplitRecordFields(""), std::vector<std::string>{});
  EXPECT_EQ(SplitRecordFields("a,,b"), (std::vector<std::string>{"a", "", "b"}));
  // Without line joining, an unclosed quote runs to the end of the record and its content is kept
  // without the opening quote.
  EXPECT_EQ(SplitRecordFields("\"a,b"), (std::vector<std::string>{"a,b"}));
  EXPECT_EQ(SplitRecordFields("\"a\"\"b"), (std::vector<std::string>{"a\"b"}));
}

// Where a record's quoted field never closed, the table names the line it began on.
TEST(ParseTableText, NamesTheLineOfAQuoteThatNeverCloses) {
  const struct {
    const char* name;
    std::string text;
    std::size_t line;
  } cases[] = {
      {"balanced", "a,\"b\r\nc\"\r\n", 0},
      {"first line", "\"a\r\nb\r\n", 1},
      {"third line, CR line ends", "a\rb\r\"c,d\re", 3},
      {"after a joined record", "\"a\nb\"\nc\n\"d\ne\n", 4},
      {"first of two unbalanced records", "x\n\"open\n\",x\"y,\"\n\"\"\n", 2},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(ParseTableText(c.text).unbalancedQuoteLine, c.line) << c.name;
    // The same two-piece cutting as above, so line counting must come out the same when a cut
    // falls between CR and LF.
    for (std::size_t cut = 0; cut <= c.text.size(); ++cut) {
      TableTextParser parser;
      parser.feed(std::string_view(c.text).substr(0, cut));
      parser.feed(std::string_view(c.text).substr(cut));
      EXPECT_EQ(parser.finish().unbalancedQuoteLine, c.line) << c.name << " cut at " << cut;
    }
  }
}

// Coordinates written with seconds marks: every row stays a row.
TEST(ParseTableText, SecondsMarksKeepEveryRow) {
  // A header, then 30000 rows whose unquoted fields contain a quote character as a seconds mark.
  // If such a mark opened a quoted field, rows would be joined and the counts below would shrink.
  std::string text = "name,lat,lon\r\n";
  for (int i = 0; i < 30000; ++i)
    text += "p" + std::to_string(i) +
            ",35\xC2\xB0"
            "40'10\",139\xC2\xB0"
            "45'20\"\r\n";
  const ParsedTable t = ParseTableText(text);
  // 30000 data rows, plus the header row, plus row 0, gives 30002.
  EXPECT_EQ(t.rowCount, 30002);
  EXPECT_EQ(t.colCount, 4);
  EXPECT_EQ(t.columns[3].get(30001),
            "139\xC2\xB0"
            "45'20\"");
  // Quotes inside unquoted fields never count as unbalanced.
  EXPECT_EQ(t.unbalancedQuoteLine, 0u);
}

TEST(ParseTableText, HugeInputNeitherCrashesNorHangs) {
  // A stray quote on the first line: its line is read on its own and every
  // later line is a record again; the reading must stay linear (200 000 lines).
  std::string stray = "\"stray\r\n";
  for (int i = 0; i < 200000; ++i) stray += "1,2,3\r\n";
  const ParsedTable joined = ParseTableText(stray);
  // One stray line plus 200000 data lines is 200001 rows, and row 0 makes 200002.
  ASSERT_EQ(joined.rowCount, 200002);
  // The opening quote of the line that never closes is kept as an ordinary character.
  EXPECT_EQ(joined.columns[1].get(1), "\"stray");
  EXPECT_EQ(joined.columns[3].get(200001), "3");
  EXPECT_EQ(joined.unbalancedQuoteLine, 1u);

  // Every line opens a quote that no later line closes: still linear.
  std::string opens;
  // Each line holds a quoted ",x", then y as text after the closing quote, then a lone opening
  // quote. The lone quote leaves each line unbalanced, so each line is read on its own.
  for (int i = 0; i < 100000; ++i) opens += "\",x\"y,\"\n";
  const ParsedTable each = ParseTableText(opens);
  ASSERT_EQ(each.rowCount, 100001);
  // The lone quote comes through as the third field of the last row.
  EXPECT_EQ(each.columns[3].get(100000), "\"");
  EXPECT_EQ(each.unbalancedQuoteLine, 1u);

  // One record of 50000 fields, numbered 0 to 49999, then a one-field row. The column count is
  // 50000+1 because of the number column.
  std::string wide;
  for (int i = 0; i < 50000; ++i) {
    if (i > 0) wide += ',';
    wide += std::to_string(i);
  }
  wide += "\r\nlast";
  const ParsedTable many = ParseTableText(wide);
  ASSERT_EQ(many.colCount, 50001);
  EXPECT_EQ(many.columns[50000].get(1), "49999");
  // The short second row is padded with empty cells out to the full width.
  EXPECT_EQ(many.columns[50000].get(2), "");
  EXPECT_EQ(many.columns[1].get(2), "last");

  // 6<<20 is a single field of 6 MiB, which must come through whole and not cut.
  const std::string long_field(6 << 20, 'x');
  const ParsedTable big = ParseTableText("a," + long_field + "\nb");
  EXPECT_EQ(big.columns[2].get(1), long_field);
  EXPECT_EQ(big.columns[1].get(2), "b");
}

// --- files ------------------------------------------------------------------

std::string SharedCsv(const char* name) { return std::string(VELMORA_SHARED_DIR) + "/data/csv/" + name; }
std::string Fixture(const char* name) { return std::string(VELMORA_TEST_DATA_DIR) + "/import/" + name; }

// Used as the first statement of a test. When the shared data folder is absent, the test is
// skipped instead of failing.
#define REQUIRE_SHARED_DATA()                                     \
  if (!fs::exists(std::string(VELMORA_SHARED_DIR) + "/data/csv")) \
  GTEST_SKIP() << "shared reference data not found at " << VELMORA_SHARED_DIR << "/data/csv"

// cells pairs a (col, row) place with its expected text, and the test reads it as
// columns[col].get(row).
struct FileCase {
  const char* file;
  int codePage;
  int rowCount;
  int colCount;
  std::vector<std::pair<std::pair<int, int>, std::string>> cells;  // (col, row) -> text
};

TEST(ParseTableFile, RealFilesInEveryEncoding) {
  REQUIRE_SHARED_DATA();
  const FileCase cases[] = {
      {"shirasagi_geo_sjis.csv",
       932,
       11,
       5,
       {{{1, 1}, "場所"},
        {{4, 1}, "実行結果"},
        {{1, 2}, "徳島駅"},
        {{2, 2}, "34.0742346"},
        {{4, 2}, ""},
        {{1, 10}, "徳島城公園"}}},
      {"takamatsu_aed_0002_sjis.csv",
       932,
       524,
       12,
       {{{1, 1}, "#LINK"},
        {{2, 10}, "健康増進施設サラマンダー"},
        {{3, 10}, "高松市番町１丁目10-16"},
        {{4, 10}, "セントラルクリニック　２階  セントラルクリニック　４階"},
        {{5, 10}, "34.34092056,134.04522972"},
        {{1, 523}, "520"}}},
      {"takamatsu_aed_0002_utf8bom.csv",
       65001,
       524,
       12,
       {{{1, 1}, "#LINK"}, {{5, 10}, "34.34092056,134.04522972"}, {{5, 523}, "34.305210,134.033023"}}},
      {"yaizu_yohairyosya_sjis.csv",
       932,
       279,
       17,
       {{{1, 1}, "№"},
        {{1, 5}, "282"},
        {{2, 5}, "ユースタイルホーム 焼津 共同生活援助 "},
        {{7, 5}, "共同生活援助 短期入所"}}},
      {"shirasagi_shelter_dms_utf8bom.csv",
       65001,
       7,
       21,
       {{{1, 1}, "NO"}, {{5, 2}, "33°52'42.9\"N "}, {{6, 2}, "134°23'22.8\"E"}}},
      {"shirasagi_eucjp.csv",
       20932,
       4,
       3,
       {{{1, 1}, "ヘッダー"}, {{2, 1}, "値"}, {{1, 2}, "品川"}, {{2, 2}, "483901"}, {{1, 3}, "新宿"}}},
      {"utf16le_bom_comma.csv", 1200, 5, 3, {{{1, 1}, "キャラ"}, {{2, 1}, "声優"}, {{2, 4}, "内田真礼"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ParsedTable t = ParseTableFile(SharedCsv(c.file));
    ExpectGridShape(t);
    EXPECT_EQ(t.codePage, c.codePage);
    // rfind at position 0 acts as a prefix test: the name must start with the code page number and
    // " (", as in "65001 (UTF-8)".
    EXPECT_EQ(t.encodingName.rfind(std::to_string(c.codePage) + " (", 0), 0u) << t.encodingName;
    EXPECT_EQ(t.rowCount, c.rowCount);
    EXPECT_EQ(t.colCount, c.colCount);
    for (const auto& [at, text] : c.cells) {
      // A cell outside the parsed table is reported as a failure instead of indexing past the
      // columns.
      if (at.first >= t.colCount || at.second >= t.rowCount) {
        ADD_FAILURE() << "cell (" << at.first << ", " << at.second << ") outside the table";
        continue;
      }
      EXPECT_EQ(t.columns[at.first].get(at.second), text) << "cell (" << at.first << ", " << at.second << ")";
    }
  }
}

TEST(ParseTableFile, SameTableInShiftJisAndUtf8) {
  REQUIRE_SHARED_DATA();
  const auto sjis = Rows(ParseTableFile(SharedCsv("takamatsu_aed_0002_sjis.csv")));
  const auto utf8 = Rows(ParseTableFile(SharedCsv("takamatsu_aed_0002_utf8bom.csv")));
  // Rows compares only the data cells, so the two encodings must decode to the same text, cell by
  // cell.
  EXPECT_EQ(sjis, utf8);
}

TEST(ParseTableFile, OwnFixtures) {
  const struct {
    const char* file;
    int codePage;
    std::vector<std::string> rows;
  } cases[] = {
      {"iso2022jp.csv", 50220, {"No|市町村|lat", "1|新宿|35.69", "2|ｱ|35.1"}},
      {"utf8_nobom_degree.csv", 65001, {"lat°|lon°|name", "35.1|139.2|東京"}},
      {"empty.csv", 0, {}},
      {"binary.dat", 0, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file);
    const ParsedTable t = ParseTableFile(Fixture(c.file));
    ExpectGridShape(t);
    EXPECT_EQ(t.codePage, c.codePage) << c.file;
    EXPECT_EQ(Rows(t), c.rows) << c.file;
  }
  // An ASCII head followed by non-ASCII bytes further on must still settle on a code page, so
  // detection cannot stop at the first bytes. rowCount - 1 is the last data row.
  const ParsedTable late = ParseTableFile(Fixture("ascii_head_then_sjis.csv"));
  EXPECT_EQ(late.codePage, 932);
  EXPECT_EQ(late.columns[2].get(late.rowCount - 1), "東京都新宿区");
}

TEST(ParseTableFile, LoadsIntoTheGrid) {
  ParsedTable t = ParseTableFile(Fixture("iso2022jp.csv"));
  Grid grid;
  // adoptColumns takes the columns by move, so t.columns must not be read afterwards.
  grid.adoptColumns(std::move(t.columns), t.rowCount);
  // Three data rows plus row 0 give 4 rows. Two fields plus the number column give 3, and the grid
  // reports 4 columns.
  EXPECT_EQ(grid.rowCount(), 4);
  EXPECT_EQ(grid.colCount(), 4);
  // cell takes the column first, then the row: column 2 of data row 2 holds the second field of
  // the second record.
  EXPECT_EQ(grid.cell(2, 2), "新宿");
  EXPECT_EQ(grid.cell(0, 3), "3");
}

// A source that hands out the bytes a few at a time, or fails.
class ScriptedSource : public ByteSource {
 public:
  // step caps how many bytes each read hands out. With failAtEnd set, the read that would return 0
  // throws instead. sizeHint is only reported, never used to limit the bytes.
  ScriptedSource(std::string bytes, std::size_t step, bool failAtEnd, std::uint64_t sizeHint = 0)
      : bytes_(std::move(bytes)), step_(step), fail_at_end_(failAtEnd), size_hint_(sizeHint) {}
  std::uint64_t sizeHint() const override { return size_hint_; }
  std::size_t read(char* buffer, std::size_t capacity) override {
    // n is the smallest of capacity, step and what remains. pos_ never passes the size, so the
    // subtraction cannot wrap.
    const std::size_t n = std::min({capacity, step_, bytes_.size() - pos_});
    // The throw replaces the end-of-data return, so a reader sees a failure after receiving every
    // byte.
    if (n == 0 && fail_at_end_) throw TextFileError("cannot read file: scripted.csv", "scripted.csv");
    bytes_.copy(buffer, n, pos_);
    pos_ += n;
    return n;
  }

 private:
  std::string bytes_;
  std::size_t step_;
  bool fail_at_end_;
  std::uint64_t size_hint_;
  // Offset of the next byte to hand out; it only grows.
  std::size_t pos_ = 0;
};

// Bytes are handed out three at a time, so multibyte characters and CR LF pairs are split across
// reads. The quoted field spanning a line break must still join with a space, as in "35.6, 139.7".
TEST(ParseTableFile, ReadsThroughTheSeamInSmallPieces) {
  const std::string sjis = "\x8F\x8A,\x88\xDC\x93\x78\r\n\x93\x8C\x8B\x9E,\"35.6,\r\n139.7\"\r\n";
  const ByteSourceOpener open = [&](const std::string&) {
    return std::make_unique<ScriptedSource>(sjis, 3, false);
  };
  const ParsedTable t = ParseTableFile("any.csv", open);
  EXPECT_EQ(t.codePage, 932);
  EXPECT_EQ(Rows(t), (std::vector<std::string>{"所|緯度", "東京|35.6, 139.7"}));
}

// A file is read once: the blocks read until its encoding is settled are
// held and parsed with the rest. Only a file whose first 16 MiB leave the
// encoding open (plain ASCII here) is surveyed to its end and read a second
// time, and a file replaced or rewritten in between is refused, not decoded
// with what the survey found in other bytes.
TEST(ParseTableFile, ReadsOnceUnlessTheEncodingStaysOpen) {
  const fs::path file =
      fs::temp_directory_path() / ("velmora_changed_" + std::to_string(::getpid()) + ".csv");
  int opens = 0;
  // On the second open only, the file is truncated and rewritten. Any second pass therefore reads
  // bytes that differ from the first.
  const ByteSourceOpener rewriting = [&](const std::string& p) {
    if (++opens == 2) std::ofstream(p, std::ios::binary | std::ios::trunc) << "\x93\x8C\x8B\x9E,x,y\r\n";
    return OpenFileBytes(p);
  };
  std::string sjis = "\x93\x8C\x8B\x9E,b\r\n";
  // The first line is non-ASCII, so the encoding settles early. The 300000 further lines make the
  // file long enough to be read in many blocks.
  for (int i = 0; i < 300000; ++i) sjis += "a,b\r\n";
  std::ofstream(file, std::ios::binary) << sjis;
  const ParsedTable once = ParseTableFile(file.string(), rewriting);
  // One open proves the held head blocks were parsed without reopening the file.
  EXPECT_EQ(opens, 1);
  EXPECT_EQ(once.codePage, 932);
  // One first line plus 300000 lines, plus row 0, gives 300002 rows.
  EXPECT_EQ(once.rowCount, 300002);
  EXPECT_EQ(once.columns[1].get(1), "東京");
  EXPECT_EQ(once.columns[2].get(300001), "b");

  std::string ascii;
  while (ascii.size() <= (std::size_t{16} << 20)) ascii += "a,b\r\n";
  std::ofstream(file, std::ios::binary | std::ios::trunc) << ascii;
  opens = 0;
  // The second open rewrites the file, so the read is refused with TextFileError.
  EXPECT_THROW(ParseTableFile(file.string(), rewriting), TextFileError);
  EXPECT_EQ(opens, 2);
  // The ASCII file is written back, then read with the plain opener, and the size out-parameter is
  // checked.
  std::ofstream(file, std::ios::binary | std::ios::trunc) << ascii;
  std::uint64_t size = 0;
  const ParsedTable twice = ParseTableFile(file.string(), OpenFileBytes, &size);
  EXPECT_EQ(size, ascii.size());
  // A file that stays ASCII to its end settles on 1252.
  EXPECT_EQ(twice.codePage, 1252);
  // Each line is 5 bytes, so there are ascii.size()/5 data rows, plus row 0.
  EXPECT_EQ(static_cast<std::size_t>(twice.rowCount), ascii.size() / 5 + 1);
  fs::remove(file);
}

// The file's size only sizes the read: a file that grew or shrank since it
// was opened is read to its end all the same.
TEST(ReadFileBytes, ReadsToTheEndWhateverTheSizeSaid) {
  std::string bytes;
  // i*7 cut down to char cycles through every byte value, NUL included.
  for (int i = 0; i < 20000; ++i) bytes += static_cast<char>(i * 7);
  // Size hints of zero, below, equal to, just above and far above the real 20000 bytes.
  for (const std::uint64_t hint :
       {std::uint64_t{0}, std::uint64_t{1}, std::uint64_t{4095}, std::uint64_t{19999}, std::uint64_t{20000},
        std::uint64_t{20001}, std::uint64_t{1} << 20}) {
    // Read steps below, near and far above the reader's buffer sizes.
    for (const std::size_t step : {std::size_t{1000}, std::size_t{4096}, std::size_t{1} << 20}) {
      const ByteSourceOpener open = [&](const std::string&) {
        return std::make_unique<ScriptedSource>(bytes, step, false, hint);
      };
      EXPECT_TRUE(ReadFileBytes("x.csv", open) == bytes) << "size " << hint << ", pieces of " << step;
    }
  }
  // A source with no bytes gives an empty string, whatever the hint.
  const ByteSourceOpener none = [](const std::string&) {
    return std::make_unique<ScriptedSource>("", 7, false, 0);
  };
  EXPECT_EQ(ReadFileBytes("x.csv", none), "");
}

TEST(CountLineBreakBytes, CountsEveryByteOfEveryLength) {
  // A fixed seed makes the random texts the same on every run.
  std::mt19937 random(20261213);
  // NUL and high bytes are mixed in with CR and LF, so the counter must look only for the two
  // break bytes.
  const char alphabet[] = {'\n', '\r', 'a', '\0', '\xFF', '\x8D', '\x8A'};
  // Long enough for the counters to be summed more than once.
  for (const std::size_t size :
       {std::size_t{0}, std::size_t{1}, std::size_t{15}, std::size_t{16}, std::size_t{17},
        std::size_t{255 * 16}, std::size_t{255 * 16 + 5}, std::size_t{100000}}) {
    for (int round = 0; round < 3; ++round) {
      std::string text(size, 'a');
      // Index 0, 1 or 2 picks LF, CR or 'a' as the byte that fills three of every four places.
      const std::size_t mostly = random() % 3;  // mostly line feeds, mostly CRs, or mixed
      for (char& c : text) c = random() % 4 != 0 ? alphabet[mostly] : alphabet[random() % sizeof alphabet];
      // Nonzero starting values show that the counts are added to the totals.
      std::uint64_t lf = 5;
      std::uint64_t cr = 7;  // added to, not replaced
      CountLineBreakBytes(text, lf, cr);
      EXPECT_EQ(lf, 5 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\n'))) << size;
      EXPECT_EQ(cr, 7 + static_cast<std::uint64_t>(std::count(text.begin(), text.end(), '\r'))) << size;
    }
  }
}

// A file is streamed in two passes; the table must be the one its bytes
// parse to in memory, for every real table and every fixture.
TEST(ParseTableFile, StreamedFileIsTheTableOfItsBytes) {
  std::vector<fs::path> files;
  // The directory iterator does not recurse, so subfolders such as import are skipped by the
  // is_regular_file check below.
  for (const auto& entry : fs::directory_iterator(VELMORA_TEST_DATA_DIR)) files.push_back(entry.path());
  const fs::path shared = fs::path(VELMORA_SHARED_DIR) / "data" / "csv";
  if (fs::is_directory(shared))
    for (const auto& entry : fs::directory_iterator(shared)) files.push_back(entry.path());
  // At least one file must be found, or the comparison would prove nothing.
  ASSERT_FALSE(files.empty());
  for (const auto& file : files) {
    if (!fs::is_regular_file(file)) continue;
    SCOPED_TRACE(file.string());
    std::uint64_t size = 0;
    const ParsedTable streamed = ParseTableFile(file.string(), OpenFileBytes, &size);
    // The in-memory reference: the whole file is read as bytes and parsed in one call.
    const std::string bytes = ReadFileBytes(file.string());
    const ParsedTable whole = ParseTableBytes(bytes);
    EXPECT_EQ(size, bytes.size());
    EXPECT_EQ(streamed.codePage, whole.codePage);
    EXPECT_EQ(streamed.encodingName, whole.encodingName);
    EXPECT_EQ(streamed.unbalancedQuoteLine, whole.unbalancedQuoteLine);
    // ASSERT stops at a size mismatch, so the cell loops never index past either table.
    ASSERT_EQ(streamed.rowCount, whole.rowCount);
    ASSERT_EQ(streamed.colCount, whole.colCount);
    for (int c = 0; c < whole.colCount; ++c)
      for (int r = 0; r < whole.rowCount; ++r)
        ASSERT_EQ(streamed.columns[c].get(r), whole.columns[c].get(r)) << "cell (" << c << ", " << r << ")";
  }
}

TEST(ParseTableFile, ErrorsNameTheFile) {
  const std::string missing = Fixture("no_such_file.csv");
  try {
    // The missing file must throw; FAIL returns from the test if it does not.
    ParseTableFile(missing);
    FAIL() << "no error";
  } catch (const TextFileError& e) {
    // The error carries the exact path it was given, and its message contains that path.
    EXPECT_EQ(e.path(), missing);
    EXPECT_NE(std::string(e.what()).find(missing), std::string::npos) << e.what();
  }
  const ByteSourceOpener failing = [](const std::string&) {
    // Every byte is delivered before the throw, so a read failure at the end must not be treated
    // as a normal end of file.
    return std::make_unique<ScriptedSource>("a,b\r\n", 2, true);
  };
  EXPECT_THROW(ParseTableFile("scripted.csv", failing), TextFileError);
  EXPECT_THROW(ReadTextFile("scripted.csv", failing), TextFileError);
  // A read that fails only after the encoding is settled, while the text is
  // decoded (ahead of the parser, on a thread of its own): the error still
  // reaches the caller.
  int opens = 0;
  // A non-ASCII head settles the encoding at once. The 3 MB of ASCII after it are read in
  // 4096-byte steps, and the failure comes only at the very end.
  const ByteSourceOpener failingWhileDecoding = [&](const std::string&) {
    ++opens;
    return std::make_unique<ScriptedSource>("\x93\x8C\x8B\x9E\r\n" + std::string(3000000, 'a') + "\r\n", 4096,
                                            true);
  };
  EXPECT_THROW(ParseTableFile("scripted.csv", failingWhileDecoding), TextFileError);
  // One open shows the failure is passed up to the caller and the file is not read again.
  EXPECT_EQ(opens, 1);
  // A directory path must throw TextFileError too.
  EXPECT_THROW(ParseTableFile(VELMORA_TEST_DATA_DIR), TextFileError);  // a folder
}

TEST(ReadTextFile, DecodesAndNamesTheEncoding) {
  const TextFileContent utf8 = ReadTextFile(Fixture("utf8_nobom_degree.csv"));
  EXPECT_EQ(utf8.codePage, 65001);
  EXPECT_EQ(utf8.encodingName, "65001 (UTF-8)");
  // The first five bytes of the decoded text are "lat" and the two-byte UTF-8 degree sign.
  EXPECT_EQ(utf8.text.substr(0, 5), "lat°");
  const TextFileContent binary = ReadTextFile(Fixture("binary.dat"));
  // A binary file gives code page 0, empty text and an empty encoding name.
  EXPECT_EQ(binary.codePage, 0);
  EXPECT_EQ(binary.text, "");
  EXPECT_EQ(binary.encodingName, "");
}

TEST(LooksBinary, ExtensionThenControlBytes) {
  EXPECT_TRUE(LooksBinary(Fixture("binary.dat")));
  EXPECT_FALSE(LooksBinary(Fixture("text_with_other_ext.txt")));
  EXPECT_FALSE(LooksBinary(Fixture("empty.csv")));
  // .csv and .gpx (any letter case) are never binary, whatever they hold.
  const ByteSourceOpener controls = [](const std::string&) {
    // Twenty control bytes, which the rule below counts as binary, delivered in one read.
    return std::make_unique<ScriptedSource>(std::string(20, '\x01'), 255, false);
  };
  EXPECT_FALSE(LooksBinary("x.CSV", controls));
  EXPECT_FALSE(LooksBinary("x.Gpx", controls));
  // "/tmp/.csv" counts as a .csv name, so its content is never checked.
  EXPECT_FALSE(LooksBinary("/tmp/.csv", controls));
  // Only the last path element counts: "data" has no extension, so the control bytes decide.
  EXPECT_TRUE(LooksBinary("/tmp/x.csv/data", controls));
  EXPECT_TRUE(LooksBinary("x.bin", controls));
  // More than five counted bytes; tab, CR, LF, VT and FF do not count.
  const struct {
    const char* name;
    std::string bytes;
    bool binary;
  } cases[] = {
      {"five control bytes", std::string(5, '\x02') + "text", false},
      {"six control bytes", std::string(6, '\x02') + "text", true},
      {"layout characters", "\t\n\v\f\r\t\n\v\f\r", false},
      {"0xFD-0xFF and 0x7F count", "\xFD\xFE\xFF\x7F\x7F\x7F", true},
      {"bytes after 255 are not read", std::string(255, 'a') + std::string(10, '\x01'), false},
  };
  for (const auto& c : cases) {
    const ByteSourceOpener open = [&](const std::string&) {
      // A step of 7 makes the 255-byte window span many reads.
      return std::make_unique<ScriptedSource>(c.bytes, 7, false);
    };
    EXPECT_EQ(LooksBinary("x.dat", open), c.binary) << c.name;
  }
}

}  // namespace
}  // namespace velmora::grid
