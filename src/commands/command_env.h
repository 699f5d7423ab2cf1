#pragma once
// Everything a column command works on: the document with its history and
// busy gate, the context that shows messages and progress, and the live
// display settings (a command's dialog choices are copied into them, as OK
// does in the program).

#include "common/display_format_settings.h"
#include "common/folders.h"
#include "grid/command_frame.h"
#include "services/cached_lookup.h"

namespace velmora::commands {

/// What commands reach beyond the grid. A null member means that facility is
/// not available where the command runs (no database started, a front end
/// without network): a command that needs it tells the user and ends.
struct CommandServices {
  /// The history-first web request (web-service commands).
  services::CachedLookup* lookup = nullptr;
  /// The program and per-user folders (exchange files of external programs).
  const Folders* folders = nullptr;
};

struct CommandEnv {
  grid::CommandEnvironment frame;
  DisplayFormatSettings& displayFormat;
  CommandServices services = {};

  grid::TableDocument& document() const { return frame.document; }
  grid::CommandContext& context() const { return frame.context; }
};

}  // namespace velmora::commands
