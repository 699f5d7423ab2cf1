#pragma once
// The program folder a run of either front end uses: the executable's own
// folder in a portable install; in a system install the user's folder
// below $XDG_DATA_HOME, made at the first start and given the shipped
// database (see common/program_install.h and store/user_database.h).

#include <filesystem>

#include "common/program_install.h"

namespace velmora::services {

/// Locates the install of the executable in `executableFolder` and, for a
/// system install, prepares the user's program folder and database. Throws
/// std::runtime_error with a Japanese message when that fails.
ProgramInstall PrepareProgramInstall(const std::filesystem::path& executableFolder);

}  // namespace velmora::services
