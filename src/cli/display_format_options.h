#pragma once
// Command-line options that stand for the display-format settings:
// --digits N, --sec-digits N, --style S, --sexa-style K and --zero-fill.

#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

#include "common/display_format_settings.h"

namespace velmora::cli {

enum class OptionMatch {
  NotMine,   ///< not a display-format option
  Consumed,  ///< applied; `i` points at its last word
  Invalid,   ///< a display-format option with a bad value; the reason went to `err`
};

/// Reads the display-format option at args[i] into `settings`. `withStyle`
/// admits --style (the default-style choice). `command` prefixes messages.
OptionMatch ReadDisplayFormatOption(const std::vector<std::string>& args, std::size_t& i,
                                    DisplayFormatSettings& settings, bool withStyle, std::string_view command,
                                    std::ostream& err);

}  // namespace velmora::cli
