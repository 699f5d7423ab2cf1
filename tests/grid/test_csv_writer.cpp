// The comma and tab save: quoting, the single-empty-cell row, CR LF, and the
// UTF-16 file reading back with the same cells.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "grid/csv_writer.h"
#include "grid/grid.h"
#include "grid/table_parser.h"
#include "grid/text_file.h"

namespace velmora::grid {
namespace {

namespace fs = std::filesystem;

Grid MakeGrid(const std::vector<std::vector<std::string>>& rows) {
  Grid g;
  std::size_t cols = 0;
  for (const auto& r : rows) cols = std::max(cols, r.size());
  g.resize(static_cast<int>(cols) + 1, static_cast<int>(rows.size()) + 1);
  g.setCell(1, 0, "A");  // the letter row is never written
  for (std::size_t r = 0; r < rows.size(); ++r) {
    g.setCell(0, static_cast<int>(r) + 1, std::to_string(r + 1));
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      g.setCell(static_cast<int>(c) + 1, static_cast<int>(r) + 1, rows[r][c]);
  }
  return g;
}

TEST(QuoteCsvCell, QuotesWhenNeeded) {
  const struct {
    const char* cell;
    char delimiter;
    const char* written;
  } cases[] = {
      {"plain", ',', "plain"},
      {"", ',', ""},
      {"a b", ',', "\"a b\""},
      {"a,b", ',', "\"a,b\""},
      {"a,b", '\t', "a,b"},
      {"a\tb", '\t', "\"a\tb\""},
      {"say \"hi\"", ',', "\"say \"\"hi\"\"\""},
      {"line\nbreak", ',', "\"line\nbreak\""},
      {"\x7F", ',', "\"\x7F\""},
      {"東京都", ',', "東京都"},
      {"全角　空白", ',', "全角　空白"},
  };
  for (const auto& c : cases) EXPECT_EQ(QuoteCsvCell(c.cell, c.delimiter), c.written) << c.cell;
}

TEST(CsvText, RowsAndColumnsWithoutNumbersAndLetters) {
  EXPECT_EQ(CsvText(MakeGrid({{"No", "名称"}, {"1", "a b"}, {"2", ""}}), ','),
            "No,名称\r\n1,\"a b\"\r\n2,\r\n");
  EXPECT_EQ(CsvText(MakeGrid({{"x,y", "z"}}), '\t'), "x,y\tz\r\n");
  // A row that is a single empty cell is written as two quotes.
  EXPECT_EQ(CsvText(MakeGrid({{"a"}, {""}, {"b"}}), ','), "a\r\n\"\"\r\nb\r\n");
  EXPECT_EQ(CsvText(Grid(), ','), "");
}

TEST(WriteCsvFileUtf16, ReadsBackAsUtf16WithTheSameCells) {
  const Grid grid = MakeGrid({{"名称", "緯度", "メモ"},
                              {"駅前, 北口", "35.681236", "say \"hi\""},
                              {"😀 emoji", "", "two  spaces"},
                              {"", "", ""}});
  const std::string path = (fs::temp_directory_path() / "velmora_test_save.csv").string();
  WriteCsvFileUtf16(grid, path, ',');
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str().substr(0, 2), "\xFF\xFE");
  EXPECT_EQ(bytes.str().substr(bytes.str().size() - 4), std::string("\r\0\n\0", 4));

  const ParsedTable t = ParseTableFile(path);
  EXPECT_EQ(t.codePage, 1200);
  ASSERT_EQ(t.rowCount, grid.rowCount());
  ASSERT_EQ(t.colCount, grid.colCount());
  for (int r = 1; r < grid.rowCount(); ++r)
    for (int c = 1; c < grid.colCount(); ++c)
      EXPECT_EQ(t.columns[c].get(r), grid.cell(c, r)) << c << "," << r;
  fs::remove(path);
}

TEST(WriteCsvFileUtf16, UnwritablePathNamesTheFile) {
  const std::string path = "/nonexistent-folder/velmora/save.csv";
  try {
    WriteCsvFileUtf16(MakeGrid({{"a"}}), path, ',');
    FAIL() << "no error";
  } catch (const TextFileError& e) {
    EXPECT_EQ(e.path(), path);
  }
}

// The streamed text against the text put together by hand, for grids whose
// cells and rows cross the writer's buffer: a long quoted cell with quotes
// on both sides of a block edge, a cell longer than the buffer, and many
// short rows.
TEST(WriteCsv, StreamsTheSameBytesAsTheWholeText) {
  const std::string longQuoted = std::string(300000, 'x') + "\"" + std::string(70000, ' ') + "\"";
  const std::string longPlain(600000, 'y');
  std::vector<std::vector<std::string>> many;
  std::string manyText;
  for (int i = 0; i < 40000; ++i) {
    many.push_back({std::to_string(i), i % 7 == 0 ? "a,b" : "東京都", i % 5 == 0 ? "" : "z"});
    manyText +=
        std::to_string(i) + (i % 7 == 0 ? ",\"a,b\"," : ",東京都,") + (i % 5 == 0 ? "" : "z") + "\r\n";
  }
  // Enough rows for a file to be made in chunks on several threads, with
  // cells longer than a chunk's buffer here and there.
  std::vector<std::vector<std::string>> manyLong;
  std::string manyLongText;
  for (int i = 0; i < 9000; ++i) {
    const bool isLong = i % 1999 == 0;
    manyLong.push_back({isLong ? longPlain : std::to_string(i), isLong ? longQuoted : "q\"q"});
    manyLongText += (isLong ? longPlain : std::to_string(i)) + "," +
                    (isLong ? "\"" + std::string(300000, 'x') + "\"\"" + std::string(70000, ' ') + "\"\"\""
                            : "\"q\"\"q\"") +
                    "\r\n";
  }
  const struct {
    const char* name;
    std::vector<std::vector<std::string>> rows;
    char delimiter;
    std::string expected;
  } cases[] = {
      {"long quoted",
       {{"a", longQuoted}, {"b", "c"}},
       ',',
       "a,\"" + std::string(300000, 'x') + "\"\"" + std::string(70000, ' ') + "\"\"\"\r\nb,c\r\n"},
      {"longer than the buffer",
       {{longPlain}, {""}, {longPlain}},
       '\t',
       longPlain + "\r\n\"\"\r\n" + longPlain + "\r\n"},
      {"many rows", many, ',', manyText},
      {"many rows, long cells among them", manyLong, ',', manyLongText},
  };
  for (const auto& c : cases) {
    const Grid grid = MakeGrid(c.rows);
    std::ostringstream streamed;
    EXPECT_TRUE(WriteCsv(grid, c.delimiter, streamed)) << c.name;
    EXPECT_TRUE(streamed.str() == c.expected) << c.name;
    EXPECT_TRUE(CsvText(grid, c.delimiter) == c.expected) << c.name;

    const std::string path = (fs::temp_directory_path() / "velmora_test_stream.csv").string();
    WriteCsvFile(grid, path, c.delimiter);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str() == c.expected) << c.name;
    fs::remove(path);
  }
}

// The writer tests eight bytes at a time: every byte value at every position
// of cells around that width must be quoted exactly when the single cell is.
TEST(WriteCsv, QuotesByTheSameBytesAsASingleCell) {
  for (const char delimiter : {',', '\t'}) {
    for (int value = 0; value < 256; ++value) {
      for (const std::size_t size : {1u, 7u, 8u, 9u, 16u, 19u}) {
        for (std::size_t at = 0; at < size; ++at) {
          std::string cell(size, at % 2 == 0 ? 'a' : '\xE3');
          cell[at] = static_cast<char>(value);
          const std::string expected = QuoteCsvCell(cell, delimiter) + delimiter + "x\r\n";
          ASSERT_EQ(CsvText(MakeGrid({{cell, "x"}}), delimiter), expected)
              << "byte " << value << " at " << at << " of " << size;
        }
      }
    }
  }
}

TEST(WriteCsv, FailedWritesAreReported) {
  const Grid grid = MakeGrid({{std::string(1 << 20, 'a')}});
  std::ostringstream closed;
  closed.setstate(std::ios::badbit);
  EXPECT_FALSE(WriteCsv(grid, ',', closed));
  // One large cell, and rows enough to be written in chunks.
  std::vector<std::vector<std::string>> rows(50000, {"row", "text"});
  for (const Grid& g : {grid, MakeGrid(rows)}) {
    for (const std::string path : {"/nonexistent-folder/velmora/save.csv", "/dev/full"}) {
      if (path == "/dev/full" && !fs::exists(path)) continue;
      try {
        WriteCsvFile(g, path, ',');
        ADD_FAILURE() << "no error for " << path << " (" << g.rowCount() << " rows)";
      } catch (const TextFileError& e) {
        EXPECT_EQ(e.path(), path);
      }
    }
  }
}

// The UTF-16 save converts block by block as the CSV text streams out: the
// blocks end anywhere, inside a character too, and the bytes must be those
// of the whole text converted at once.
TEST(WriteCsvUtf16, StreamsTheBytesOfTheWholeTextConverted) {
  std::vector<std::vector<std::string>> rows;
  for (int i = 0; i < 30000; ++i)
    rows.push_back({std::to_string(i), i % 3 == 0 ? "東京都千代田区" : "\xF0\x9F\x98\x80x",
                    i % 11 == 0 ? "a \"b\"" : "é"});
  rows.push_back({std::string(300000, 'y') + "\xE3\x81\x82"});
  const Grid grid = MakeGrid(rows);
  for (const char delimiter : {',', '\t'}) {
    std::string streamed;
    int blocks = 0;
    WriteCsvUtf16(grid, delimiter, [&](std::string_view bytes) {
      streamed.append(bytes);
      ++blocks;
    });
    EXPECT_GT(blocks, 3);
    EXPECT_TRUE(streamed == Utf16LeWithBom(CsvText(grid, delimiter))) << delimiter;

    const std::string path = (fs::temp_directory_path() / "velmora_test_stream16.csv").string();
    WriteCsvFileUtf16(grid, path, delimiter);
    std::ifstream in(path, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_TRUE(bytes.str() == streamed) << delimiter;
    fs::remove(path);
  }
}

// U+FEFF in a cell is text: only the mark the writer puts first is a mark.
TEST(WriteCsvUtf16, KeepsAByteOrderMarkCharacterOfTheFirstCell) {
  EXPECT_EQ(Utf16LeWithBom("\xEF\xBB\xBF"
                           "a"),
            std::string("\xFF\xFE\xFF\xFE"
                        "a\0",
                        6));
  std::string streamed;
  WriteCsvUtf16(MakeGrid({{"\xEF\xBB\xBFx"}}), ',', [&](std::string_view bytes) { streamed.append(bytes); });
  EXPECT_EQ(streamed, std::string("\xFF\xFE\xFF\xFE"
                                  "x\0\r\0\n\0",
                                  10));
}

TEST(Utf16LeWithBom, EncodesSurrogatesAndReplacesBadBytes) {
  EXPECT_EQ(Utf16LeWithBom("a"), std::string("\xFF\xFE"
                                             "a\0",
                                             4));
  EXPECT_EQ(Utf16LeWithBom("\xF0\x9F\x98\x80"), std::string("\xFF\xFE\x3D\xD8\x00\xDE", 6));
  EXPECT_EQ(Utf16LeWithBom("\xFF"), "\xFF\xFE\xFD\xFF");
  // A character cut off by the end of the text is one bad character.
  EXPECT_EQ(Utf16LeWithBom("a\xE3\x81"), std::string("\xFF\xFE"
                                                     "a\0\xFD\xFF",
                                                     6));
  EXPECT_EQ(Utf16LeWithBom(""), "\xFF\xFE");
}

}  // namespace
}  // namespace velmora::grid
