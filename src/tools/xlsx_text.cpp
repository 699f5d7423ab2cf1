/*
 * Protects cell texts from being read back as escapes: each '_' that EscapeSequenceAt finds
 * starting '_', 'x' or 'X', four hex digits and '_' is written as "_x005F_", so "_x0041_" becomes
 * "_x005F_x0041_".
 */
#include "tools/xlsx_text.h"

namespace velmora::tools {
namespace {

bool IsHexDigit(char c) { return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f'); }

// Whether `text` holds "_xHHHH_" at `at`.
bool EscapeSequenceAt(std::string_view text, std::size_t at) {
  // The size test first keeps the reads at `at + 6` inside the text.
  if (at + 7 > text.size() || text[at] != '_' || (text[at + 1] != 'x' && text[at + 1] != 'X') ||
      text[at + 6] != '_')
    return false;
  for (std::size_t i = at + 2; i < at + 6; ++i)
    if (!IsHexDigit(text[i])) return false;
  return true;
}

}  // namespace

std::string EscapeXlsxText(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '_' && EscapeSequenceAt(text, i))
      out += "_x005F_";
    else
      out += text[i];
  }
  return out;
}

}  // namespace velmora::tools
