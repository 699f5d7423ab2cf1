// What every registry entry promises, whatever it computes: one Undo brings
// back the grid exactly and Redo the result; nothing runs while another
// command holds the gate; a missing input is a warning with nothing changed;
// "中断" is shown exactly for the stoppable commands; the entry's options and
// names are complete. Each command's own tests check only its conversions.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "commands/geodesic_commands.h"
#include "commands/run_command.h"
#include "grid/edit_history.h"
#include "support/command_services_fixture.h"
#include "support/command_table.h"
#include "support/scripted_context.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::commands {

// Test names and failure messages show the entry by its action.
void PrintTo(const CommandEntry& entry, std::ostream* out) { *out << entry.action; }

namespace {

using testsupport::ScriptedContext;

// The database, web services and programs every entry may use, shared by
// the tests of this file.
testsupport::CommandServicesFixture& Services() {
  static testsupport::CommandServicesFixture services;
  return services;
}

// The shared reference file an entry reads, if any: the parameter grid of
// the grid method, the geoid model of the geoid program.
std::filesystem::path SharedFileOf(const CommandEntry& entry) {
  switch (entry.referenceData) {
    case ReferenceData::None:
      return {};
    case ReferenceData::ParameterGrid:
      return testsupport::SubsetParFile();
    case ReferenceData::GeoidModel:
      return testsupport::KantoGeoidModel();
  }
  return {};
}

#define REQUIRE_SHARED_FILE_OF(entry)                                                         \
  if (const auto file = SharedFileOf(entry); !file.empty() && !std::filesystem::exists(file)) \
  GTEST_SKIP() << "shared reference data not found: " << file

// A titled table of three points, one of them unreadable, with latitude and
// longitude designated, and the names as the place-name column.
struct Table : testsupport::CommandTable {
  /// The table as `entry` needs it: every pair readable for the commands
  /// that refuse an unreadable one.
  explicit Table(const CommandEntry& entry) : Table() {
    if (!entry.needsEveryPairReadable) return;
    doc.grid().setCell(2, 4, "34.702485");
    doc.grid().setCell(3, 4, "135.495951");
  }

  Table() : CommandTable(Services().services()) {
    fill({{"名称", "緯度", "経度"},
          {"東京駅", "35.681236", "139.767125"},
          {"函館", "41°47′51.1″N", "140°45′25.2″E"},
          {"不明", "abc", "def"}},
         true);
    doc.setLatLon(2, 3);
    doc.setPosAddCols("B");
  }
};

// The options an entry runs with here: its defaults, and what its dialog
// would ask for: the columns after the names (B, then C) for the column
// options without a column, both pairs "BC-BC" for the pair options.
CommandOptions OptionsFor(const CommandEntry& entry, const DisplayFormatSettings& settings) {
  CommandOptions options = DefaultOptions(entry, settings);
  int nextColumn = 2;
  for (const OptionSpec& spec : entry.options) {
    if (spec.kind == OptionKind::Column && options.column(spec.key) == 0 && nextColumn <= 3)
      options.setColumn(spec.key, nextColumn++);
    if (spec.kind == OptionKind::ColumnPairs) options.set(spec.key, "BC-BC");
  }
  return options;
}

class CommandContract : public ::testing::TestWithParam<CommandEntry> {};

TEST_P(CommandContract, UndoRestoresTheGridExactlyAndRedoBringsTheResultBack) {
  const CommandEntry& entry = GetParam();
  REQUIRE_SHARED_FILE_OF(entry);
  Table t(entry);
  const std::string before = t.snapshot();
  const CommandOutcome outcome = RunCommand(entry, t.env, OptionsFor(entry, t.settings));
  ASSERT_TRUE(outcome.result.ran);
  EXPECT_FALSE(outcome.summary.empty());
  EXPECT_GT(t.doc.grid().colCount(), 4);
  const std::string after = t.snapshot();
  ASSERT_NE(after, before);
  EXPECT_FALSE(t.gate.busy());

  ASSERT_TRUE(t.history.undo(t.ctx));
  EXPECT_EQ(t.snapshot(), before);
  EXPECT_FALSE(t.history.canUndo());
  ASSERT_TRUE(t.history.redo(t.ctx));
  EXPECT_EQ(t.snapshot(), after);
}

TEST_P(CommandContract, RefusedWhileAnotherCommandRuns) {
  const CommandEntry& entry = GetParam();
  Table t(entry);
  const std::string before = t.snapshot();
  const DisplayFormatSettings settingsBefore = t.settings;
  const grid::CommandGate::Hold running(t.gate);
  EXPECT_FALSE(PrepareCommand(entry, t.env).ok);
  const CommandOutcome outcome = RunCommand(entry, t.env, OptionsFor(entry, t.settings));
  EXPECT_FALSE(outcome.result.ran);
  EXPECT_TRUE(outcome.summary.empty());
  EXPECT_EQ(t.snapshot(), before);
  EXPECT_FALSE(t.history.canUndo());
  EXPECT_EQ(t.settings.decimalDigits, settingsBefore.decimalDigits);
  EXPECT_EQ(t.settings.sexagesimalStyle, settingsBefore.sexagesimalStyle);
  EXPECT_TRUE(t.ctx.messages.empty());
}

TEST_P(CommandContract, WithoutItsInputsAWarningAndNothingChanges) {
  const CommandEntry& entry = GetParam();
  if (entry.needs == Needs::Nothing) GTEST_SKIP() << "needs no designated input";
  Table t(entry);
  t.doc.setLatLon(-1, -1);
  const std::string before = t.snapshot();
  EXPECT_FALSE(PrepareCommand(entry, t.env).ok);
  EXPECT_FALSE(RunCommand(entry, t.env, OptionsFor(entry, t.settings)).result.ran);
  EXPECT_EQ(t.snapshot(), before);
  EXPECT_FALSE(t.history.canUndo());
  ASSERT_EQ(t.ctx.messages.size(), 2u);  // once before the dialog, once for the run itself
  EXPECT_EQ(t.ctx.messages[0].text, "緯度、経度列の指定が不適当です！");
}

TEST_P(CommandContract, StopIsShownExactlyForStoppableCommands) {
  const CommandEntry& entry = GetParam();
  REQUIRE_SHARED_FILE_OF(entry);
  Table t(entry);
  ASSERT_TRUE(RunCommand(entry, t.env, OptionsFor(entry, t.settings)).result.ran);
  EXPECT_EQ(!t.ctx.stopCommandShown.empty(), entry.stoppable);
}

TEST_P(CommandContract, ItsDialogGathersTheColumnsNoDefaultChooses) {
  const CommandEntry& entry = GetParam();
  for (const OptionSpec& spec : entry.options)
    if (spec.kind == OptionKind::Column || spec.kind == OptionKind::ColumnPairs) {
      EXPECT_NE(entry.dialog, CommandDialog::None) << spec.key;
    }
  EXPECT_EQ(entry.dialog == CommandDialog::SourceColumn, !entry.columnSubject.empty());
  // A per-service item runs one fixed service, not the panel's choice.
  if (entry.selects.choice != ServiceSelection::Choice::None) {
    EXPECT_EQ(entry.dialog, CommandDialog::None);
  }
}

TEST_P(CommandContract, DefaultsCoverEveryDeclaredOption) {
  const CommandEntry& entry = GetParam();
  const CommandOptions options = DefaultOptions(entry, DisplayFormatSettings{});
  std::set<std::string_view> keys;
  for (const OptionSpec& spec : entry.options) {
    EXPECT_TRUE(keys.insert(spec.key).second) << "option declared twice: " << spec.key;
    EXPECT_FALSE(spec.help.empty()) << spec.key;
    if (spec.kind == OptionKind::Flag) continue;
    EXPECT_TRUE(options.has(spec.key)) << spec.key;
    if (spec.kind == OptionKind::Integer || spec.kind == OptionKind::Choice) {
      const int value = options.integer(spec.key, spec.min - 1);
      EXPECT_GE(value, spec.min) << spec.key;
      EXPECT_LE(value, spec.max) << spec.key;
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryEntry, CommandContract, ::testing::ValuesIn(AllCommands()),
                         [](const ::testing::TestParamInfo<CommandEntry>& entry) {
                           return std::string(entry.param.action);
                         });

TEST(CommandRegistry, NamesAreUniqueAndFound) {
  std::set<std::string_view> actions;
  std::set<std::string> cliNames;
  for (const CommandEntry& entry : AllCommands()) {
    EXPECT_TRUE(entry.action.starts_with("Action")) << entry.action;
    EXPECT_TRUE(actions.insert(entry.action).second) << "action twice: " << entry.action;
    EXPECT_NE(entry.run, nullptr) << entry.action;
    EXPECT_EQ(FindCommandByAction(entry.action), &entry);
    if (entry.cliName.empty()) continue;
    const std::string line = std::string(entry.cliName) + " " + std::string(entry.cliVariant);
    EXPECT_TRUE(cliNames.insert(line).second) << "command-line name twice: " << line;
    EXPECT_EQ(FindCommandByCliName(entry.cliName, entry.cliVariant), &entry);
    if (entry.cliVariant.empty()) {
      EXPECT_EQ(FindCommandByCliName(entry.cliName), &entry);
    }
  }
  EXPECT_EQ(FindCommandByAction("ActionNoSuchCommand"), nullptr);
  EXPECT_EQ(FindCommandByCliName(""), nullptr);
}

}  // namespace
}  // namespace velmora::commands
