#pragma once
// The command-line front end's commands. Each lives in its own file
// (cmd_<name>.cpp) and is listed once in the table of cli_commands.cpp.

#include <iosfwd>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmora::cli {

struct CliIo {
  std::istream& in;
  std::ostream& out;
  std::ostream& err;
};

struct CliCommand {
  std::string_view name;   ///< first word on the command line
  std::string_view usage;  ///< one line: arguments after the name
  /// Runs with the words after the name; returns the process exit code.
  int (*run)(const std::vector<std::string>& args, CliIo& io);
};

/// Every top-level command, in the order `--help` lists them.
std::span<const CliCommand> AllCliCommands();

// The entry points, each in its cmd_<name>.cpp.

/// `import FILE [-o OUT]`.
int RunImport(const std::vector<std::string>& args, CliIo& io);
/// `run COMMAND …`: the column commands of the registry.
int RunColumnCommand(const std::vector<std::string>& args, CliIo& io);
/// `duplicates FILE [...]`: the duplicate-coordinate list.
int RunDuplicates(const std::vector<std::string>& args, CliIo& io);
/// `history [--service NAME] [--program-folder DIR]`, `history push`,
/// `history delete`.
int RunHistory(const std::vector<std::string>& args, CliIo& io);
/// `import-par FILE [--program-folder DIR]`.
int RunImportPar(const std::vector<std::string>& args, CliIo& io);
/// `latlon [options] (LAT LON | --batch)`.
int RunLatLon(const std::vector<std::string>& args, CliIo& io);
/// `photos FOLDER [-o OUT] [--program-folder DIR]`: the photo EXIF extraction.
int RunPhotos(const std::vector<std::string>& args, CliIo& io);
/// `version-check [--program-folder DIR]`: the installed and the published version.
int RunVersionCheck(const std::vector<std::string>& args, CliIo& io);

/// `run sort …` and `run number …`: whole-grid operations reached through
/// `run` (args[0] is the operation's name).
bool IsTableOperation(std::string_view name);
int RunTableOperation(const std::vector<std::string>& args, CliIo& io);
void PrintTableOperationUsage(std::ostream& out);
/// `save FILE -o OUT (--tab|--comma)`: the program's own UTF-16 save.
int RunSave(const std::vector<std::string>& args, CliIo& io);
/// `find FILE TEXT`: the cells holding TEXT, one "row,column" line each.
int RunFind(const std::vector<std::string>& args, CliIo& io);
/// `tky2jgd-in FILE -o OUT.in`: the TKY2JGD input file of the designated points.
int RunTky2jgdIn(const std::vector<std::string>& args, CliIo& io);
/// `tky2jgd-merge FILE --result RESULT.Out -o OUT`: a TKY2JGD result merged back.
int RunTky2jgdMerge(const std::vector<std::string>& args, CliIo& io);
/// `xlsx FILE -o OUT.xlsx [--append]`: the spreadsheet export.
int RunXlsx(const std::vector<std::string>& args, CliIo& io);

/// `maplinks FILE --row N`: the nine web-map links of grid row N.
int RunMapLinks(const std::vector<std::string>& args, CliIo& io);
/// `geojson FILE -o DIR [...]`: the GeoJSON texts and map page of a table.
int RunGeoJson(const std::vector<std::string>& args, CliIo& io);

/// Runs the whole command line (the words after the program name): help,
/// dispatch, exceptions reported. Returns the process exit code.
int RunCli(const std::vector<std::string>& words, CliIo& io);

/// Exit codes.
inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1;
inline constexpr int kExitUsage = 2;

}  // namespace velmora::cli
