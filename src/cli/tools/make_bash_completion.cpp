// Prints the bash completion of velmora-cli (the package installs it).

#include <iostream>

#include "cli/bash_completion.h"

int main() {
  velmora::cli::WriteBashCompletion(std::cout);
  return std::cout.good() ? 0 : 1;
}
