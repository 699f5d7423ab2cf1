// What the commands reach through the program's services: both front ends
// take it from CommandServicesOf, so the time limit of Services.ini, the
// shared TKY2JGD pace and the database's lookup and grid cannot drift apart.

#include <gtest/gtest.h>

#include <fstream>

#include "commands/command_env.h"
#include "services/program_services.h"
#include "support/program_folder_fixture.h"

namespace velmora::commands {
namespace {

class CommandServicesTest : public testsupport::ProgramFolderTest {};

TEST_F(CommandServicesTest, TheProgramsServicesReachTheCommands) {
  std::ofstream(folder_ / "Services.ini", std::ios::binary) << "ProgramTimeLimit=5\n";
  const Folders folders = this->folders();
  services::ProgramServices program(folders, "velmora-cli");

  const CommandServices before = CommandServicesOf(program);
  EXPECT_EQ(before.programTimeLimit, std::chrono::seconds(5));
  EXPECT_EQ(before.folders, &program.folders());
  EXPECT_EQ(before.tky2jgdPacer, &program.tky2jgdPacer());
  EXPECT_EQ(before.lookup, nullptr);  // no database yet: the web commands say so
  EXPECT_EQ(before.parameterGrid, nullptr);

  ASSERT_TRUE(program.openDatabase().ok);
  const CommandServices after = CommandServicesOf(program);
  EXPECT_EQ(after.lookup, program.lookup());
  EXPECT_EQ(after.parameterGrid, program.parameterGrid());
  EXPECT_NE(after.lookup, nullptr);
  EXPECT_EQ(after.programTimeLimit, std::chrono::seconds(5));
}

}  // namespace
}  // namespace velmora::commands
