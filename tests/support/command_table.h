#pragma once
// A table with everything a column command runs with: the document, its
// history and busy gate, a scripted context, display settings, and the
// services given (none by default), for the command tests.

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "commands/run_command.h"
#include "grid/edit_history.h"
#include "support/fill_document.h"
#include "support/scripted_context.h"

namespace velmora::testsupport {

class CommandTable {
 public:
  explicit CommandTable(commands::CommandServices services = {})
      : env{{doc, history, gate, ctx}, settings, services} {}

  grid::TableDocument doc;
  grid::EditHistory history{doc};
  grid::CommandGate gate;
  ScriptedContext ctx;
  DisplayFormatSettings settings;
  commands::CommandEnv env;

  /// Grid rows 1… from `rows` (columns 1…, at least `columns` of them),
  /// record numbers and letters written, the title row as given.
  void fill(const std::vector<std::vector<std::string>>& rows, bool titleRow, int columns = 0) {
    FillDocument(doc, rows, titleRow, columns);
  }

  std::string cell(int col, int row) const { return doc.grid().cellText(col, row); }
  int cols() const { return doc.grid().colCount(); }
  std::string snapshot() const { return grid::GridToSnapshot(doc.grid()); }

  /// Runs the entry of `action` with its defaults, overridden by `options`.
  commands::CommandOutcome run(std::string_view action, const commands::CommandOptions& options = {}) {
    const commands::CommandEntry* entry = commands::FindCommandByAction(action);
    EXPECT_NE(entry, nullptr) << action;
    if (entry == nullptr) return {};
    commands::CommandOptions all = commands::DefaultOptions(*entry, settings);
    for (const commands::OptionSpec& spec : entry->options)
      if (options.has(spec.key)) all.set(spec.key, options.text(spec.key));
    return commands::RunCommand(*entry, env, all);
  }
};

}  // namespace velmora::testsupport
