#pragma once
// Exchange files with the GSI datum conversion program TKY2JGD, which the
// user runs outside this program (or its web version).
//
// Input file (".in"): the designated points as fixed-width degree, minute
// and second records, in code page 932 with CR LF, between a header line and
// two count lines. Rows whose pair is not a valid coordinate, or is negative,
// become comment lines marked "←変換対象範囲外" so that the file keeps one
// line per grid row.
//
// Result file (".Out"): TKY2JGD's answer. The direction is read from it
// ("世界測地系(入力値)": JGD2000 → Tokyo, "日本測地系(入力値)": Tokyo →
// JGD2000); comment lines contain "#"; every other line is one row, whose
// last two blank-separated fields are the converted latitude (DDMMSS.s…)
// and longitude (DDDMMSS.s…). "-9999." marks a failed conversion.

#include <optional>
#include <string>
#include <string_view>

#include "common/display_format_settings.h"
#include "grid/command_context.h"
#include "grid/document.h"
#include "grid/edit_history.h"

namespace velmora::tools {

inline constexpr std::string_view kTky2jgdHeader = "# TKY2JGD入力ファイル";
inline constexpr std::string_view kOutOfRangeMark = "←変換対象範囲外";
inline constexpr std::string_view kWorldInputMark = "世界測地系(入力値)";
inline constexpr std::string_view kTokyoInputMark = "日本測地系(入力値)";
inline constexpr std::string_view kWrongResultFile = "ファイルが不適当";
inline constexpr std::string_view kCountMismatch = "件数不一致";
/// The GSI web version of the program (path below the GSI host).
inline constexpr std::string_view kWebTky2jgdPath = "/sokuchi/surveycalc/tky2jgd/main.html";

/// One point record of 25 characters: latitude and longitude in decimal
/// degrees (both >= 0) as "DDDMMSS.SSSS DDDMMSS.SSSS", degrees right-aligned
/// in 3, minutes with a leading zero, seconds rounded to 4 decimals.
std::string Tky2jgdPointRecord(long double latitude, long double longitude);

/// The input text of the designated columns (UTF-8, lines ended by CR LF).
struct Tky2jgdInput {
  std::string text;
  int rows = 0;    ///< data rows
  int points = 0;  ///< point records
};
/// `ActionForTKY2JGD`: nullopt after the designation warning went to `ctx`.
/// Shows progress over the data rows.
std::optional<Tky2jgdInput> BuildTky2jgdInput(const grid::TableDocument& doc,
                                              const DisplayFormatSettings& settings,
                                              grid::CommandContext& ctx);

/// UTF-8 text as code page 932 bytes; a character 932 cannot hold becomes "?".
std::string EncodeCp932(std::string_view utf8);
/// Writes the input text to `path` in code page 932 (the text already has CR
/// LF line ends), replacing the file whole or not at all (replace_file.h).
/// Throws grid::TextFileError naming the file.
void WriteTky2jgdInputFile(std::string_view text, const std::string& path);

/// Reads a result file as code page 932; when that gives no direction marker
/// or undecodable bytes, as the encoding detection says. Throws
/// grid::TextFileError when it cannot be read or is not a regular file.
std::string ReadTky2jgdResultFile(const std::string& path);

struct Tky2jgdMergeResult {
  enum class Outcome { Merged, WrongFile, CountMismatch };
  Outcome outcome = Outcome::WrongFile;
  int firstCol = 0;   ///< the latitude column added
  int converted = 0;  ///< rows that received coordinates
  int empty = 0;      ///< rows left empty (out of range, failed, unreadable)
};

/// `TMainForm.MergeTKY2JGDOutFile` on a result text already read: two new
/// columns with the converted decimal degrees (titles by direction when the
/// title row is on). A text of neither direction: "ファイルが不適当", nothing
/// changes. A line count that does not match the data rows: "件数不一致"
/// after the undo record, no columns.
Tky2jgdMergeResult MergeTky2jgdResult(grid::TableDocument& doc, grid::EditHistory& history,
                                      std::string_view resultText, const DisplayFormatSettings& settings,
                                      grid::CommandContext& ctx);

}  // namespace velmora::tools
