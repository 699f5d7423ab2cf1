// velmora-cli version-check [--program-folder DIR]: the installed version,
// the version published on the distribution site of the program folder's
// Services.ini, and whether it is newer. Exit 0 whether or not an update
// exists; 1 when the check itself failed (no network, no page, no version).

#include <ostream>

#include "cli/cli_command.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "services/service_config.h"
#include "update/program_version.h"
#include "update/version_check.h"

namespace velmora::cli {

namespace {

int RunVersionCheck(const VerbLine& line, CliIo& io) {
  const std::filesystem::path programFolder = ProgramFolderOf(line);
  const services::ServiceConfigLoad config =
      services::LoadServiceConfig(programFolder / std::string(services::kServiceConfigFileName));
  for (const std::string& problem : config.problems)
    io.err << "version-check: " << services::kServiceConfigFileName << " " << TerminalSafe(problem) << "\n";
  const auto http = services::MakeCurlHttpClient();
  const services::ServiceHosts& hosts = config.config.hosts;
  const update::VersionCheck check = update::CheckPublishedVersion(
      *http, hosts, update::RunningVersion(), update::RequiresHttps(hosts.distributionSite));
  io.out << "installed: " << check.running << "\n";
  if (!check.checked()) {
    io.err << TerminalSafe(check.failureMessage()) << "\n";
    if (!check.problem.empty()) io.err << "version-check: " << TerminalSafe(check.problem) << "\n";
    return kExitFailure;
  }
  io.out << "published: " << TerminalSafe(check.published) << "\n"
         << "update: " << (check.updateAvailable() ? "yes" : "no") << "\n";
  return kExitOk;
}

}  // namespace

CliCommand VersionCheckCommand() {
  return {{"version-check", "", 0, 0,
           "the installed version, the one published on the distribution site and whether it is newer",
           JoinOptions({ProgramFolderOption()})},
          &RunVersionCheck};
}

}  // namespace velmora::cli
