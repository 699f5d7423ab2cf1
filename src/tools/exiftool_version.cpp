/*
 * Asks an ExifTool program for its version and builds the message that names it. ExifToolVersion
 * runs the program with "-ver" in a new folder below `workFolder`, sends its standard output to a
 * file there, and keeps the first line only if it looks like a version. A failed run, a rejected
 * answer or any exception gives an empty text. ExifToolReport turns that text and the program's
 * path into the message shown to the user.
 */
#include "tools/exiftool_version.h"

#include <fstream>
#include <iterator>

#include "common/temp_file.h"
#include "tools/photo_folder.h"
#include "tools/program_runner.h"

namespace velmora::tools {

namespace fs = std::filesystem;

std::string ExifToolVersion(const fs::path& program, const fs::path& workFolder,
                            std::chrono::seconds timeLimit) {
  // An empty path means there is nothing to run; ExifToolReport shows the no-ExifTool message for
  // it.
  if (program.empty()) return {};
  try {
    const ExclusiveTempFolder exchange(workFolder, "exifver_");
    ProgramRun run;
    run.program = program;
    run.arguments = {"-ver"};
    run.workingFolder = exchange.path();
    run.standardOutput = exchange.path() / "version.txt";
    run.timeLimit = timeLimit;
    if (!RunProgram(run).succeeded()) return {};
    std::ifstream in(run.standardOutput, std::ios::binary);
    // The output is read in binary, so its line ending stays in the text until the first CR or LF
    // is cut below.
    std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // A version is a short line of digits and dots.
    const auto end = text.find_first_of("\r\n");
    if (end != std::string::npos) text.resize(end);
    // For example, "12.76\r\n" is cut to "12.76" and accepted, while a Perl error line fails the
    // digit test and gives an empty version, as does any answer longer than 20 characters.
    if (text.empty() || text.size() > 20 || text.find_first_not_of("0123456789.") != std::string::npos)
      return {};
    return text;
  } catch (const std::exception&) {
    return {};
  }
}

std::string ExifToolReport(const fs::path& program, const fs::path& programFolder,
                           const std::string& version) {
  if (program.empty()) return NoExifToolMessage();
  const std::string shown = version.empty() ? std::string("(バージョン不明)") : version;
  std::string text = "ExifTool " + shown + " を使用しています。\r\n" + program.string() + "\r\n\r\n";
  std::error_code ec;
  // `ec` absorbs filesystem errors: when either folder cannot be checked, equivalent returns false
  // and the system-package text is chosen.
  if (fs::equivalent(program.parent_path(), programFolder, ec))
    return text +
           "プログラムフォルダのExifToolです。\r\n"
           "更新するには、新しいExifToolをプログラムフォルダの同じ名前のファイルと置き換えてください。";
  return text +
         "システムのExifTool (Debian: libimage-exiftool-perl) です。\r\n"
         "更新はシステムのパッケージマネージャーで行ってください。\r\n"
         "(例: sudo apt update && sudo apt install --only-upgrade libimage-exiftool-perl)";
}

}  // namespace velmora::tools
