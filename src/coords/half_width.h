#pragma once
// Folding of full-width forms to their ASCII equivalents, and the small UTF-8
// helpers the coordinate reader needs.

#include <cstddef>
#include <string>
#include <string_view>

namespace velmora {

/// `ToHalfWidth`: the full-width ASCII forms U+FF01-U+FF5E (digits, Latin
/// letters, "－", "＋", "．" and the other signs) become U+0021-U+007E, the
/// ideographic space U+3000 becomes " ". Every other character, and any byte
/// that is not valid UTF-8, passes unchanged. Input and output are UTF-8.
std::string ToHalfWidth(std::string_view text);

/// One decoded UTF-8 character: its code point and its length in bytes. A byte
/// that does not start a valid sequence decodes as U+FFFD of length 1.
struct Utf8Char {
  char32_t codePoint;
  std::size_t length;
};

/// Decodes the character that starts at `pos` (pos < text.size()).
Utf8Char DecodeUtf8At(std::string_view text, std::size_t pos);

/// The character counted as a digit by the coordinate reader: "0"-"9" and the
/// full-width digits U+FF10-U+FF19.
inline bool IsDigitOrFullWidthDigit(char32_t c) {
  return (c >= U'0' && c <= U'9') || (c >= U'\uFF10' && c <= U'\uFF19');
}

}  // namespace velmora
