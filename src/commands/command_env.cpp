/*
 * Builds a command's CommandServices from the program's services by copying the lookup, folders,
 * parameter grid, TKY2JGD pacer and time limit; geoidProgram and geoidModel stay empty.
 */
#include "commands/command_env.h"

#include "services/program_services.h"

namespace velmora::commands {

CommandServices CommandServicesOf(services::ProgramServices& program) {
  CommandServices s;
  s.lookup = program.lookup();
  s.folders = &program.folders();
  s.parameterGrid = program.parameterGrid();
  s.tky2jgdPacer = &program.tky2jgdPacer();
  s.programTimeLimit = program.programTimeLimit();
  return s;
}

}  // namespace velmora::commands
