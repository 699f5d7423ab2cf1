/*
 * Converts tab-separated clipboard text into CSV one line at a time. ClipboardTextToCsv walks the
 * text and hands each cell that starts with a quote to ReadQuotedCell. If that read fails, the
 * same bytes are taken raw up to the next tab or line break. AppendCell then re-quotes the value
 * where needed, tabs become commas and each line ends with CR LF.
 */
#include "grid/clipboard_text.h"

#include <cstdint>
#include <optional>

#include "grid/csv_writer.h"

namespace velmora::grid {
namespace {

bool EndsCell(std::string_view text, std::size_t i) {
  return i >= text.size() || text[i] == '\t' || text[i] == '\r' || text[i] == '\n';
}

struct QuotedCell {
  std::string value;
  std::size_t end;  // index after the closing quote
};

// A cell the spreadsheet quoted, starting at `start` (a double quote).
std::optional<QuotedCell> ReadQuotedCell(std::string_view text, std::size_t start) {
  QuotedCell cell;
  std::size_t i = start + 1;
  while (i < text.size()) {
    const char c = text[i];
    if (c == '"') {
      if (i + 1 < text.size() && text[i + 1] == '"') {
        cell.value.push_back('"');
        i += 2;
        continue;
      }
      // A quote followed by anything but a cell end was part of the text, so the caller reads the
      // whole cell raw: "ab"c stays as typed.
      if (!EndsCell(text, i + 1)) return std::nullopt;
      cell.end = i + 1;
      return cell;
    }
    if (c == '\r' || c == '\n') {
      cell.value.push_back(' ');
      // CR LF counts as one line break and gives one space.
      i += (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? 2 : 1;
      continue;
    }
    cell.value.push_back(c);
    ++i;
  }
  // No closing quote before the end: the caller reads the cell raw.
  return std::nullopt;
}

void AppendCell(std::string& out, std::string_view cell) {
  bool quote = false;
  for (const char ch : cell) {
    const auto b = static_cast<std::uint8_t>(ch);
    // Control bytes and DEL are quoted too, so a stray CR cannot split the row for the parser.
    if (ch == ',' || ch == '"' || b < 0x20 || b == 0x7F) {
      quote = true;
      break;
    }
  }
  if (quote)
    AppendQuotedCell(out, cell);
  else
    out.append(cell);
}

}  // namespace

std::string ClipboardTextToCsv(std::string_view text) {
  std::string out;
  out.reserve(text.size() + text.size() / 8 + 2);
  std::size_t i = 0;
  const std::size_t n = text.size();
  while (i < n) {
    // One line: cells up to the line break.
    while (true) {
      if (i < n && text[i] == '"') {
        if (auto quoted = ReadQuotedCell(text, i)) {
          AppendCell(out, quoted->value);
          i = quoted->end;
        } else {
          const std::size_t start = i;
          while (!EndsCell(text, i)) ++i;
          AppendCell(out, text.substr(start, i - start));
        }
      } else {
        const std::size_t start = i;
        while (!EndsCell(text, i)) ++i;
        AppendCell(out, text.substr(start, i - start));
      }
      if (i < n && text[i] == '\t') {
        out.push_back(',');
        ++i;
        continue;
      }
      break;
    }
    out.append("\r\n");
    // The break is consumed here, so a break at the very end leaves i == n and ends the loop
    // without an empty line.
    if (i < n) {  // at a line break
      i += (text[i] == '\r' && i + 1 < n && text[i + 1] == '\n') ? 2 : 1;
    }
  }
  return out;
}

}  // namespace velmora::grid
