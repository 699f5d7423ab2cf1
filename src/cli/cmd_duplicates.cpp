// velmora-cli duplicates FILE [--lat C --lon D] [--title on|off] [--columns BCD]
// [--prefix TEXT] [--program-folder DIR]: the duplicate-coordinate list of a
// table, one row per line (tab-separated: group, row, latitude, longitude,
// composed address) and the count. The replacement list of the program
// folder's database is applied to the addresses when --program-folder is given.

#include <memory>
#include <optional>
#include <ostream>

#include "cli/cli_command.h"
#include "cli/program_session.h"
#include "cli/scripted_answers.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "commands/duplicate_list.h"
#include "grid/designations.h"

namespace velmora::cli {

namespace {

// The options this verb adds to the shared designation and program-folder options; an empty value
// of either leaves the imported document's setting as it is.
constexpr VerbOption kDuplicateOptions[] = {
    {{"columns", commands::OptionKind::ColumnList, "BCD", "the address columns, one letter each"}},
    {{"prefix", commands::OptionKind::Text, "TEXT", "the address prefix put before every address"}},
};

// Steps in order: import, apply the shared designation options, override the address columns and
// prefix, resolve the latitude and longitude columns, optionally load the replacement list, then
// list. A failed import or unresolved columns exit 1; refused designations exit 2.
int RunDuplicates(const VerbLine& line, CliIo& io) {
  const std::string& file = line.operands[0];
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!ImportTableFile(file, doc, ctx, "duplicates", io.err)) return kExitFailure;
  if (!ApplyTableDesignations(line, doc, "duplicates", io.err)) return kExitUsage;
  const std::string& columns = line.options.text("columns");
  // Only a non-empty --columns replaces the imported address columns, and its text passes through
  // NormalizeColumnList first.
  if (!columns.empty()) doc.setPosAddCols(commands::NormalizeColumnList(columns));
  const std::string& prefix = line.options.text("prefix");
  if (!prefix.empty()) doc.setChimeiHokan(prefix);
  grid::LatLonColumns designated;
  if (!grid::TryLatLonCol(doc, ctx, designated)) return kExitFailure;

  std::vector<commands::Replacement> replacements;
  // Without --program-folder no database is opened and the replacement list stays empty, so
  // addresses are listed as composed from the columns and prefix.
  if (line.isGiven("program-folder")) {
    const Folders folders(ProgramFolderOf(line), MachineIdentity::Current());
    std::unique_ptr<services::ProgramServices> program =
        OpenProgramServices(folders, "duplicates", true, io.err);
    if (!program) return kExitFailure;
    store::StoreResult<std::vector<commands::Replacement>> read =
        commands::LoadReplacements(*program->history());
    if (!read.ok()) {
      io.err << "duplicates: " << commands::kReplacementListUnreadableMessage << ": "
             << TerminalSafe(read.error) << "\n";
      return kExitFailure;
    }
    replacements = std::move(read.value);
    // The services are closed only after the replacement rows have been moved out of the read
    // result.
    CloseProgramServices(*program, "duplicates", io.err);
  }
  const std::vector<commands::DuplicateEntry> list =
      commands::ListDuplicates(doc, designated.latCol, designated.lonCol, replacements);
  // The header comes first, then one tab-separated line per entry, then the count text; an empty
  // list still prints the header and the count.
  io.out << "Group\tRow\tLat\tLon\tPosAdd\n";
  for (const commands::DuplicateEntry& e : list)
    io.out << e.group << "\t" << e.row << "\t" << e.lat << "\t" << e.lon << "\t" << e.posAdd << "\n";
  io.out << commands::DuplicateCountText(list.size()) << "\n";
  return kExitOk;
}

}  // namespace

CliCommand DuplicatesCommand() {
  return {{"duplicates", "FILE", 1, 1,
           "the duplicate-coordinate list (group, row, latitude, longitude, address), tab-separated; with "
           "--program-folder the folder's replacement list is applied to the addresses",
           JoinOptions({TableDesignationOptions(), kDuplicateOptions, ProgramFolderOption()})},
          &RunDuplicates};
}

}  // namespace velmora::cli
