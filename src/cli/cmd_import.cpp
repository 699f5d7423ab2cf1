// velmora-cli import FILE [-o OUT]: the program's import on one file. Prints
// what the main window would show (encoding, counts, title row, designations)
// and optionally writes the grid as UTF-8 CSV.

#include <ostream>

#include "cli/cli_command.h"
#include "cli/scripted_answers.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"

namespace velmora::cli {
namespace {

int RunImport(const VerbLine& line, CliIo& io) {
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!ImportTableFile(line.operands[0], doc, ctx, "import", io.err)) return kExitFailure;
  const grid::Designations& d = doc.designations();
  io.out << "encoding: " << doc.encodingName() << "\n"
         << "rows: " << doc.dataRowCount() << "\n"
         << "columns: " << doc.grid().colCount() - 1 << "\n"
         << "title: " << (doc.titleRow() ? "on" : "off") << "\n"
         << "lat: " << LetterOrDash(d.latCol) << "\n"
         << "lon: " << LetterOrDash(d.lonCol) << "\n"
         << "address: " << d.posAddCols << "\n";
  const std::string& out = OutputOf(line);
  if (!out.empty() && !WriteGridCsv(doc.grid(), out, "import", io.err)) return kExitFailure;
  return kExitOk;
}

}  // namespace

CliCommand ImportCommand() {
  return {{"import", "FILE", 1, 1,
           "the table as the program imports it: encoding, counts, title row, designations",
           JoinOptions({CsvOutputOption()})},
          &RunImport};
}

}  // namespace velmora::cli
