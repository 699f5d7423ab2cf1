// velmora-cli: runs the program's import and column commands on table files,
// without the desktop program.

#include <csignal>
#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"

int main(int argc, char** argv) {
  // A write beyond the file size limit fails (and is reported, the old file
  // kept) instead of ending the program.
  std::signal(SIGXFSZ, SIG_IGN);
  velmora::cli::CliIo io{std::cin, std::cout, std::cerr};
  return velmora::cli::RunCli({argv + 1, argv + argc}, io);
}
