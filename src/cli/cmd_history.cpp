// velmora-cli history [--service NAME] [--program-folder DIR]: prints the
// web-answer history of the program folder's database file, one row per
// line, tab-separated: service, lat, lon, place name, candidate, elevation,
// time. Control characters in stored texts are shown escaped (TerminalSafe).

#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "store/history_query.h"

namespace velmora::cli {

int RunHistory(const std::vector<std::string>& args, CliIo& io) {
  std::optional<std::string> service;
  std::filesystem::path programFolder = Folders::ExecutableFolder();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--service" && i + 1 < args.size()) {
      service = args[++i];
    } else if (!TakeProgramFolder(args, i, programFolder)) {
      io.err << "usage: velmora-cli history [--service NAME] [--program-folder DIR]\n";
      return kExitUsage;
    }
  }
  const Folders folders(programFolder, MachineIdentity::Current());
  const std::filesystem::path file = folders.databasePath();
  if (!std::filesystem::is_regular_file(file)) {
    io.err << "history: no database file " << file.string() << "\n";
    return kExitFailure;
  }
  try {
    store::SqliteConnection db(file.string(), store::OpenMode::ReadOnly);  // waits while another run writes
    io.out << "Service\tLat\tLon\tPlaceName\tCandidatePlaceName\tElevation\tInqTime\n";
    for (const store::HistoryRow& row : store::SelectHistoryRows(db, service)) {
      const std::string* fields[] = {
          &row.service,   &row.lat,    &row.lon, &row.placeName, &row.candidatePlaceName,
          &row.elevation, &row.inqTime};
      for (std::size_t c = 0; c < std::size(fields); ++c)
        io.out << (c > 0 ? "\t" : "") << TerminalSafe(*fields[c], /*tabsToSpaces=*/true);
      io.out << "\n";
    }
  } catch (const store::SqliteError& e) {
    io.err << "history: " << file.string() << ": " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velmora::cli
