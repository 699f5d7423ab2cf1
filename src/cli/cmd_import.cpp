// velmora-cli import FILE [-o OUT]: the program's import on one file. Prints
// what the main window would show (encoding, counts, title row, designations)
// and optionally writes the grid as UTF-8 CSV.

#include <ostream>

#include "cli/cli_command.h"
#include "cli/scripted_answers.h"
#include "cli/table_file.h"

namespace velmora::cli {

int RunImport(const std::vector<std::string>& args, CliIo& io) {
  std::string file;
  std::string out;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == "-o" && i + 1 < args.size()) {
      out = args[++i];
    } else if (file.empty() && !args[i].empty() && args[i][0] != '-') {
      file = args[i];
    } else {
      file.clear();
      break;
    }
  }
  if (file.empty()) {
    io.err << "usage: velmora-cli import FILE [-o OUT]\n";
    return kExitUsage;
  }
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!ImportTableFile(file, doc, ctx, "import", io.err)) return kExitFailure;
  const grid::Designations& d = doc.designations();
  io.out << "encoding: " << doc.encodingName() << "\n"
         << "rows: " << doc.dataRowCount() << "\n"
         << "columns: " << doc.grid().colCount() - 1 << "\n"
         << "title: " << (doc.titleRow() ? "on" : "off") << "\n"
         << "lat: " << LetterOrDash(d.latCol) << "\n"
         << "lon: " << LetterOrDash(d.lonCol) << "\n"
         << "address: " << d.posAddCols << "\n";
  if (!out.empty() && !WriteGridCsv(doc.grid(), out, "import", io.err)) return kExitFailure;
  return kExitOk;
}

}  // namespace velmora::cli
