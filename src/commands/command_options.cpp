/*
 * Keeps a command's options as text keyed by name, in a map whose transparent comparison lets
 * string_view keys be looked up directly. Every kind is stored as text: integers, columns and
 * choice indexes as decimal digits, flags as "1" or no key at all. SetOptionFromText checks
 * command-line text against an OptionSpec and stores it in that form, and the typed accessors
 * parse it back. overlay lays chosen values over defaults.
 */
#include "commands/command_options.h"

#include <charconv>
#include <stdexcept>

#include "grid/column_letters.h"

namespace velmora::commands {

void CommandOptions::set(std::string_view key, std::string value) {
  values_.insert_or_assign(std::string(key), std::move(value));
}

void CommandOptions::setInteger(std::string_view key, int value) { set(key, std::to_string(value)); }

void CommandOptions::setFlag(std::string_view key, bool on) {
  // Turning a flag off erases the key rather than storing "0", so has() and flag() both turn
  // false.
  if (on)
    set(key, "1");
  else if (auto it = values_.find(key); it != values_.end())
    values_.erase(it);
}

bool CommandOptions::has(std::string_view key) const { return values_.find(key) != values_.end(); }

const std::string& CommandOptions::text(std::string_view key) const {
  // A missing key yields a reference to one static empty string, so the returned reference never
  // dangles.
  static const std::string kEmpty;
  const auto it = values_.find(key);
  return it == values_.end() ? kEmpty : it->second;
}

int CommandOptions::integer(std::string_view key, int fallback) const {
  const std::string& value = text(key);
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The whole text must be a number: "12" gives 12, while "12x" (parsing stops early), "" and a
  // value beyond int's range (result_out_of_range) give fallback.
  return value.empty() || error != std::errc() || end != value.data() + value.size() ? fallback : number;
}

int CommandOptions::integer(std::string_view key) const {
  const std::string& value = text(key);
  int number = 0;
  const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
  // The same test as the fallback overload, but a bad or missing value throws, naming the key.
  if (value.empty() || error != std::errc() || end != value.data() + value.size())
    throw std::logic_error("option without a default: " + std::string(key));
  return number;
}

void CommandOptions::overlay(const CommandOptions& chosen) {
  // Keys in `chosen` replace this one's values; keys only here keep theirs.
  for (const auto& [key, value] : chosen.values_) values_[key] = value;
}

// Any non-empty text counts as on, including "0" if stored through set().
bool CommandOptions::flag(std::string_view key) const { return !text(key).empty(); }

// Zero and negative columns are stored as 0, the "none chosen" value that column() also returns.
void CommandOptions::setColumn(std::string_view key, int column) { setInteger(key, column > 0 ? column : 0); }

int CommandOptions::column(std::string_view key) const {
  const int column = integer(key, 0);
  return column > 0 ? column : 0;
}

std::string SetOptionFromText(const OptionSpec& spec, std::string_view value, CommandOptions& options) {
  // The option's name for messages, written the way OptionWord writes it: "-o" as is, "digits" as
  // "--digits".
  const std::string name = (spec.key.starts_with('-') ? "" : "--") + std::string(spec.key);
  switch (spec.kind) {
    case OptionKind::Flag:
      // A flag ignores `value` and is stored as on.
      options.setFlag(spec.key, true);
      return "";
    case OptionKind::Integer: {
      int number = 0;
      const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), number);
      // The range is inclusive: with min 0 and max 18, "18" is stored and "19" or "1.5" is
      // refused.
      if (value.empty() || error != std::errc() || end != value.data() + value.size() || number < spec.min ||
          number > spec.max)
        return name + ": " + std::to_string(spec.min) + " から " + std::to_string(spec.max) +
               " の整数を指定してください ('" + std::string(value) + "')";
      options.setInteger(spec.key, number);
      return "";
    }
    case OptionKind::Column: {
      // ColumnOfName gives 0 for a name it cannot read, which is refused here; otherwise the
      // column number is stored.
      const int column = grid::ColumnOfName(value);
      if (column == 0)
        return name + ": 列名を指定してください (A … Z, ｱ … ﾝ, AA, AB, …) ('" + std::string(value) + "')";
      options.setColumn(spec.key, column);
      return "";
    }
    case OptionKind::Choice: {
      std::string_view rest = spec.choices;
      // Walks the comma-separated names and counts their position, so with "gsi,yahoo" the value
      // "yahoo" stores 1. The `index == 0` test lets the loop run once even when choices is empty,
      // and an empty value never matches.
      for (int index = 0; !rest.empty() || index == 0; ++index) {
        const std::size_t comma = rest.find(',');
        const std::string_view choice = rest.substr(0, comma);
        if (choice == value && !value.empty()) {
          options.setInteger(spec.key, index);
          return "";
        }
        if (comma == std::string_view::npos) break;
        rest.remove_prefix(comma + 1);
      }
      std::string listed(spec.choices);
      for (char& c : listed)
        if (c == ',') c = '|';
      return name + ": " + listed + " のいずれかを指定してください ('" + std::string(value) + "')";
    }
    case OptionKind::ColumnList:
    case OptionKind::ColumnPairs:
    case OptionKind::Text:
      // These kinds are stored unchecked, even when empty; the command reads and checks them
      // itself.
      options.set(spec.key, std::string(value));
      return "";
  }
  // Reached only for a kind value outside the listed enumerators.
  return name + ": 種類の分からないオプションです";
}

const OptionSpec* FindOption(std::span<const OptionSpec> specs, std::string_view key) {
  for (const OptionSpec& spec : specs)
    if (spec.key == key) return &spec;
  return nullptr;
}

}  // namespace velmora::commands
