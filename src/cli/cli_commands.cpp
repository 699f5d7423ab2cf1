#include <array>
#include <exception>
#include <ostream>

#include "cli/cli_command.h"

namespace velmora::cli {

std::span<const CliCommand> AllCliCommands() {
  static const std::array commands = {
      CliCommand{"import", "FILE [-o OUT]", &RunImport},
      CliCommand{"run", "COMMAND [OPTIONS] FILE [-o OUT]", &RunColumnCommand},
      CliCommand{
          "duplicates",
          "FILE [--lat C --lon D] [--title on|off] [--columns BCD] [--prefix TEXT] [--program-folder DIR]",
          &RunDuplicates},
      CliCommand{"history",
                 "[push | delete (--service PATTERN | --all) [--all-users] [--yes]] [--service NAME] "
                 "[--program-folder DIR]",
                 &RunHistory},
      CliCommand{"import-par", "FILE [--program-folder DIR]", &RunImportPar},
      CliCommand{"latlon",
                 "[--digits N] [--zero-fill] [--sec-digits N] [--style 0|1] [--sexa-style 0..4] "
                 "(LAT LON | --batch)",
                 &RunLatLon},
      CliCommand{"save", "FILE -o OUT (--tab|--comma)", &RunSave},
      CliCommand{"find", "FILE TEXT", &RunFind},
      CliCommand{"tky2jgd-in", "[--lat C --lon D] [--title on|off] FILE -o OUT.in", &RunTky2jgdIn},
      CliCommand{"tky2jgd-merge", "[--title on|off] FILE --result RESULT.Out -o OUT", &RunTky2jgdMerge},
      CliCommand{"xlsx", "[--title on|off] FILE -o OUT.xlsx [--append]", &RunXlsx},
      CliCommand{"maplinks", "FILE --row N [--lat C --lon D] [--title on|off]", &RunMapLinks},
      CliCommand{"geojson",
                 "FILE -o DIR [--labels B,C] [--icon N] [--icon-size N] [--line-width N] "
                 "[--line-color $00BBGGRR] [--lat C --lon D] [--title on|off] [--program-folder DIR]",
                 &RunGeoJson},
      CliCommand{"photos", "FOLDER [-o OUT] [--program-folder DIR]", &RunPhotos},
      CliCommand{"version-check", "[--program-folder DIR]", &RunVersionCheck},
  };
  return commands;
}

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: velmora-cli COMMAND [ARGS]\n";
  for (const auto& c : AllCliCommands()) out << "  " << c.name << " " << c.usage << "\n";
}

}  // namespace

int RunCli(const std::vector<std::string>& words, CliIo& io) {
  if (words.empty() || words[0] == "--help" || words[0] == "-h") {
    PrintUsage(words.empty() ? io.err : io.out);
    return words.empty() ? kExitUsage : kExitOk;
  }
  for (const auto& c : AllCliCommands()) {
    if (c.name != words[0]) continue;
    try {
      return c.run({words.begin() + 1, words.end()}, io);
    } catch (const std::exception& e) {
      io.err << "velmora-cli: " << e.what() << "\n";
      return kExitFailure;
    }
  }
  io.err << "velmora-cli: unknown command '" << words[0] << "'\n";
  PrintUsage(io.err);
  return kExitUsage;
}

}  // namespace velmora::cli
