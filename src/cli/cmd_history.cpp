// velmora-cli history [--service NAME] [--program-folder DIR]: prints the
// web-answer history of the program folder's database file, one row per
// line, tab-separated: service, lat, lon, place name, candidate, elevation,
// time.

#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "common/folders.h"
#include "store/sqlite_connection.h"

namespace velmora::cli {

int RunHistory(const std::vector<std::string>& args, CliIo& io) {
  std::optional<std::string> service;
  std::filesystem::path programFolder = Folders::ExecutableFolder();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "--service" && i + 1 < args.size()) {
      service = args[++i];
    } else if (args[i] == "--program-folder" && i + 1 < args.size()) {
      programFolder = args[++i];
    } else {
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
    store::SqliteConnection db(file.string(), store::OpenMode::ReadOnly);
    store::SqliteStatement select = db.prepare(
        service ? "SELECT Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime FROM "
                  "RevGeoMetriHistory WHERE Service = ?1 ORDER BY ID"
                : "SELECT Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime FROM "
                  "RevGeoMetriHistory ORDER BY ID");
    if (service) select.bind(1, *service);
    io.out << "Service\tLat\tLon\tPlaceName\tCandidatePlaceName\tElevation\tInqTime\n";
    while (select.step()) {
      for (int c = 0; c < 7; ++c) {
        std::string value = select.text(c);
        for (char& ch : value)
          if (ch == '\t' || ch == '\n' || ch == '\r') ch = ' ';
        io.out << (c > 0 ? "\t" : "") << value;
      }
      io.out << "\n";
    }
  } catch (const store::SqliteError& e) {
    io.err << "history: " << file.string() << ": " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velmora::cli
