#include "services/program_location.h"

#include <stdexcept>

#include "store/user_database.h"

namespace velmora::services {

ProgramInstall PrepareProgramInstall(const std::filesystem::path& executableFolder) {
  std::filesystem::path dataHome;
  try {
    dataHome = UserDataHome();
  } catch (const std::runtime_error&) {
    // Only a system install needs it; a portable one goes on without.
  }
  ProgramInstall install = LocateProgramInstall(executableFolder, dataHome);
  if (install.kind != InstallKind::System) return install;
  if (dataHome.empty()) (void)UserDataHome();  // throws its message
  PrepareUserProgramFolder(install);
  const std::string problem = store::ProvideUserDatabase(
      install.referenceDatabase(), install.programFolder / "DataBase" / "GeoCoder.Sqlite");
  if (!problem.empty()) throw std::runtime_error(problem);
  return install;
}

}  // namespace velmora::services
