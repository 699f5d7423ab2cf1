// velmora-cli: runs the program's import and column commands on table files,
// without the desktop program.

#include <iostream>
#include <string>
#include <vector>

#include "cli/cli_command.h"

namespace {

void PrintUsage(std::ostream& out) {
  out << "usage: velmora-cli COMMAND [ARGS]\n";
  for (const auto& c : velmora::cli::AllCliCommands()) out << "  " << c.name << " " << c.usage << "\n";
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> words(argv + 1, argv + argc);
  if (words.empty() || words[0] == "--help" || words[0] == "-h") {
    PrintUsage(words.empty() ? std::cerr : std::cout);
    return words.empty() ? velmora::cli::kExitUsage : velmora::cli::kExitOk;
  }
  velmora::cli::CliIo io{std::cin, std::cout, std::cerr};
  for (const auto& c : velmora::cli::AllCliCommands()) {
    if (c.name == words[0]) {
      try {
        return c.run({words.begin() + 1, words.end()}, io);
      } catch (const std::exception& e) {
        std::cerr << "velmora-cli: " << e.what() << "\n";
        return velmora::cli::kExitFailure;
      }
    }
  }
  std::cerr << "velmora-cli: unknown command '" << words[0] << "'\n";
  PrintUsage(std::cerr);
  return velmora::cli::kExitUsage;
}
