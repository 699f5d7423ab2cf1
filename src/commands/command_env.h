#pragma once
// Everything a column command works on: the document with its history and
// busy gate, the context that shows messages and progress, and the live
// display settings (a command's dialog choices are copied into them, as OK
// does in the program).

#include <chrono>
#include <filesystem>

#include "common/display_format_settings.h"
#include "common/folders.h"
#include "grid/command_frame.h"
#include "services/cached_lookup.h"
#include "services/request_pacer.h"
#include "store/tky2jgd_grid_table.h"

namespace velmora::services {
class ProgramServices;
}

namespace velmora::commands {

/// What commands reach beyond the grid. A null member means that facility is
/// not available where the command runs (no database started, a front end
/// without network): a command that needs it tells the user and ends.
struct CommandServices {
  /// The history-first web request (web-service commands).
  services::CachedLookup* lookup = nullptr;
  /// The program and per-user folders (exchange files of external programs).
  const Folders* folders = nullptr;
  /// The TKY2JGD parameter grid of the database (parameter-grid datum
  /// conversion), read on first use.
  store::Tky2JgdGridCache* parameterGrid = nullptr;
  /// Paces the GSI TKY2JGD requests (3 in 10 s) across the commands of a
  /// run; null: each command paces its own requests.
  services::RequestPacer* tky2jgdPacer = nullptr;
  /// How long an external program may run before it is stopped.
  std::chrono::seconds programTimeLimit{kDefaultProgramTimeLimit};
  /// The geoid program and model; empty: "bin/gsigeome_asc" and
  /// "Prg/gsigeo2011_ver2_1_asc/program/gsigeo2011_ver2_1.asc" under the
  /// program folder.
  std::filesystem::path geoidProgram = {};
  std::filesystem::path geoidModel = {};

  static constexpr int kDefaultProgramTimeLimit = 600;
};

/// What the commands reach through the program's services: the lookup and
/// the parameter grid (null until its database is open), the folders, the
/// TKY2JGD pace and the time limit of external programs. Both front ends
/// take their commands' services from here.
CommandServices CommandServicesOf(services::ProgramServices& program);

struct CommandEnv {
  grid::CommandEnvironment frame;
  DisplayFormatSettings& displayFormat;
  CommandServices services = {};

  grid::TableDocument& document() const { return frame.document; }
  grid::CommandContext& context() const { return frame.context; }
};

}  // namespace velmora::commands
