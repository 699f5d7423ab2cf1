// The worksheet part as written byte by byte: how each kind of cell text is
// stored (numbers, blanks, escapes, entities, control characters, kept
// spaces), the text length limit, column names, widths and references.

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>

#include "support/fill_document.h"
#include "tools/xlsx_export.h"
#include "tools/xlsx_sheet_part.h"
#include "tools/xlsx_workbook_package.h"

namespace velmora::tools {
namespace {

using testsupport::FillDocument;

// The part written for a titled one-column table whose only data cell is
// `text` (cell A2).
std::string SheetPartOf(const std::string& text) {
  // FillDocument gets a title row and one data row, so the grid's row 0 holds "title" and row 1
  // holds `text`, which lands in cell A2 of the sheet.
  grid::TableDocument doc;
  FillDocument(doc, {{"title"}, {text}}, true);
  const grid::GridSnapshot cells = doc.grid().snapshot();
  // std::tmpfile gives an anonymous file that is removed when closed; the unique_ptr closes it
  // with std::fclose on every return, including when the writer throws, which the length test
  // relies on.
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::tmpfile(), &std::fclose);
  XlsxSheetPartWriter writer(file.get(), cells, true);
  // The loop starts at the first data row, and finish() is called once after every row is written.
  for (int row = 1; row < cells.rowCount(); ++row) writer.writeRow(row);
  writer.finish();
  // The writer has written through the FILE, so the position must go back to the start before the
  // part can be read back.
  std::rewind(file.get());
  std::string part;
  char buffer[4096];
  while (const std::size_t n = std::fread(buffer, 1, sizeof buffer, file.get())) part.append(buffer, n);
  return part;
}

// The element of cell A2 in the part.
std::string CellA2(const std::string& part) {
  // A part without A2 yields a marker text that no expected value equals, so the comparison fails
  // with a readable message.
  const std::size_t start = part.find("<c r=\"A2\"");
  if (start == std::string::npos) return "(no A2)";
  const std::size_t tagEnd = part.find('>', start);
  // A self-closing element ends just past its '>'; otherwise the cell runs through its "</c>",
  // whose 4 characters are added so the close tag is included. An empty cell such as cell + "/>"
  // takes the first branch.
  const std::size_t end = part[tagEnd - 1] == '/' ? tagEnd + 1 : part.find("</c>", start) + 4;
  return part.substr(start, end - start);
}

TEST(XlsxSheetPart, EachKindOfTextIsStoredSoThatItReadsBackAsTheCell) {
  // A2 is the last row and the only column: thin bottom, left and right.
  const std::string cell =
      "<c r=\"A2\" s=\"" + std::to_string(XlsxEdgeFormat(false, true, true, true)) + "\"";
  // Plain inline-string form, for texts that neither start nor end with white space.
  const auto text = [&](const std::string& stored) {
    return cell + " t=\"inlineStr\"><is><t>" + stored + "</t></is></c>";
  };
  // Adds xml:space="preserve" so that XML readers keep white space at the ends. " lead" and
  // "\tx\ny" take this form, but "x\r" does not: its carriage return is stored as _x000D_, and the
  // text then ends with '_'.
  const auto kept = [&](const std::string& stored) {
    return cell + " t=\"inlineStr\"><is><t xml:space=\"preserve\">" + stored + "</t></is></c>";
  };
  const struct {
    const char* name;
    std::string in;
    std::string stored;
  } cases[] = {
      {"an empty cell is blank", "", cell + "/>"},
      {"a number is its own text", "35.681236", cell + "><v>35.681236</v></c>"},
      {"a small number keeps its digits", "0.00000000000001", cell + "><v>0.00000000000001</v></c>"},
      {"a negative whole number", "-1", cell + "><v>-1</v></c>"},
      {"a number padded with blanks is the number", "         35.681382", cell + "><v>35.681382</v></c>"},
      {"trailing blanks and a tab around a number", "\t-139.5  ", cell + "><v>-139.5</v></c>"},
      {"an ideographic space before a number",
       "\xE3\x80\x80"
       "12",
       cell + "><v>12</v></c>"},
      {"blanks alone stay a text", "   ", kept("   ")},
      {"a blank inside digits stays a text", "1 2", text("1 2")},
      {"a padded number that is not exact stays a text", " 1.50", kept(" 1.50")},
      {"leading zeros stay a text", "007", text("007")},
      {"a formula stays a text", "=SUM(A1)", text("=SUM(A1)")},
      {"Japanese text", "東京タワー", text("東京タワー")},
      {"entities", "<&>\"'", text("&lt;&amp;&gt;\"'")},
      {"a literal escape sequence is protected", "_x0041_", text("_x005F_x0041_")},
      {"an underscore alone is plain", "a_b", text("a_b")},
      {"control characters become escapes",
       "a\x01"
       "b\x1f\rc",
       text("a_x0001_b_x001F__x000D_c")},
      {"a protected sequence next to a control character", "_x0041_\x02", text("_x005F_x0041__x0002_")},
      {"a NUL is an escape, not the end", std::string("a\0b", 3), text("a_x0000_b")},
      {"tab and line feed stay, kept at an end", "\tx\ny", kept("\tx\ny")},
      {"a leading space is kept", " lead", kept(" lead")},
      {"a trailing space is kept", "trail ", kept("trail ")},
      {"a trailing carriage return is an escape, no space", "x\r", text("x_x000D_")},
      {"DEL passes", "\x7f", text("\x7f")},
  };
  // Every case builds its own document and part. An input that already has the form of an escape,
  // such as _x0041_, gets its leading underscore stored as _x005F_ so that a reader does not turn
  // it into 'A'. Control characters, NUL included, become _xHHHH_.
  for (const auto& c : cases) EXPECT_EQ(CellA2(SheetPartOf(c.in)), c.stored) << c.name;
}

TEST(XlsxSheetPart, TheLayoutAroundTheRows) {
  grid::TableDocument doc;
  // The rows are a header, a row with half-width katakana and 1, and a row whose first cell is
  // empty; that cell must still appear as a styled empty cell, which the A3 piece checks.
  FillDocument(doc, {{"名称", "値"}, {"ｶﾀｶﾅ", "1"}, {"", "x"}}, true);
  std::unique_ptr<std::FILE, decltype(&std::fclose)> file(std::tmpfile(), &std::fclose);
  const grid::GridSnapshot cells = doc.grid().snapshot();
  {
    // The writer lives in its own block, so it is destroyed before the file is rewound and read.
    XlsxSheetPartWriter writer(file.get(), cells, true);
    for (int row = 1; row < cells.rowCount(); ++row) writer.writeRow(row);
    writer.finish();
  }
  std::rewind(file.get());
  // Reads at most 8192 bytes in one call, then shrinks the string to the count that fread
  // returned.
  std::string part(8192, '\0');
  part.resize(std::fread(part.data(), 1, part.size(), file.get()));
  // Each piece is looked up on its own, so only presence is checked, not order. The dimension and
  // the filter both span A1:B3, which is two columns, the header and two data rows. ySplit="1"
  // freezes the header row.
  for (const char* piece : {
           "<dimension ref=\"A1:B3\"/>",
           "<pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>",
           "showGridLines=\"0\"",
           // "名称" is 4 cells wide, "ｶﾀｶﾅ" (half-width) 4 as well, "値" 2.
           "<col min=\"1\" max=\"1\" width=\"8.28515625\" customWidth=\"1\"/>",
           "<col min=\"2\" max=\"2\" width=\"6\" customWidth=\"1\"/>",
           "<row r=\"3\"><c r=\"A3\" s=\"7\"/>",
           "<autoFilter ref=\"A1:B3\"/>",
       })
    EXPECT_NE(part.find(piece), std::string::npos) << piece << "\n" << part;
}

TEST(XlsxSheetPart, TextsLongerThanASpreadsheetHoldsAreRefused) {
  // The cases sit at the limit and one past it. The count is of characters, not bytes, so 32,767
  // three-byte "あ" pass.
  const struct {
    const char* name;
    std::string text;
    bool refused;
  } cases[] = {
      {"32,767 characters", std::string(32767, 'x'), false},
      {"32,768 characters", std::string(32768, 'x'), true},
      {"32,767 wide characters (98,301 bytes)",
       [] {
         std::string s;
         for (int i = 0; i < 32767; ++i) s += "あ";
         return s;
       }(),
       false},
      {"32,767 characters that the protection makes longer", "_x0041_" + std::string(32760, 'x'), true},
  };
  // The protected case starts at 7 + 32,760 = 32,767 characters, but _x0041_ is stored as
  // _x005F_x0041_, which is 6 longer, giving 32,773; the limit therefore applies to the stored
  // text.
  for (const auto& c : cases) {
    if (c.refused)
      EXPECT_THROW(SheetPartOf(c.text), XlsxExportError) << c.name;
    else
      EXPECT_NO_THROW(SheetPartOf(c.text)) << c.name;
  }
}

// A scratch file whose buffered bytes cannot reach the disk (a full disk:
// /dev/full takes writes into the buffer and fails when it is flushed)
// fails the sheet at its end, never a short sheet taken for the whole.
TEST(XlsxSheetPart, AScratchFileThatCannotBeFlushedFailsTheSheet) {
  std::unique_ptr<std::FILE, decltype(&std::fclose)> full(std::fopen("/dev/full", "wb"), &std::fclose);
  if (!full) GTEST_SKIP() << "no /dev/full";
  // A 1 MiB fully buffered stream keeps this small sheet's bytes in the buffer, so no write fails
  // until the flush. setvbuf has to come before any output on the stream.
  ASSERT_EQ(std::setvbuf(full.get(), nullptr, _IOFBF, 1 << 20), 0);
  grid::TableDocument doc;
  FillDocument(doc, {{"a", "b"}, {"1", "2"}, {"3", "4"}}, true);
  const grid::GridSnapshot cells = doc.grid().snapshot();
  XlsxSheetPartWriter writer(full.get(), cells, true);
  // Rows are written outside the try, so a throw here fails the test; the failure is expected only
  // from finish().
  for (int row = 1; row < cells.rowCount(); ++row) writer.writeRow(row);
  try {
    writer.finish();
    // Reached only if finish() returned normally despite the failed flush.
    ADD_FAILURE() << "the sheet was taken as written";
  } catch (const XlsxExportError& e) {
    EXPECT_STREQ(e.what(), "cannot write the sheet");
  }
}

TEST(XlsxSheetPart, ColumnNamesWidthsAndReferences) {
  const std::pair<int, const char*> names[] = {{0, "A"},   {25, "Z"},   {26, "AA"},
                                               {51, "AZ"}, {701, "ZZ"}, {702, "AAA"}};
  // Indexes are zero-based, and the letters count like a base-26 number without a zero digit: 25
  // is Z, 26 is AA, 701 (26 + 26 × 26 − 1) is ZZ and 702 is AAA.
  for (const auto& [index, name] : names) EXPECT_EQ(XlsxColumnName(index), name) << index;
  // Text widths in character cells, and the stored widths (in 1/256 of a
  // character, as spreadsheet programs store them).
  const std::pair<double, double> widths[] = {
      {0, 3.7109375}, {8, 12.85546875}, {10, 15.28515625}, {1000, 255.7109375}};
  // EXPECT_EQ on doubles asks for an exact match, which these fractions in 1/256 steps allow.
  for (const auto& [cells, width] : widths) EXPECT_EQ(XlsxColumnWidth(cells), width) << cells;
  // The arguments read as a row count and then a column count: {9, 5} covers 9 rows and columns A
  // to E. A single cell {1, 1} is written as one reference, not as A1:A1.
  EXPECT_EQ(XlsxRangeReference({1, 1}), "A1");
  EXPECT_EQ(XlsxRangeReference({9, 5}), "A1:E9");
  // The flag makes both corners absolute with $; 28 columns end at AB, which is index 27.
  EXPECT_EQ(XlsxRangeReference({1000000, 28}, true), "$A$1:$AB$1000000");
}

}  // namespace
}  // namespace velmora::tools
