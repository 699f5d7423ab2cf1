/*
 * Opens and closes the program's services for one command-line run, writing each problem to err
 * with the command name in front. OpenProgramServices checks for the database file, builds the
 * services, reports ignored Services.ini lines and, with withDatabase, starts the database and
 * installs a printer for team-history notices. CloseProgramServices writes the history back and
 * prints its message one line at a time.
 */
#include "cli/program_session.h"

#include <ostream>

#include "cli/table_file.h"

namespace velmora::cli {

std::unique_ptr<services::ProgramServices> OpenProgramServices(const Folders& folders,
                                                               std::string_view command, bool withDatabase,
                                                               std::ostream& err) {
  // A missing database file is refused before any services are built.
  if (withDatabase && !std::filesystem::is_regular_file(folders.databasePath())) {
    err << command << ": データベースファイルがありません: " << TerminalSafe(folders.databasePath().string())
        << "\n";
    return nullptr;
  }
  auto program = std::make_unique<services::ProgramServices>(folders, kCliExecutableName);
  for (const std::string& problem : program->configProblems())
    err << command << ": " << services::kServiceConfigFileName << ": " << TerminalSafe(problem) << "\n";
  // Without a database there is nothing to start, so the user-folder and team-history reporting
  // below is skipped.
  if (!withDatabase) return program;
  const store::StartupResult started = program->openDatabase();
  if (!started.ok) {
    err << command << ": " << TerminalSafe(started.message) << " (" << TerminalSafe(started.detail) << ")\n";
    return nullptr;
  }
  if (const std::string notice = folders.userFolderNotice(); !notice.empty())
    err << command << ": " << TerminalSafe(notice) << "\n";
  // The command name is copied into the closure, but err is held by reference, so the stream must
  // outlive any later call of the notice.
  const auto tell = [&err, name = std::string(command)](const store::TeamHistoryStatus& team) {
    err << name << ": " << TerminalSafe(team.message) << "\n";
    if (!team.detail.empty()) err << name << ": " << TerminalSafe(team.detail) << "\n";
  };
  // A status already present at start is printed once here; later ones reach the same printer
  // through the installed notice.
  if (const store::TeamHistoryStatus* team = program->teamHistoryStatus(); team && !team->message.empty())
    tell(*team);
  program->setTeamHistoryNotice(tell);
  return program;
}

void CloseProgramServices(services::ProgramServices& program, std::string_view command, std::ostream& err) {
  const store::WriteBackResult written = program.closeDatabase();
  // The message breaks its lines with CR LF: one printed line each.
  std::string_view message = written.userMessage;
  while (!message.empty()) {
    const std::size_t end = message.find('\n');
    std::string_view line = message.substr(0, end);
    if (line.ends_with('\r')) line.remove_suffix(1);
    err << command << ": " << TerminalSafe(line) << "\n";
    // A message ending in a newline leaves an empty rest and stops the loop, so no empty line is
    // printed. For example, "a\r\nb" prints "a" and then "b".
    message = end == std::string_view::npos ? std::string_view() : message.substr(end + 1);
  }
}

}  // namespace velmora::cli
