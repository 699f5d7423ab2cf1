#pragma once
// The choices a column command runs with: what its dialog gathered in the
// desktop program, or what the command line said.
//
// Each command declares its options once, as a table of OptionSpec; that one
// table serves the command line's parser and usage text, and the contract
// tests. A text is read once, by SetOptionFromText, into the value its kind
// holds (a number, a column, a choice's index); the command reads the values
// with the typed accessors. A column travels as its number (1-based grid
// column), from the dialog or the parsed name to the command.

#include <map>
#include <span>
#include <string>
#include <string_view>

namespace velmora::commands {

enum class OptionKind {
  Integer,  ///< a whole number in [min, max]
  Flag,     ///< on when present
  Column,   ///< one grid column, named on the command line ("C", "AA" = column 73), kept as its number
  /// Columns one letter each ("BCD", "B,C,D"), kept as the text; the command
  /// reads it with grid::ColumnsOfList.
  ColumnList,
  /// Two latitude/longitude column pairs one letter each ("AB-CD"), kept as
  /// the text; the command reads it with grid::ColumnPairsOfList.
  ColumnPairs,
  Choice,  ///< one of the names in `choices`, kept as its index (min 0, max = count - 1)
  Text,    ///< any text (may be empty)
};

struct OptionSpec {
  /// Key in CommandOptions; on the command line "--" + key (a key that
  /// starts with "-", a short option such as "-o", as it is).
  std::string_view key;
  OptionKind kind = OptionKind::Integer;
  /// Placeholder in the usage text ("N", "C"); empty for flags.
  std::string_view valueName;
  /// One line for the usage text.
  std::string_view help;
  int min = 0;  ///< Integer: smallest value
  int max = 0;  ///< Integer: largest value
  /// Choice: the names, comma-separated ("gsi,yahoo"); index i is name i.
  std::string_view choices = {};
};

class CommandOptions {
 public:
  void set(std::string_view key, std::string value);
  void setInteger(std::string_view key, int value);
  void setFlag(std::string_view key, bool on);
  /// Grid column `column` (1-based; 0: none chosen).
  void setColumn(std::string_view key, int column);

  bool has(std::string_view key) const;
  /// The value, "" when not set.
  const std::string& text(std::string_view key) const;
  /// The value as a whole number; `fallback` when not set or not a number.
  int integer(std::string_view key, int fallback) const;
  /// The value of an option the command declares, as a whole number: a
  /// command runs with every option its defaults set (RunCommand fills what
  /// the caller left out), so a missing or malformed value is a programming
  /// error (std::logic_error naming the key).
  int integer(std::string_view key) const;
  /// Every value of `chosen` over this one's (keys `chosen` lacks keep their
  /// values here): the defaults, then what the dialog or command line chose.
  void overlay(const CommandOptions& chosen);
  bool flag(std::string_view key) const;
  /// The grid column (1-based); 0 when none was chosen.
  int column(std::string_view key) const;

  bool operator==(const CommandOptions&) const = default;

 private:
  std::map<std::string, std::string, std::less<>> values_;
};

/// Option keys shared by several families: the decimals of X, Y, Z and the
/// columns holding X and Y.
inline constexpr std::string_view kXyzDigitsOption = "xyz-digits";
inline constexpr std::string_view kXColumnOption = "x";
inline constexpr std::string_view kYColumnOption = "y";

/// Checks `value` against `spec` and stores it under the spec's key. The
/// reason when it does not fit ("--digits: 0 から 18 の整数を指定してください ('x')"), else "".
std::string SetOptionFromText(const OptionSpec& spec, std::string_view value, CommandOptions& options);

/// The spec whose key is `key`, or null.
const OptionSpec* FindOption(std::span<const OptionSpec> specs, std::string_view key);

}  // namespace velmora::commands
