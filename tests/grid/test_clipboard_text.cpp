// Clipboard text (tab-separated, as a spreadsheet copies it) to CSV text.

#include <gtest/gtest.h>

#include <string>

#include "grid/clipboard_text.h"
#include "grid/table_parser.h"

namespace velmora::grid {
namespace {

// Tabs become commas, and every line end (LF, CR or CR LF) becomes CR LF, including on a last line
// that had none. A cell is quoted only if it holds a comma or a quote. A spreadsheet-quoted cell
// loses its quotes, and its line break becomes a blank. A quote that does not enclose a whole cell
// stays as text and is doubled.
TEST(ClipboardTextToCsv, Conversions) {
  const struct {
    const char* name;
    std::string text;
    std::string csv;
  } cases[] = {
      {"empty", "", ""},
      {"tabs become commas", "No\t緯度\t経度\r\n1\t35.1\t139.2\r\n", "No,緯度,経度\r\n1,35.1,139.2\r\n"},
      {"LF and CR line ends become CR LF", "a\tb\nc\td\re", "a,b\r\nc,d\r\ne\r\n"},
      {"plain cells with blanks stay byte for byte", " a b \t35°10'", " a b ,35°10'\r\n"},
      {"cell with a comma is quoted", "1,234.5\tx", "\"1,234.5\",x\r\n"},
      {"cell with a quote is quoted", "say \"hi\tx", "\"say \"\"hi\",x\r\n"},
      {"empty cells", "\t\t\n", ",,\r\n"},
      {"empty line", "a\n\nb\n", "a\r\n\r\nb\r\n"},
      {"spreadsheet-quoted cell with a line break", "\"two\nlines\"\tx\r\n", "two lines,x\r\n"},
      {"spreadsheet-quoted cell with a tab and quotes", "\"a\tb \"\"c\"\"\"\ty", "\"a\tb \"\"c\"\"\",y\r\n"},
      {"quote that does not close a cell is text", "\"abc\" def\tx", "\"\"\"abc\"\" def\",x\r\n"},
      {"quote never closed is text", "\"abc\tx", "\"\"\"abc\",x\r\n"},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipboardTextToCsv(c.text), c.csv) << c.name;
}

// What the user sees: every clipboard cell in its own grid cell, unchanged.
TEST(ClipboardTextToCsv, CellsArriveUnchangedInTheGrid) {
  // The parsed table gains row 0 and column 0, so two clipboard lines of three cells become 3 rows
  // by 4 columns. The second line therefore lands in row 2, columns 1 to 3. The comma cell is
  // quoted by the conversion and unquoted again by the parser.
  const std::string clip = "名称\t住所\t備考\r\n駅前, 北口\t東京都 千代田区\t\"引用\"\r\n";
  const ParsedTable t = ParseTableText(ClipboardTextToCsv(clip));
  ASSERT_EQ(t.rowCount, 3);
  ASSERT_EQ(t.colCount, 4);
  EXPECT_EQ(t.columns[1].get(2), "駅前, 北口");
  EXPECT_EQ(t.columns[2].get(2), "東京都 千代田区");
  EXPECT_EQ(t.columns[3].get(2), "引用");  // the spreadsheet's own quotes
}

}  // namespace
}  // namespace velmora::grid
