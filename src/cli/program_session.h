#pragma once
// The program folder as a command of the command line opens it: the
// program's services (services::ProgramServices, the same set-up the desktop
// program uses), with what went wrong printed for the user. The database is
// copied into memory at start and this run's history written back at the
// end, as the program does.

#include <iosfwd>
#include <memory>
#include <string_view>

#include "common/folders.h"
#include "services/program_services.h"

namespace velmora::cli {

/// The file name the command line picks its Yahoo! JAPAN application id by.
inline constexpr std::string_view kCliExecutableName = "velmora-cli";

/// Reads the folder's Services.ini (the lines it ignored printed as
/// warnings) and, with `withDatabase`, starts the working database. Null
/// after the reason went to `err` (no database file, a database that could
/// not start). `folders` must outlive the result.
std::unique_ptr<services::ProgramServices> OpenProgramServices(const Folders& folders,
                                                               std::string_view command, bool withDatabase,
                                                               std::ostream& err);

/// Writes this run's history back into the database file; a message for the
/// user (history rows kept for the next start) is printed.
void CloseProgramServices(services::ProgramServices& program, std::string_view command, std::ostream& err);

}  // namespace velmora::cli
