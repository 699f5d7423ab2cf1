#include <array>

#include "cli/cli_command.h"

namespace velmora::cli {

// Each command's entry point, defined in its cmd_<name>.cpp.
int RunImport(const std::vector<std::string>& args, CliIo& io);
int RunColumnCommand(const std::vector<std::string>& args, CliIo& io);
int RunHistory(const std::vector<std::string>& args, CliIo& io);
int RunImportPar(const std::vector<std::string>& args, CliIo& io);
int RunLatLon(const std::vector<std::string>& args, CliIo& io);
int RunLatLonDecimal(const std::vector<std::string>& args, CliIo& io);
int RunLatLonSexagesimal(const std::vector<std::string>& args, CliIo& io);

std::span<const CliCommand> AllCliCommands() {
  static const std::array commands = {
      CliCommand{"import", "FILE [-o OUT]", &RunImport},
      CliCommand{"run", "COMMAND [OPTIONS] FILE [-o OUT]", &RunColumnCommand},
      CliCommand{"history", "[--service NAME] [--program-folder DIR]", &RunHistory},
      CliCommand{"import-par", "FILE [--program-folder DIR]", &RunImportPar},
      CliCommand{"latlon",
                 "[--digits N] [--zero-fill] [--sec-digits N] [--style 0|1] [--sexa-style 0..4] "
                 "(LAT LON | --batch)",
                 &RunLatLon},
  };
  return commands;
}

std::span<const CliCommand> AllColumnCommands() {
  static const std::array commands = {
      CliCommand{"latlon-decimal", "[--lat C --lon D] [--title on|off] [--digits N] FILE [-o OUT]",
                 &RunLatLonDecimal},
      CliCommand{"latlon-sexagesimal",
                 "[--lat C --lon D] [--title on|off] [--sec-digits N] [--sexa-style 0..4] FILE [-o OUT]",
                 &RunLatLonSexagesimal},
  };
  return commands;
}

}  // namespace velmora::cli
