// velmora-service-double FIXTURES_FOLDER: the tests' service double as a
// program of its own, for comparing whole runs of velmora-cli without the
// network (scripts/compare_run_outputs.py). Prints the server's base URL on
// the first line of standard output and serves until standard input ends.

#include <iostream>
#include <string>

#include "support/service_double.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velmora-service-double FIXTURES_FOLDER\n";
    return 2;
  }
  velmora::testsupport::ServiceDouble server(argv[1]);
  std::cout << server.baseUrl() << std::endl;
  for (std::string line; std::getline(std::cin, line);) {
  }
  return 0;
}
