// velmora-cli photos FOLDER [-o OUT] [--program-folder DIR]: the photo EXIF
// extraction of a folder. Prints what the main window would show (counts,
// title row, designations) and optionally writes the table the program loads
// as UTF-8 CSV. ExifTool is the program folder's when it has one, else the
// system's; the program folder's Services.ini gives the time limit.

#include <ostream>

#include "cli/cli_command.h"
#include "cli/program_session.h"
#include "cli/scripted_answers.h"
#include "cli/shared_options.h"
#include "cli/table_file.h"
#include "common/folders.h"
#include "grid/import.h"
#include "tools/photo_folder.h"

namespace velmora::cli {

namespace {

int RunPhotos(const VerbLine& line, CliIo& io) {
  const std::string& folder = line.operands[0];
  const std::string& out = OutputOf(line);
  const std::filesystem::path programFolder = ProgramFolderOf(line);
  std::error_code ec;
  if (!std::filesystem::is_directory(folder, ec)) {
    io.err << "photos: フォルダではありません: " << TerminalSafe(folder) << "\n";
    return kExitFailure;
  }
  std::filesystem::path userBase;
  try {
    userBase = PrivateUserFolder(UserRuntimeBase(), "velmora-cli");
  } catch (const std::exception& e) {
    io.err << "photos: " << TerminalSafe(e.what()) << "\n";
    return kExitFailure;
  }
  const Folders folders(userBase, MachineIdentity::Current());
  // The time limit of the program folder's Services.ini, read as every
  // front end reads it.
  const Folders programFolders(programFolder, MachineIdentity::Current());
  const services::ProgramServices program(programFolders, kCliExecutableName);
  tools::ExifToolSetup tool;
  tool.program = tools::FindExifTool(programFolder);
  tool.timeLimit = program.programTimeLimit();

  grid::TableDocument doc;
  StreamContext ctx(io.err);
  grid::TableImporter importer(doc, folders, ctx, {});
  const tools::PhotoFolderResult result = tools::OpenPhotoFolder(folder, folders, tool, importer, ctx);
  if (!result.loaded()) return kExitFailure;
  const grid::Designations& d = doc.designations();
  io.out << "exiftool: " << TerminalSafe(tool.program.string()) << "\n"
         << "images: " << result.images << "\n"
         << "rows: " << doc.dataRowCount() << "\n"
         << "columns: " << doc.grid().colCount() - 1 << "\n"
         << "title: " << (doc.titleRow() ? "on" : "off") << "\n"
         << "lat: " << LetterOrDash(d.latCol) << "\n"
         << "lon: " << LetterOrDash(d.lonCol) << "\n"
         << "label: " << TerminalSafe(doc.sourceLabel()) << "\n";
  if (!out.empty() && !WriteGridCsv(doc.grid(), out, "photos", io.err)) return kExitFailure;
  return kExitOk;
}

}  // namespace

CliCommand PhotosCommand() {
  return {{"photos", "FOLDER", 1, 1, "the photo EXIF table the program loads for a folder",
           JoinOptions({CsvOutputOption(), ProgramFolderOption()})},
          &RunPhotos};
}

}  // namespace velmora::cli
