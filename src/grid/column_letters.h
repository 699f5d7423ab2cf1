#pragma once
// Column letters: the names by which users and commands name grid columns.
//
// The alphabet is 72 characters, the 26 Latin capitals then 46 half-width
// katakana. Columns 1 … 72 have one letter, 73 … 5256 two (A, …, ﾝ, AA, …,
// ﾝﾝ). Beyond 5256 no letter pair exists; such a column is named by its number
// in decimal ("5257"), which never collides with a letter name.
//
// Two ways of naming columns in text, each read by one function here:
//   - a column name, one column: "C", "AA" (column 73), "ｱｲ", "5257";
//   - a column list, one letter per column: "BCD" (place-name columns),
//     "AB-CD" (two latitude/longitude pairs). A list cannot name a column
//     past the 72nd.
// Latin letters are read in either case ("aa" is "AA").

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::grid {

inline constexpr int kAlphabetSize = 72;
inline constexpr int kLastLetteredColumn = kAlphabetSize * kAlphabetSize + kAlphabetSize;  // 5256

/// Letter k (1-based, 1 … 72) as UTF-8.
std::string_view AlphabetLetter(int k);

/// The name of grid column n (n >= 1); empty for n < 1.
std::string ColumnName(int n);

/// Position (1 … 72) of one letter given as a UTF-8 character, or 0 when it is
/// not in the alphabet.
int LetterPosition(std::string_view utf8_char);

/// Splits a UTF-8 column list such as "BCD" into its characters (each a
/// UTF-8 sequence); invalid bytes come back as single-byte items.
std::vector<std::string> SplitCharacters(std::string_view utf8);

/// The columns a column list names, one per character, in order; characters
/// outside the alphabet are skipped.
std::vector<int> ColumnsOfList(std::string_view utf8_list);

/// The column a column name names (the inverse of ColumnName: one or two
/// letters of the alphabet, Latin ones in either case, or a number past
/// 5256); 0 when the text is no column name. Whether the grid has that
/// column is left to the caller.
int ColumnOfName(std::string_view name);

/// Two latitude/longitude column pairs written as four letters, "AB-CD" or
/// "ABCD" (Latin letters in either case): latitude 1, longitude 1,
/// latitude 2, longitude 2. nullopt for any other text.
std::optional<std::array<int, 4>> ColumnPairsOfList(std::string_view utf8_list);

}  // namespace velmora::grid
