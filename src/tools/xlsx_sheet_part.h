#pragma once
// The worksheet part of the exported table ("xl/worksheets/sheet1.xml"),
// written row by row to a file, so that memory stays that of one row.
//
// - Grid rows 1 … last and columns 1 … last (the letter row and the record
//   numbers are left out) from cell A1.
// - An empty cell is a blank cell; a text that IsExactXlsxNumber accepts,
//   once its leading and trailing blanks (TrimBlanks) are left off, is a
//   number, written as that text; any other text is an inline string:
//   "_xHHHH_" protected as xlsx_text.h says, every control character but tab
//   and line feed written as "_xHHHH_" (upper-case digits), "&", "<" and ">"
//   as entities, and xml:space="preserve" when it starts or ends with a
//   space, tab or line feed. A text of more than 32,767 characters (counted
//   after the protection) is refused with XlsxExportError, as spreadsheet
//   programs hold no more.
// - Every cell has the cell format of its edges (XlsxEdgeFormat): thin
//   borders around the range, hairlines inside.
// - Columns fitted to their texts (wide characters count two); an auto
//   filter over the range; the first row frozen when the table has a title
//   row; no gridlines.
//
// The column widths lead the part, so they are measured over the whole grid
// before the first row is written.

#include <cstdio>
#include <string>
#include <vector>

#include "grid/grid.h"

namespace velmora::tools {

/// Longest cell text a spreadsheet holds, in characters.
inline constexpr std::size_t kXlsxTextLimit = 32767;

/// The column name of zero-based column `index` as spreadsheets write it:
/// "A" … "Z", "AA" … .
std::string XlsxColumnName(int index);

/// The width stored for a column whose texts are at most `cells` character
/// cells wide (before the conversion spreadsheet programs apply to
/// widths in characters of the default font: 7-pixel digits, 5 pixels of
/// padding, in 1/256 of a character).
double XlsxColumnWidth(double cells);

class XlsxSheetPartWriter {
 public:
  /// Measures the columns of `grid` and writes everything before the first
  /// row to `out` (which stays the caller's). Throws XlsxExportError when the
  /// file cannot be written.
  XlsxSheetPartWriter(std::FILE* out, const grid::GridSnapshot& grid, bool titleRow);

  /// Writes grid row `row` (1 … rowCount() − 1, in order).
  void writeRow(int row);
  /// Writes everything after the last row and flushes `out`.
  void finish();

 private:
  void appendCell(int col, int row);
  void flush();

  std::FILE* out_;
  const grid::GridSnapshot& grid_;
  int lastRow_;
  int lastCol_;
  std::vector<std::string> columnNames_;  // "A", "B", … of grid columns 1 … last
  std::string buffer_;                    // rows not yet written to `out_`
  std::string escaped_;                   // the protected form of one text, reused
};

}  // namespace velmora::tools
