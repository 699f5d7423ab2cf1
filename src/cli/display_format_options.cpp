/*
 * Reads one display-format option at index i: either the --zero-fill flag or one of four options
 * that take an integer in the next word. The numeric options share one table of name, range and
 * setter, so the range check, the error message and the advance of i are written only once.
 */
#include "cli/display_format_options.h"

#include <functional>
#include <optional>
#include <ostream>

#include "common/number_format.h"

namespace velmora::cli {
namespace {

// Empty when ParseInteger fails or the value lies outside low to high inclusive. The range is
// checked on the parsed value before the cast to int, so an out-of-range number is refused rather
// than narrowed.
std::optional<int> IntegerInRange(const std::string& text, int low, int high) {
  const auto value = ParseInteger(text);
  if (!value || *value < low || *value > high) return std::nullopt;
  return static_cast<int>(*value);
}

}  // namespace

OptionMatch ReadDisplayFormatOption(const std::vector<std::string>& args, std::size_t& i,
                                    DisplayFormatSettings& settings, bool withStyle, std::string_view command,
                                    std::ostream& err) {
  const std::string& arg = args[i];
  if (arg == "--zero-fill") {
    settings.zeroFill = true;
    return OptionMatch::Consumed;
  }
  struct NumericOption {
    const char* name;
    int low, high;
    std::function<void(int)> apply;
  };
  const NumericOption numeric[] = {
      {"--digits", 0, DisplayFormatRanges::kDecimalDigitsMax, [&](int v) { settings.decimalDigits = v; }},
      {"--sec-digits", 0, DisplayFormatRanges::kSecondDigitsMax, [&](int v) { settings.secondDigits = v; }},
      {"--style", 0, DisplayFormatRanges::kLatLonStyleMax,
       [&](int v) { settings.latLonStyle = LatLonStyleFromIndex(v); }},
      {"--sexa-style", 0, DisplayFormatRanges::kSexagesimalStyleMax,
       [&](int v) { settings.sexagesimalStyle = SexagesimalStyleFromIndex(v); }},
  };
  for (const NumericOption& option : numeric) {
    // Without withStyle, --style is skipped here and falls through to NotMine, as if this reader
    // did not know it.
    if (arg != option.name || (!withStyle && arg == "--style")) continue;
    const std::optional<int> value =
        i + 1 < args.size() ? IntegerInRange(args[i + 1], option.low, option.high) : std::nullopt;
    if (!value) {
      err << command << ": " << option.name << " needs an integer from " << option.low << " to "
          << option.high << "\n";
      return OptionMatch::Invalid;
    }
    option.apply(*value);
    // i now rests on the value word, the option's last word, as Consumed promises.
    ++i;
    return OptionMatch::Consumed;
  }
  return OptionMatch::NotMine;
}

}  // namespace velmora::cli
