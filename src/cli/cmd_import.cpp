// velmora-cli import FILE [-o OUT]: placeholder until the importer lands.
#include <ostream>

#include "cli/cli_command.h"

namespace velmora::cli {

int RunImport(const std::vector<std::string>& args, CliIo& io) {
  io.err << "import: not available yet\n";
  return kExitFailure;
}

}  // namespace velmora::cli
