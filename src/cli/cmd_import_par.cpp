// velmora-cli import-par FILE [--program-folder DIR]: loads the GSI
// Tokyo-Datum-to-JGD2000 parameter file into the TKY2JGDPara table of the
// program folder's database file (replacing its rows).

#include <ostream>

#include "cli/cli_command.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "store/tky2jgd_par_import.h"

namespace velmora::cli {

int RunImportPar(const std::vector<std::string>& args, CliIo& io) {
  std::filesystem::path parFile;
  std::filesystem::path programFolder = Folders::ExecutableFolder();
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (TakeProgramFolder(args, i, programFolder)) continue;
    if (parFile.empty() && !args[i].starts_with("--")) {
      parFile = args[i];
    } else {
      parFile.clear();
      break;
    }
  }
  if (parFile.empty()) {
    io.err << "usage: velmora-cli import-par FILE [--program-folder DIR]\n";
    return kExitUsage;
  }
  const Folders folders(programFolder, MachineIdentity::Current());
  const std::filesystem::path file = folders.databasePath();
  if (!std::filesystem::is_regular_file(file)) {
    io.err << "import-par: no database file " << file.string() << "\n";
    return kExitFailure;
  }
  try {
    store::SqliteConnection db(file.string(), store::OpenMode::ReadWrite);
    const store::ParImportResult result = store::ImportTky2JgdPar(db, parFile);
    if (!result.ok) {
      io.err << "import-par: " << result.error << "\n";
      return kExitFailure;
    }
    io.out << result.rowsImported << " grid points imported into " << file.string() << "\n";
  } catch (const store::SqliteError& e) {
    io.err << "import-par: " << file.string() << ": " << e.what() << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace velmora::cli
