// velmora-cli import FILE [-o OUT]: the program's import on one file. Prints
// what the main window would show (encoding, counts, title row, designations)
// and optionally writes the grid as UTF-8 CSV.

#include <filesystem>
#include <fstream>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/scripted_answers.h"
#include "common/folders.h"
#include "grid/column_letters.h"
#include "grid/csv_writer.h"
#include "grid/import.h"

namespace velmora::cli {
namespace {

std::string LetterOrDash(int col) { return col > 0 ? grid::ColumnName(col) : "-"; }

}  // namespace

int RunImport(const std::vector<std::string>& args, CliIo& io) {
  std::string file;
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      io.err << "usage: velmora-cli import FILE [-o OUT]\n";
      return kExitUsage;
    }
  }
  if (file.empty()) {
    io.err << "usage: velmora-cli import FILE [-o OUT]\n";
    return kExitUsage;
  }

  // Exchange files (TempGpx.csv, tempClipboard.txt) go to a per-user folder
  // below a temporary program folder, so that the CLI never writes beside
  // itself.
  const Folders folders(std::filesystem::temp_directory_path() / "velmora-cli", MachineIdentity::Current());
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  grid::TableImporter importer(doc, folders, ctx, {});
  const grid::ImportOutcome outcome = importer.openTableFile(file, false);
  if (!outcome.loaded) {
    if (outcome.error.empty()) io.err << "import: nothing was loaded from " << file << "\n";
    return kExitFailure;
  }
  const grid::Designations& d = doc.designations();
  io.out << "encoding: " << doc.encodingName() << "\n"
         << "rows: " << doc.dataRowCount() << "\n"
         << "columns: " << doc.grid().colCount() - 1 << "\n"
         << "title: " << (doc.titleRow() ? "on" : "off") << "\n"
         << "lat: " << LetterOrDash(d.latCol) << "\n"
         << "lon: " << LetterOrDash(d.lonCol) << "\n"
         << "address: " << d.posAddCols << "\n";
  if (!out.empty()) {
    std::ofstream csv(out, std::ios::binary | std::ios::trunc);
    csv << grid::CsvText(doc.grid(), ',');
    if (!csv) {
      io.err << "import: cannot write " << out << "\n";
      return kExitFailure;
    }
  }
  return kExitOk;
}

}  // namespace velmora::cli
