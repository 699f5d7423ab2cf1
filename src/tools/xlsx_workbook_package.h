#pragma once
// The package of a one-sheet workbook around a worksheet part written
// elsewhere (xlsx_sheet_part.h): the content types, the relationships, the
// workbook with its one sheet and the filter range as the sheet's defined
// name, and the styles.
//
// Styles: cell format 0 is the default (Calibri 11); cell formats 1 … 16
// are "ＭＳ Ｐ明朝" 12 with shrink-to-fit, one for each combination of
// outer edges (XlsxEdgeFormat): a thin border on an edge of the range, a
// hairline elsewhere.
//
// The package is a ZIP archive written by libzip; the worksheet part, nearly
// all of the package, is deflated at level 1 (a large table's sheet saves
// several times faster than at the default level, the file a little
// larger).

#include <atomic>
#include <cstdio>
#include <string>

namespace velmora::tools {

/// The cell format of a cell on the given edges of the range.
int XlsxEdgeFormat(bool top, bool bottom, bool left, bool right);

struct XlsxSheetRange {
  int rows = 1;  ///< rows of the range from row 1
  int cols = 1;  ///< columns of the range from column A
};

/// The range as a reference: "A1:C3", or "A1" for one cell; with `absolute`
/// "$A$1:$C$3".
std::string XlsxRangeReference(const XlsxSheetRange& range, bool absolute = false);

struct XlsxPackageParts {
  std::string sheetName;      ///< the one sheet's name
  XlsxSheetRange filter;      ///< the auto filter's range
  bool macroEnabled = false;  ///< declare the macro-enabled workbook type (".xlsm"; no macros)
};

/// Writes the package to `path` (which must not exist; libzip writes a
/// temporary file beside it and renames it at the end) with the worksheet
/// part read from `sheet`, which is read from its start and closed.
/// Returns false when `stop` became true while writing (nothing is left at
/// `path` then); throws XlsxExportError when writing fails.
bool WriteXlsxPackage(const std::string& path, const XlsxPackageParts& parts, std::FILE* sheet,
                      const std::atomic<bool>& stop);

}  // namespace velmora::tools
