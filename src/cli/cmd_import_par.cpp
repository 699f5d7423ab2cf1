// velmora-cli import-par FILE [--program-folder DIR]: loads the GSI
// Tokyo-Datum-to-JGD2000 parameter file into the TKY2JGDPara table of the
// program folder's database file (replacing its rows).

#include <ostream>

#include "cli/cli_command.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "store/tky2jgd_par_import.h"

namespace velmora::cli {

namespace {

// The database must already exist as a regular file; a missing one ends the run with exit 1 before
// any connection is made.
int RunImportPar(const VerbLine& line, CliIo& io) {
  const std::filesystem::path parFile = line.operands[0];
  const Folders folders(ProgramFolderOf(line), MachineIdentity::Current());
  const std::filesystem::path file = folders.databasePath();
  if (!std::filesystem::is_regular_file(file)) {
    io.err << "import-par: データベースファイルがありません: " << TerminalSafe(file.string()) << "\n";
    return kExitFailure;
  }
  try {
    store::SqliteConnection db(file.string(), store::OpenMode::ReadWrite);
    // Problems with the parameter file come back in the result, while database errors arrive as
    // SqliteError and are caught below; both exit 1.
    const store::ParImportResult result = store::ImportTky2JgdPar(db, parFile);
    if (!result.ok) {
      io.err << "import-par: " << TerminalSafe(result.error) << "\n";
      return kExitFailure;
    }
    // The count reported is rowsImported from the import result, followed by the database path.
    io.out << result.rowsImported << " grid points imported into " << file.string() << "\n";
  } catch (const store::SqliteError& e) {
    io.err << "import-par: " << TerminalSafe(file.string()) << ": " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  return kExitOk;
}

}  // namespace

// Exactly one operand, the parameter file; the program folder is the only option.
CliCommand ImportParCommand() {
  return {{"import-par", "FILE", 1, 1,
           "loads the GSI TKY2JGD parameter file into the program folder's database (replacing its rows)",
           JoinOptions({ProgramFolderOption()})},
          &RunImportPar};
}

}  // namespace velmora::cli
