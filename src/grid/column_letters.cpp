/*
 * Converts between grid column numbers and names in the 72-letter alphabet. ColumnName and
 * ColumnOfName map a number to one or two letters, or to a decimal number, and back. The list
 * readers split UTF-8 text with SplitCharacters and look up each character through LetterPosition,
 * so the order of the letter table fixes every name.
 */
#include "grid/column_letters.h"

#include <array>
#include <charconv>

#include "common/ascii_case.h"

namespace velmora::grid {
namespace {

constexpr std::array<std::string_view, kAlphabetSize> kLetters = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R",
    "S", "T", "U", "V", "W", "X", "Y", "Z", "ｱ", "ｲ", "ｳ", "ｴ", "ｵ", "ｶ", "ｷ", "ｸ", "ｹ", "ｺ",
    "ｻ", "ｼ", "ｽ", "ｾ", "ｿ", "ﾀ", "ﾁ", "ﾂ", "ﾃ", "ﾄ", "ﾅ", "ﾆ", "ﾇ", "ﾈ", "ﾉ", "ﾊ", "ﾋ", "ﾌ",
    "ﾍ", "ﾎ", "ﾏ", "ﾐ", "ﾑ", "ﾒ", "ﾓ", "ﾔ", "ﾕ", "ﾖ", "ﾗ", "ﾘ", "ﾙ", "ﾚ", "ﾛ", "ﾜ", "ｦ", "ﾝ"};

// Gives the byte length of a UTF-8 sequence from its lead byte; a stray continuation or invalid
// lead byte counts as one byte, so the scan always advances.
std::size_t Utf8Length(unsigned char lead) {
  if (lead < 0x80) return 1;
  if ((lead & 0xE0) == 0xC0) return 2;
  if ((lead & 0xF0) == 0xE0) return 3;
  if ((lead & 0xF8) == 0xF0) return 4;
  return 1;
}

}  // namespace

std::string_view AlphabetLetter(int k) {
  if (k < 1 || k > kAlphabetSize) return {};
  return kLetters[k - 1];
}

std::string ColumnName(int n) {
  if (n < 1) return {};
  if (n > kLastLetteredColumn) return std::to_string(n);
  // Names count in base 72 with no zero digit, so a remainder of 0 borrows from q: 144 gives q=1,
  // r=72 (letter 1, then letter 72), and 72 gives q=0, r=72 (one letter).
  int q = n / kAlphabetSize;
  int r = n % kAlphabetSize;
  if (r == 0) {
    --q;
    r = kAlphabetSize;
  }
  std::string name;
  if (q > 0) name = kLetters[q - 1];
  name += kLetters[r - 1];
  return name;
}

int LetterPosition(std::string_view utf8_char) {
  for (int k = 0; k < kAlphabetSize; ++k)
    if (kLetters[k] == utf8_char) return k + 1;
  return 0;
}

std::vector<std::string> SplitCharacters(std::string_view utf8) {
  std::vector<std::string> chars;
  for (std::size_t i = 0; i < utf8.size();) {
    std::size_t len = Utf8Length(static_cast<unsigned char>(utf8[i]));
    // A sequence cut off by the end of the text, or one with a byte that is not a continuation, is
    // taken as a single byte, so bad input never stops the split.
    if (i + len > utf8.size()) len = 1;
    for (std::size_t k = 1; k < len; ++k)
      if ((static_cast<unsigned char>(utf8[i + k]) & 0xC0) != 0x80) {
        len = 1;
        break;
      }
    chars.emplace_back(utf8.substr(i, len));
    i += len;
  }
  return chars;
}

std::vector<int> ColumnsOfList(std::string_view utf8_list) {
  std::vector<int> cols;
  for (const auto& ch : SplitCharacters(utf8_list))
    if (int k = LetterPosition(ch); k > 0) cols.push_back(k);
  return cols;
}

int ColumnOfName(std::string_view name) {
  // Digits name a column only past 5256 and only when nothing follows them, so "73" and "12a" both
  // give 0.
  if (!name.empty() && name.front() >= '0' && name.front() <= '9') {
    int number = 0;
    const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), number);
    return error == std::errc() && end == name.data() + name.size() && number > kLastLetteredColumn ? number
                                                                                                    : 0;
  }
  const std::vector<std::string> letters = SplitCharacters(AsciiUpper(name));
  if (letters.empty() || letters.size() > 2) return 0;
  int column = 0;
  for (const std::string& letter : letters) {
    const int k = LetterPosition(letter);
    if (k == 0) return 0;
    // Two letters read as base 72: "AB" gives 1 * 72 + 2 = 74.
    column = column * kAlphabetSize + k;
  }
  return column;
}

std::optional<std::array<int, 4>> ColumnPairsOfList(std::string_view utf8_list) {
  std::vector<std::string> letters = SplitCharacters(AsciiUpper(utf8_list));
  // Only a hyphen in the middle of five characters is dropped; "A-BCD" stays at five items and is
  // refused.
  if (letters.size() == 5 && letters[2] == "-") letters.erase(letters.begin() + 2);
  if (letters.size() != 4) return std::nullopt;
  std::array<int, 4> cols{};
  for (std::size_t i = 0; i < 4; ++i)
    if ((cols[i] = LetterPosition(letters[i])) == 0) return std::nullopt;
  return cols;
}

}  // namespace velmora::grid
