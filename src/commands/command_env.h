#pragma once
// Everything a column command works on: the document with its history and
// busy gate, the context that shows messages and progress, and the live
// display settings (a command's dialog choices are copied into them, as OK
// does in the program).

#include "common/display_format_settings.h"
#include "grid/command_frame.h"

namespace velmora::commands {

struct CommandEnv {
  grid::CommandEnvironment frame;
  DisplayFormatSettings& displayFormat;

  grid::TableDocument& document() const { return frame.document; }
  grid::CommandContext& context() const { return frame.context; }
};

}  // namespace velmora::commands
