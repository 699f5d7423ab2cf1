/*
 * Writes the worksheet XML of the table into the caller's FILE through a buffer that goes out each
 * time it reaches 1 MiB. The constructor measures every column over all rows and writes everything
 * up to <sheetData>. writeRow appends one <row>, and appendCell picks an empty cell, a number or
 * an inline string for each cell. finish closes the part with the auto filter and flushes. Calls
 * must go in order: the constructor, writeRow for rows 1 … last, then finish. The grid snapshot
 * must outlive the writer, since only a reference is kept.
 */
#include "tools/xlsx_sheet_part.h"

#include <algorithm>
#include <charconv>
#include <cstdint>

#include "common/number_format.h"
#include "tools/xlsx_export.h"
#include "tools/xlsx_text.h"
#include "tools/xlsx_workbook_package.h"

namespace velmora::tools {
namespace {

constexpr std::size_t kFlushBytes = std::size_t{1} << 20;

// Display width of a text in character cells: wide characters count two.
double TextCells(std::string_view text) {
  double cells = 0;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    // Length from the lead byte; e.g. 0xE3 gives 3. Any byte from 0x80 to 0xDF is taken as a
    // two-byte lead.
    const std::size_t len = b < 0x80 ? 1 : b < 0xE0 ? 2 : b < 0xF0 ? 3 : 4;
    // Half-width katakana (EF BD A1 … EF BE 9F) are narrow.
    const bool halfKana =
        len == 3 && b == 0xEF && i + 1 < text.size() &&
        (static_cast<unsigned char>(text[i + 1]) == 0xBD || static_cast<unsigned char>(text[i + 1]) == 0xBE);
    // Three- and four-byte characters count two cells and all others one, so "aあ" measures 3.
    cells += (len >= 3 && !halfKana) ? 2 : 1;
    i += len;
  }
  return cells;
}

// Characters of UTF-8 text: the bytes that do not continue a character.
std::size_t Utf8Characters(std::string_view text) {
  // E.g. "aあ" is 4 bytes but 2 characters.
  return static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

bool IsControl(unsigned char c) { return c < 0x20 && c != '\t' && c != '\n'; }

// Whether a text needs more than copying: an escape sequence to protect, an
// entity or a control character.
bool NeedsEscaping(std::string_view text) {
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    // A tab or line feed also takes the escaping path, though AppendEscaped copies it unchanged.
    if (c < 0x20 || c == '_' || c == '&' || c == '<' || c == '>') return true;
  }
  return false;
}

// Whether a byte may belong to a blank at either end of a text (TrimBlanks'
// blanks: ASCII ones and the ideographic space).
bool MayBeBlankByte(char c) {
  const auto b = static_cast<unsigned char>(c);
  // A cheap pre-test: any byte over 0x7F may belong to the ideographic space, so TrimBlanks is
  // called only when an end byte passes this.
  return b <= 0x20 || b >= 0x80;
}

bool IsPreservedSpace(char c) { return c == ' ' || c == '\t' || c == '\n'; }

void AppendInt(std::string& out, long long value) {
  char digits[24];
  const auto [end, ec] = std::to_chars(digits, digits + sizeof digits, value);
  out.append(digits, end);
}

void AppendEscaped(std::string& out, std::string_view text) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  for (const char ch : text) {
    const auto c = static_cast<unsigned char>(ch);
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (IsControl(c)) {
      // The leading "00" is fixed because c < 0x20; e.g. 0x01 is written "_x0001_".
      out += "_x00";
      out += kHex[c >> 4];
      out += kHex[c & 0xF];
      out += '_';
    } else {
      out += ch;
    }
  }
}

}  // namespace

std::string XlsxColumnName(int index) {
  std::string name;
  // Bijective base 26: index 26 gives n = 27, so (27 − 1) % 26 = 0 puts 'A', and n becomes 1,
  // which puts another 'A': "AA".
  for (int n = index + 1; n > 0; n = (n - 1) / 26)
    name.insert(name.begin(), static_cast<char>('A' + (n - 1) % 26));
  return name;
}

double XlsxColumnWidth(double cells) {
  // The font is a little wider than the default one, and the filter button
  // needs room in the first row.
  const double characters = std::min(255.0, cells * 1.15 + 3);
  constexpr int kDigitPixels = 7;
  constexpr int kPaddingPixels = 5;
  // For 14.5: 101.5 + 0.5 rounds to 102 pixels, plus 5 is 107. Then 107 / 7 · 256 = 3913.14
  // truncates to 3913, and 3913 / 256 = 15.28515625.
  const int pixels = static_cast<int>(characters * kDigitPixels + 0.5) + kPaddingPixels;
  return static_cast<int>(pixels / static_cast<double>(kDigitPixels) * 256.0) / 256.0;
}

XlsxSheetPartWriter::XlsxSheetPartWriter(std::FILE* out, const grid::GridSnapshot& grid, bool titleRow)
    : out_(out), grid_(grid), lastRow_(grid.rowCount() - 1), lastCol_(grid.colCount() - 1) {
  // Indexed by grid column, so slot 0 stays empty and column 1 is "A".
  columnNames_.resize(static_cast<std::size_t>(lastCol_) + 1);
  for (int col = 1; col <= lastCol_; ++col)
    columnNames_[static_cast<std::size_t>(col)] = XlsxColumnName(col - 1);
  const XlsxSheetRange range{lastRow_, lastCol_};
  buffer_ +=
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"yes\"?>\n"
      "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\" "
      "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/relationships\"><dimension ref=\"";
  buffer_ += XlsxRangeReference(range);
  buffer_ += "\"/><sheetViews><sheetView showGridLines=\"0\" tabSelected=\"1\" workbookViewId=\"0\"";
  buffer_ += titleRow ? "><pane ySplit=\"1\" topLeftCell=\"A2\" activePane=\"bottomLeft\" state=\"frozen\"/>"
                        "<selection pane=\"bottomLeft\"/></sheetView>"
                      : "/>";
  buffer_ += "</sheetViews><sheetFormatPr defaultRowHeight=\"15\"/><cols>";
  for (int col = 1; col <= lastCol_; ++col) {
    double cells = 0;
    // Every cell is measured before any row is written, because <cols> precedes <sheetData>.
    for (int row = 1; row <= lastRow_; ++row) cells = std::max(cells, TextCells(grid.cell(col, row)));
    char width[32];
    // %.16g writes the 1/256 steps in full, e.g. 15.28515625.
    std::snprintf(width, sizeof width, "%.16g", XlsxColumnWidth(cells));
    buffer_ += "<col min=\"";
    AppendInt(buffer_, col);
    buffer_ += "\" max=\"";
    AppendInt(buffer_, col);
    buffer_ += "\" width=\"";
    buffer_ += width;
    buffer_ += "\" customWidth=\"1\"/>";
  }
  buffer_ += "</cols><sheetData>";
}

void XlsxSheetPartWriter::writeRow(int row) {
  buffer_ += "<row r=\"";
  AppendInt(buffer_, row);
  buffer_ += "\">";
  for (int col = 1; col <= lastCol_; ++col) appendCell(col, row);
  buffer_ += "</row>";
  // The buffer goes out only at row ends, so it holds at most one row beyond 1 MiB.
  if (buffer_.size() >= kFlushBytes) flush();
}

void XlsxSheetPartWriter::appendCell(int col, int row) {
  const std::string_view cell = grid_.cell(col, row);
  buffer_ += "<c r=\"";
  buffer_ += columnNames_[static_cast<std::size_t>(col)];
  AppendInt(buffer_, row);
  buffer_ += "\" s=\"";
  // Cell format 1 + the edge bits; e.g. the top-left cell is 6.
  AppendInt(buffer_, XlsxEdgeFormat(row == 1, row == lastRow_, col == 1, col == lastCol_));
  if (cell.empty()) {
    buffer_ += "\"/>";
    return;
  }
  // A number padded with blanks (the decimal columns align their texts so)
  // is still a number; the blanks stay in the grid only.
  std::string_view number = cell;
  // The trimmed view serves only the number test; a text cell keeps its blanks.
  if (MayBeBlankByte(number.front()) || MayBeBlankByte(number.back())) number = TrimBlanks(number);
  if (IsExactXlsxNumber(number)) {
    buffer_ += "\"><v>";
    buffer_ += number;
    buffer_ += "</v></c>";
    return;
  }
  std::string_view text = cell;
  const bool escaping = NeedsEscaping(cell);
  // EscapeXlsxText runs only when there is an '_' to protect; otherwise `text` stays the cell
  // itself and AppendEscaped handles the rest.
  if (escaping && cell.find('_') != std::string_view::npos) {
    escaped_ = EscapeXlsxText(cell);
    text = escaped_;
  }
  // Bytes first as a cheap bound: characters never outnumber bytes, so only texts over 32,767
  // bytes are counted.
  if (text.size() > kXlsxTextLimit && Utf8Characters(text) > kXlsxTextLimit)
    throw XlsxExportError("cannot write a cell: String exceeds Excel's limit of 32,767 characters.");
  buffer_ += "\" t=\"inlineStr\"><is><t";
  // `text` is non-empty here, since empty cells returned above.
  if (IsPreservedSpace(text.front()) || IsPreservedSpace(text.back())) buffer_ += " xml:space=\"preserve\"";
  buffer_ += '>';
  if (escaping)
    AppendEscaped(buffer_, text);
  else
    buffer_ += text;
  buffer_ += "</t></is></c>";
}

void XlsxSheetPartWriter::finish() {
  buffer_ += "</sheetData><autoFilter ref=\"";
  buffer_ += XlsxRangeReference({lastRow_, lastCol_});
  buffer_ +=
      "\"/><pageMargins left=\"0.7\" right=\"0.7\" top=\"0.75\" bottom=\"0.75\" header=\"0.3\" "
      "footer=\"0.3\"/></worksheet>\n";
  flush();
  // The fflush result also catches write errors that the FILE's own buffer held back.
  if (std::fflush(out_) != 0) throw XlsxExportError("cannot write the sheet");
}

void XlsxSheetPartWriter::flush() {
  // A short write throws with the buffer kept; it is cleared only after a full write.
  if (!buffer_.empty() && std::fwrite(buffer_.data(), 1, buffer_.size(), out_) != buffer_.size())
    throw XlsxExportError("cannot write the sheet");
  buffer_.clear();
}

}  // namespace velmora::tools
