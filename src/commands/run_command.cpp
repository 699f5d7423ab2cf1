/*
 * Puts the common steps around a registry entry in one place: checking that no command is running
 * and that the entry's inputs exist, collecting the sample pair for dialogs, running the entry
 * with its defaults overlaid by the caller's options, and turning the result into a summary, a
 * stop warning and a trace line.
 */
#include "commands/run_command.h"

namespace velmora::commands {
namespace {

// True when the inputs `entry` needs are there; otherwise the context has
// shown the warning.
bool NeedsMet(const CommandEntry& entry, CommandEnv& env, grid::LatLonColumns& columns) {
  switch (entry.needs) {
    case Needs::Nothing:
      return true;
    case Needs::LatLonColumns:
      return grid::TryLatLonCol(env.document(), env.context(), columns);
  }
  // Reached only by a Needs value not listed above, which counts as a missing input.
  return false;
}

}  // namespace

CommandStart PrepareCommand(const CommandEntry& entry, CommandEnv& env) {
  CommandStart start;
  if (env.frame.gate.busy() || !NeedsMet(entry, env, start.columns)) return start;
  start.ok = true;
  const grid::TableDocument& doc = env.document();
  const grid::Grid& grid = doc.grid();
  const grid::Designations& d = doc.designations();
  const int row = doc.firstDataRow();
  // A sample is taken only when the column is designated (above 0) and the grid has that cell.
  if (d.latCol > 0 && grid.contains(d.latCol, row)) start.sampleLatitude = grid.cellText(d.latCol, row);
  if (d.lonCol > 0 && grid.contains(d.lonCol, row)) start.sampleLongitude = grid.cellText(d.lonCol, row);
  return start;
}

std::string StoppedAtRowMessage(int row, std::string_view reason) {
  std::string text = std::to_string(row) + "行目で処理を終了しました";
  if (!reason.empty()) text += "\r\n" + std::string(reason);
  return text;
}

std::string SummaryLine(const grid::ColumnCommandResult& result) {
  if (!result.ran) return "";
  if (result.columnsRemoved) return "データ行がないため列を追加しませんでした";
  // Rows with errors also count as blank: 998 passed, 1 failed and 1 with an error give "変換 998 行
  // / 空欄 2 行 / エラー 1 行 (最初: …)".
  std::string line = "変換 " + std::to_string(result.rowsPassed) + " 行 / 空欄 " +
                     std::to_string(result.rowsFailed + result.rowsWithError) + " 行";
  if (result.rowsWithError > 0)
    line += " / エラー " + std::to_string(result.rowsWithError) + " 行 (最初: " + result.firstError + ")";
  if (result.discontinued) line += result.closing ? " / 終了のため中断" : " / 中断";
  if (result.stoppedAtRow > 0) line += " / " + std::to_string(result.stoppedAtRow) + " 行目で終了";
  return line;
}

CommandOutcome RunCommand(const CommandEntry& entry, CommandEnv& env, const CommandOptions& options) {
  CommandOutcome outcome;
  grid::LatLonColumns columns;
  // An entry without a run function is refused like a missing input.
  if (env.frame.gate.busy() || !NeedsMet(entry, env, columns) || entry.run == nullptr) return outcome;
  // The entry's defaults, then what the caller chose: the command reads
  // every option it declares without a fallback of its own.
  CommandOptions chosen = DefaultOptions(entry, env.displayFormat);
  chosen.overlay(options);
  outcome.result = entry.run(env, chosen);
  const grid::ColumnCommandResult& r = outcome.result;
  if (!r.ran) return outcome;
  outcome.summary = SummaryLine(r);
  // At least one failed or erroring row is needed, so a run with no data rows is not counted as
  // all failed.
  outcome.allRowsFailed = r.rowsPassed == 0 && r.rowsFailed + r.rowsWithError > 0;
  grid::CommandContext& ctx = env.context();
  // The stop warning is shown before the summary reaches the status bar and the trace.
  if (r.stoppedAtRow > 0)
    ctx.message(grid::MessageKind::Warning, StoppedAtRowMessage(r.stoppedAtRow, r.stopReason),
                grid::MessageButtons::Ok);
  ctx.showStatus(outcome.summary);
  ctx.trace(std::string(entry.action) + ": " + outcome.summary);
  return outcome;
}

}  // namespace velmora::commands
