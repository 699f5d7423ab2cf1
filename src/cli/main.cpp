// velmora-cli: runs the program's import and column commands on table files,
// without the desktop program.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"

int main(int argc, char** argv) {
  velmora::cli::CliIo io{std::cin, std::cout, std::cerr};
  return velmora::cli::RunCli({argv + 1, argv + argc}, io);
}
