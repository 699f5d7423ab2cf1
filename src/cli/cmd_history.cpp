// velmora-cli history [--service NAME] [--program-folder DIR]: prints the
// web-answer history of the program folder's database file, one row per
// line, tab-separated: service, lat, lon, place name, candidate, elevation,
// time. Control characters in stored texts are shown escaped (TerminalSafe).

#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "store/history_query.h"

namespace velmora::cli {

namespace {

constexpr VerbOption kHistoryOptions[] = {
    {{"service", commands::OptionKind::Text, "NAME", "only the rows of this service"}},
};

int RunHistory(const VerbLine& line, CliIo& io) {
  std::optional<std::string> service;
  if (line.options.has("service")) service = line.options.text("service");
  const Folders folders(ProgramFolderOf(line), MachineIdentity::Current());
  const std::filesystem::path file = folders.databasePath();
  if (!std::filesystem::is_regular_file(file)) {
    io.err << "history: データベースファイルがありません: " << TerminalSafe(file.string()) << "\n";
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
    io.err << "history: " << TerminalSafe(file.string()) << ": " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

CliCommand HistoryCommand() {
  return {{"history", "", 0, 0, "the web-answer history of the program folder's database, one row per line",
           JoinOptions({kHistoryOptions, ProgramFolderOption()})},
          &RunHistory};
}

}  // namespace velmora::cli
