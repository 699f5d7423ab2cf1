/*
 * Decodes single UTF-8 characters, turning each malformed byte into U+FFFD of length 1, and folds
 * full-width ASCII forms and the ideographic space to ASCII while copying all else.
 */
#include "coords/half_width.h"

namespace velmora {

Utf8Char DecodeUtf8At(std::string_view text, std::size_t pos) {
  const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
  const unsigned char lead = byte(pos);
  if (lead < 0x80) return {lead, 1};
  std::size_t length = 0;
  char32_t cp = 0;
  char32_t minimum = 0;
  if ((lead & 0xE0) == 0xC0) {
    length = 2;
    cp = lead & 0x1F;
    minimum = 0x80;
  } else if ((lead & 0xF0) == 0xE0) {
    length = 3;
    cp = lead & 0x0F;
    minimum = 0x800;
  } else if ((lead & 0xF8) == 0xF0) {
    length = 4;
    cp = lead & 0x07;
    minimum = 0x10000;
  } else {
    return {U'\uFFFD', 1};
  }
  if (pos + length > text.size()) return {U'\uFFFD', 1};
  for (std::size_t i = 1; i < length; ++i) {
    const unsigned char next = byte(pos + i);
    if ((next & 0xC0) != 0x80) return {U'\uFFFD', 1};
    cp = (cp << 6) | (next & 0x3F);
  }
  // Rejects overlong encodings (below the length's minimum), values beyond U+10FFFF and UTF-16
  // surrogates.
  if (cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {U'\uFFFD', 1};
  return {cp, length};
}

std::string ToHalfWidth(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  std::size_t pos = 0;
  while (pos < text.size()) {
    const unsigned char lead = static_cast<unsigned char>(text[pos]);
    if (lead < 0x80) {
      out += text[pos++];
      continue;
    }
    const Utf8Char c = DecodeUtf8At(text, pos);
    if (c.codePoint >= 0xFF01 && c.codePoint <= 0xFF5E) {
      // The full-width block sits 0xFEE0 above ASCII: U+FF11 minus 0xFEE0 is 0x31, "1".
      out += static_cast<char>(c.codePoint - 0xFEE0);
    } else if (c.codePoint == 0x3000) {
      out += ' ';
    } else {
      out.append(text.substr(pos, c.length));  // unchanged, also invalid bytes
    }
    // A bad byte decodes with length 1, so reading resumes at the very next byte.
    pos += c.length;
  }
  return out;
}

}  // namespace velmora
