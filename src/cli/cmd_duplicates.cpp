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
#include "cli/table_file.h"
#include "commands/duplicate_list.h"
#include "grid/designations.h"

namespace velmora::cli {

int RunDuplicates(const std::vector<std::string>& args, CliIo& io) {
  std::string file, lat, lon, columns, prefix;
  std::optional<bool> titleRow;
  std::optional<std::filesystem::path> programFolder;
  for (std::size_t i = 0; i < args.size(); ++i) {
    const std::string& arg = args[i];
    const bool hasValue = i + 1 < args.size();
    std::filesystem::path folder;
    if (TakeProgramFolder(args, i, folder)) {
      programFolder = folder;
    } else if (arg == "--lat" && hasValue) {
      lat = args[++i];
    } else if (arg == "--lon" && hasValue) {
      lon = args[++i];
    } else if (arg == "--columns" && hasValue) {
      columns = args[++i];
    } else if (arg == "--prefix" && hasValue) {
      prefix = args[++i];
    } else if (arg == "--title" && hasValue && (args[i + 1] == "on" || args[i + 1] == "off")) {
      titleRow = args[++i] == "on";
    } else if (file.empty() && !arg.empty() && arg[0] != '-') {
      file = arg;
    } else {
      io.err << "usage: velmora-cli duplicates FILE [--lat C --lon D] [--title on|off] [--columns BCD] "
                "[--prefix TEXT] [--program-folder DIR]\n";
      return kExitUsage;
    }
  }
  if (file.empty()) {
    io.err << "duplicates: no FILE given\n";
    return kExitUsage;
  }
  grid::TableDocument doc;
  StreamContext ctx(io.err);
  if (!ImportTableFile(file, doc, ctx, "duplicates", io.err)) return kExitFailure;
  if (titleRow) doc.setTitleRow(*titleRow);
  if (!lat.empty() || !lon.empty()) {
    const int latCol = lat.empty() ? doc.designations().latCol : ColumnOfLetters(doc.grid(), lat);
    const int lonCol = lon.empty() ? doc.designations().lonCol : ColumnOfLetters(doc.grid(), lon);
    doc.setLatLon(latCol > 0 ? latCol : -1, lonCol > 0 ? lonCol : -1);
  }
  if (!columns.empty()) doc.setPosAddCols(commands::NormalizeColumnList(columns));
  if (!prefix.empty()) doc.setChimeiHokan(prefix);
  grid::LatLonColumns designated;
  if (!grid::TryLatLonCol(doc, ctx, designated)) return kExitFailure;

  std::vector<commands::Replacement> replacements;
  if (programFolder) {
    const Folders folders(*programFolder, MachineIdentity::Current());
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
    CloseProgramServices(*program, "duplicates", io.err);
  }
  const std::vector<commands::DuplicateEntry> list =
      commands::ListDuplicates(doc, designated.latCol, designated.lonCol, replacements);
  io.out << "Group\tRow\tLat\tLon\tPosAdd\n";
  for (const commands::DuplicateEntry& e : list)
    io.out << e.group << "\t" << e.row << "\t" << e.lat << "\t" << e.lon << "\t" << e.posAdd << "\n";
  io.out << commands::DuplicateCountText(list.size()) << "\n";
  return kExitOk;
}

}  // namespace velmora::cli
