#pragma once
// Writing the table to a spreadsheet workbook (.xlsx), either as a new
// workbook or as a new sheet after the last sheet of an existing one.
//
// Layout: rows 1 … last and columns 1 … last of the grid (the letter row and
// the record numbers are left out) from cell A1; an auto filter on the first
// row; columns fitted to their texts; every cell in "ＭＳ Ｐ明朝" 12 with
// shrink-to-fit; hairline borders inside and thin borders around the range;
// the first row frozen when the table has a title row; no gridlines.
//
// Cells are written as strings, so a text starting with "=", "+", "-" or "@"
// never becomes a formula. A plain decimal number (no leading zeros, no
// exponent, at most 15 significant digits) is written as a number when the
// number reads back as exactly the same text.
//
// Adding a sheet keeps every other part of the existing package as it was:
// the new sheet is spliced into the package (workbook, relationships,
// content types and styles are extended); a package that cannot be extended
// safely is refused with XlsxExportError and left untouched.

#include <stdexcept>
#include <string>
#include <string_view>

#include "grid/command_context.h"
#include "grid/document.h"

namespace velmora::tools {

inline constexpr std::string_view kXlsxFontName = "ＭＳ Ｐ明朝";
inline constexpr double kXlsxFontSize = 12;
inline constexpr std::string_view kFileInUse = "使用中のファイルにはアクセスできません！！";
/// Followed by the file name.
inline constexpr std::string_view kFileReadOnly = "読み取り専用のファイルには書き込めません: ";

class XlsxExportError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

/// The name the workbook is saved under: the chosen name when its upper-cased
/// form contains ".XLS" (a name ending in ".xls" gets "x", as the workbook is
/// an .xlsx package), else the name + ".xlsx".
std::string XlsxFileName(const std::string& chosen);

/// Whether a cell text is written as a number (see above).
bool IsExactXlsxNumber(std::string_view text);

/// Whether the file exists, may be written, and cannot be opened for
/// reading and writing (another program holds it), or an office suite's lock
/// file ".~lock.NAME#" lies beside it. A read-only file is not in use.
bool FileInUse(const std::string& path);

/// What the export does with a workbook that exists under the name, also
/// one that appears while the new workbook is being written (another export
/// to the same name at the same time): the same as when it was there first.
enum class XlsxExistingWorkbook {
  AskToAddSheet,  ///< "にページを追加します" (Yes adds a sheet, Abort ends as Declined)
  Refuse,         ///< ends as Exists; nothing is written
};

struct XlsxExportResult {
  enum class Outcome { NothingToExport, InUse, Declined, Stopped, Written, ReadOnly, Exists };
  Outcome outcome = Outcome::NothingToExport;
  std::string file;       ///< the file written (or found there, for Exists)
  std::string sheetName;  ///< the sheet the table went to
  bool appended = false;  ///< a sheet was added to an existing workbook
};

/// "Excelに出力" after the save dialog chose `chosen`: the in-use and
/// read-only checks, the add-a-sheet question (Yes / Abort; or the refusal,
/// see XlsxExistingWorkbook), progress over 10
/// steps (four of them spread over the rows) with the status texts in the
/// file status panel, then the workbook. The sheet is written row by row to
/// a scratch file (xlsx_sheet_part.h), so memory stays near that of the
/// table, and then packed (xlsx_workbook_package.h); the export polls the
/// context after every row and while it packs, and a Stop (or the window
/// closing) ends it as Stopped with no file written or changed. A sheet is added to an existing workbook
/// under the lock of xlsx_package_guard.h (reading it within its limits); through a link, the workbook it
/// points to is written. A new workbook is placed only where none is (a link or a rename that never
/// replaces); when one has appeared meanwhile, `existing` decides as for a workbook that was there first.
/// Throws XlsxExportError when writing fails or the existing workbook cannot be extended. Opening the file
/// is left to the caller.
XlsxExportResult ExportTableToXlsx(const grid::TableDocument& doc, const std::string& chosen,
                                   grid::CommandContext& ctx,
                                   XlsxExistingWorkbook existing = XlsxExistingWorkbook::AskToAddSheet);

}  // namespace velmora::tools
