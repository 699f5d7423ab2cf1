// velmora-cli run COMMAND …: dispatches to the column commands.

#include <ostream>

#include "cli/cli_command.h"

namespace velmora::cli {

int RunColumnCommand(const std::vector<std::string>& args, CliIo& io) {
  if (args.empty()) {
    io.err << "usage: velmora-cli run COMMAND [OPTIONS]\n";
    for (const auto& c : AllColumnCommands()) io.err << "  " << c.name << " " << c.usage << "\n";
    return kExitUsage;
  }
  for (const auto& c : AllColumnCommands())
    if (c.name == args[0]) return c.run({args.begin() + 1, args.end()}, io);
  io.err << "velmora-cli run: unknown command '" << args[0] << "'\n";
  return kExitUsage;
}

}  // namespace velmora::cli
