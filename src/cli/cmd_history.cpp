// velmora-cli history [--service NAME] [--program-folder DIR]: prints the
// web-answer history, one row per line, tab-separated: service, lat, lon,
// place name, candidate, elevation, time, and, when "Services.ini" names a
// team's server, the team's rows with the user who asked. Control characters
// in stored texts are shown escaped (TerminalSafe).
//
// velmora-cli history push [--program-folder DIR]: copies the database
// file's history and replacement list to the team's server (rows it holds
// already are left alone, so running it twice adds nothing).
//
// velmora-cli history delete (--service PATTERN | --all) [--all-users] [--yes]
// [--program-folder DIR]: deletes the rows of the services matching the SQL
// LIKE PATTERN (or every row); on a team's server only the asking user's
// rows unless --all-users. Without --yes it only counts them.

#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/program_session.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "services/service_config.h"
#include "store/history_query.h"

namespace velmora::cli {

namespace {

constexpr VerbOption kHistoryOptions[] = {
    {{"service", commands::OptionKind::Text, "NAME",
      "only the rows of this service (delete: an SQL LIKE pattern, \"Yahoo%\")"}},
    {{"all", commands::OptionKind::Flag, "", "delete: every row"}},
    {{"all-users", commands::OptionKind::Flag, "", "delete: other users' rows on the team's server too"}},
    {{"yes", commands::OptionKind::Flag, "", "delete: delete (without it the rows are only counted)"}},
};

void PrintRows(const std::vector<store::HistoryRow>& rows, bool withUser, std::ostream& out) {
  out << "Service\tLat\tLon\tPlaceName\tCandidatePlaceName\tElevation\tInqTime"
      << (withUser ? "\tUserName" : "") << "\n";
  for (const store::HistoryRow& row : rows) {
    const std::string* fields[] = {
        &row.service,   &row.lat,     &row.lon,     &row.placeName, &row.candidatePlaceName,
        &row.elevation, &row.inqTime, &row.userName};
    const std::size_t count = withUser ? std::size(fields) : std::size(fields) - 1;
    for (std::size_t c = 0; c < count; ++c)
      out << (c > 0 ? "\t" : "") << TerminalSafe(*fields[c], /*tabsToSpaces=*/true);
    out << "\n";
  }
}

/// The file's rows, read without starting the program's services.
int PrintFileHistory(const Folders& folders, const std::optional<std::string>& service, CliIo& io) {
  const std::filesystem::path file = folders.databasePath();
  if (!std::filesystem::is_regular_file(file)) {
    io.err << "history: データベースファイルがありません: " << TerminalSafe(file.string()) << "\n";
    return kExitFailure;
  }
  try {
    store::SqliteConnection db(file.string(), store::OpenMode::ReadOnly);  // waits while another run writes
    PrintRows(store::SelectHistoryRows(db, service), false, io.out);
  } catch (const store::SqliteError& e) {
    io.err << "history: " << TerminalSafe(file.string()) << ": " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

/// The program's services with the team's server in use, or null after the
/// reason went to `err`.
std::unique_ptr<services::ProgramServices> OpenTeam(const Folders& folders, std::string_view command,
                                                    std::ostream& err) {
  std::unique_ptr<services::ProgramServices> program = OpenProgramServices(folders, command, true, err);
  if (!program) return nullptr;
  const store::TeamHistoryStatus* team = program->teamHistoryStatus();
  if (team == nullptr) {
    err << command << ": " << services::kServiceConfigFileName
        << " にチームの履歴サーバー ([TeamHistory] Server) がありません\n";
  } else if (team->inUse) {
    return program;  // OpenProgramServices told nothing: all is well
  }
  CloseProgramServices(*program, command, err);
  return nullptr;
}

int Push(const Folders& folders, CliIo& io) {
  std::unique_ptr<services::ProgramServices> program = OpenTeam(folders, "history push", io.err);
  if (!program) return kExitFailure;
  const store::TeamPushResult pushed = program->teamHistory()->pushLocal();
  CloseProgramServices(*program, "history push", io.err);
  if (!pushed.error.empty()) {
    io.err << "history push: チームの履歴サーバーに送れませんでした: " << TerminalSafe(pushed.error) << "\n";
    return kExitFailure;
  }
  io.out << "履歴 " << pushed.historyRows << " 件のうち " << pushed.historyAdded << " 件、読替えリスト "
         << pushed.replacementRows << " 件のうち " << pushed.replacementsAdded
         << " 件をチームの履歴サーバーに追加しました\n";
  return kExitOk;
}

int Delete(const Folders& folders, const std::string& pattern, bool allUsers, bool yes, CliIo& io) {
  std::unique_ptr<services::ProgramServices> program =
      OpenProgramServices(folders, "history delete", true, io.err);
  if (!program) return kExitFailure;
  store::HistoryStore& history = *program->history();
  const store::HistoryOwners owners = allUsers ? store::HistoryOwners::AllUsers : store::HistoryOwners::Mine;
  const store::StoreResult<std::int64_t> count = history.countHistory(pattern, owners);
  int exit = kExitOk;
  if (!count.ok()) {
    io.err << "history delete: 履歴の件数を調べられません: " << TerminalSafe(count.error) << "\n";
    exit = kExitFailure;
  } else if (!yes) {
    io.out << count.value << " 件の履歴が対象です。削除するには --yes を付けて実行してください\n";
  } else if (const store::StoreStatus deleted = history.deleteHistory(pattern, owners); !deleted.ok()) {
    io.err << "history delete: 履歴を削除できませんでした: " << TerminalSafe(deleted.error) << "\n";
    exit = kExitFailure;
  } else {
    io.out << count.value << " 件の履歴を削除しました\n";
  }
  CloseProgramServices(*program, "history delete", io.err);
  return exit;
}

int RunHistory(const VerbLine& line, CliIo& io) {
  const std::string verb = line.operands.empty() ? "" : line.operands[0];
  std::optional<std::string> service;
  if (line.options.has("service")) service = line.options.text("service");
  const Folders folders(ProgramFolderOf(line), MachineIdentity::Current());
  if (verb == "push") return Push(folders, io);
  if (verb == "delete") {
    const bool all = line.options.flag("all");
    if (all == service.has_value() || (service && service->empty())) {
      io.err << "history delete: --service PATTERN か --all のどちらか一つを指定してください\n";
      return kExitUsage;
    }
    return Delete(folders, all ? std::string() : *service, line.options.flag("all-users"),
                  line.options.flag("yes"), io);
  }
  if (!verb.empty()) {
    io.err << "history: 不明な操作です: " << TerminalSafe(verb) << " (push か delete)\n";
    return kExitUsage;
  }

  const services::ServiceConfigLoad config =
      services::LoadServiceConfig(folders.programFolder() / services::kServiceConfigFileName);
  if (config.config.teamHistoryServer.empty()) return PrintFileHistory(folders, service, io);
  std::unique_ptr<services::ProgramServices> program = OpenTeam(folders, "history", io.err);
  if (!program) return kExitFailure;
  const store::StoreResult<std::vector<store::HistoryRow>> rows = program->history()->listHistory(service);
  CloseProgramServices(*program, "history", io.err);
  if (!rows.ok()) {
    io.err << "history: " << TerminalSafe(rows.error) << "\n";
    return kExitFailure;
  }
  PrintRows(rows.value, true, io.out);
  return kExitOk;
}

}  // namespace

CliCommand HistoryCommand() {
  return {{"history", "[push|delete]", 0, 1,
           "the web-answer history (the team's, with each row's user, when Services.ini names a server); "
           "push: the database file's history to the team's server; delete: your rows of it",
           JoinOptions({kHistoryOptions, ProgramFolderOption()})},
          &RunHistory};
}

}  // namespace velmora::cli
