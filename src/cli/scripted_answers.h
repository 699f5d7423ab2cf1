#pragma once
// The command-line front end's command context: messages go to standard
// error (control characters escaped) and every question takes its first
// answer.

#include <ostream>

#include "cli/table_file.h"
#include "grid/command_context.h"

namespace velmora::cli {

class StreamContext : public grid::CommandContext {
 public:
  explicit StreamContext(std::ostream& err) : err_(err) {}
  grid::MessageAnswer message(grid::MessageKind kind, std::string_view text,
                              grid::MessageButtons buttons) override {
    // The program's messages break their lines with CR LF or LF: shown as
    // line breaks; any other control character is shown escaped.
    for (std::size_t from = 0;;) {
      const std::size_t to = text.find('\n', from);
      std::string_view line =
          text.substr(from, to == std::string_view::npos ? std::string_view::npos : to - from);
      if (to != std::string_view::npos && line.ends_with('\r')) line.remove_suffix(1);
      err_ << TerminalSafe(line) << "\n";
      if (to == std::string_view::npos) break;
      from = to + 1;
    }
    switch (buttons) {
      case grid::MessageButtons::Ok:
      case grid::MessageButtons::OkCancel:
      case grid::MessageButtons::OkAbort:
        return grid::MessageAnswer::Ok;
      case grid::MessageButtons::Cancel:
        return grid::MessageAnswer::Cancel;
      case grid::MessageButtons::Abort:
        return grid::MessageAnswer::Abort;
      case grid::MessageButtons::AbortIgnore:
        return grid::MessageAnswer::Ignore;  // the command was asked for on the line
      case grid::MessageButtons::YesCancel:
      case grid::MessageButtons::YesNo:
      case grid::MessageButtons::YesAbort:
        return grid::MessageAnswer::Yes;
    }
    return grid::MessageAnswer::Ok;
  }

 private:
  std::ostream& err_;
};

}  // namespace velmora::cli
