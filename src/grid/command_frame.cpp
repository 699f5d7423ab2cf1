#include "grid/command_frame.h"

#include <algorithm>
#include <exception>
#include <stdexcept>

namespace velmora::grid {

int FittedColumnWidth(const Grid& grid, int col, CommandContext& context) {
  return std::min(context.widestTextWidth(grid, col, kFitWidthCap), kFitWidthCap) + kFitWidthMargin;
}

void FitColumnWidths(TableDocument& document, CommandContext& context, int first, int last) {
  const Grid& grid = document.grid();
  first = std::max(first, 0);
  last = std::min(last, grid.colCount() - 1);
  if (first <= last) {
    std::vector<int> widths;
    widths.reserve(static_cast<std::size_t>(last - first + 1));
    for (int c = first; c <= last; ++c) widths.push_back(FittedColumnWidth(grid, c, context));
    document.setColumnWidths(first, widths);
  }
  document.writeColumnLetters();
}

void FitAllColumnWidths(TableDocument& document, CommandContext& context) {
  FitColumnWidths(document, context, 0, document.grid().colCount() - 1);
}

namespace {

// Fills result columns k … k+n-1 row by row with `command`'s row function,
// counting into `result`.
void FillRows(TableDocument& doc, CommandContext& ctx, const ColumnCommand& command, int k, int n,
              ColumnCommandResult& result) {
  Grid& grid = doc.grid();
  if (command.showsProgress) ctx.startProgress(grid.rowCount());
  if (command.stoppable) ctx.showStopCommand(true);

  RowCells out(n);
  for (int r = doc.firstDataRow(); r < grid.rowCount(); ++r) {
    out.clear();
    bool passed = false;
    try {
      passed = command.computeRow && command.computeRow(grid, r, out);
      if (!passed) ++result.rowsFailed;
    } catch (const std::exception& e) {
      if (result.rowsWithError++ == 0) result.firstError = "row " + std::to_string(r) + ": " + e.what();
    } catch (...) {
      if (result.rowsWithError++ == 0) result.firstError = "row " + std::to_string(r) + ": unknown error";
    }
    if (out.stopRequested()) {
      if (passed) ++result.rowsFailed;  // a stopped row keeps empty cells
      result.stoppedAtRow = r;
      result.stopReason = out.stopReason();
      break;
    }
    if (passed) {
      // A row whose answer wrote nothing counts as empty, not as converted;
      // a row marked with an error counts as an error (its cells are written).
      bool written = false;
      for (int i = 0; i < n; ++i) {
        if (out.get(i).empty()) continue;
        grid.setCell(k + i, r, out.get(i));
        written = true;
      }
      if (out.errorMarked()) {
        if (result.rowsWithError++ == 0)
          result.firstError = "row " + std::to_string(r) + ": " + out.errorReason();
      } else {
        ++(written ? result.rowsPassed : result.rowsFailed);
      }
    }
    if (command.showsProgress && !out.stepSkipped() && (passed || !command.stepOnlyPassedRows))
      ctx.stepProgress();

    const RunState state = ctx.poll();
    if (state != RunState::Run) {
      result.discontinued = true;
      result.closing = state == RunState::Closing;
      break;
    }
  }

  if (command.stoppable) ctx.showStopCommand(false);
}

// Records the grid, appends and titles the result columns, runs `write`,
// then removes the columns again (no data rows, when asked) or fits their
// widths. The gate is held by the caller.
template <typename Write>
ColumnCommandResult AppendAndWrite(CommandEnvironment& env, const std::vector<std::string>& titles,
                                   bool removeColumnsWhenNoDataRows, bool finishesProgress,
                                   bool fillsEveryRow, Write write) {
  ColumnCommandResult result;
  result.ran = true;
  TableDocument& doc = env.document;
  Grid& grid = doc.grid();
  CommandContext& ctx = env.context;
  const int n = static_cast<int>(titles.size());

  // The picture is taken before the columns are appended, so the record
  // shares every existing column with the live grid.
  env.history.appendGridRecord();

  const int k = grid.colCount();
  result.firstResultCol = k;
  result.resultColCount = n;
  {
    Grid::Batch batch(grid);
    grid.setColCount(k + n);
    if (doc.titleRow() && grid.rowCount() > 1)
      for (int i = 0; i < n; ++i) grid.setCell(k + i, 1, titles[static_cast<std::size_t>(i)]);

    // The new columns are filled row after row: sized once for every row,
    // they never regrow (and copy) on the way.
    if (fillsEveryRow)
      for (int i = 0; i < n; ++i)
        grid.mutableColumn(k + i).reserveForBulkFill(static_cast<std::size_t>(grid.rowCount()));

    write(k, n, result);

    if (removeColumnsWhenNoDataRows && doc.dataRowCount() == 0) {
      grid.setColCount(k);
      result.resultColCount = 0;
      result.columnsRemoved = true;
    } else {
      FitColumnWidths(doc, ctx, k, k + n - 1);
    }
    if (finishesProgress) ctx.finishProgress();
  }
  return result;
}

}  // namespace

ColumnCommandResult RunColumnCommand(CommandEnvironment& env, const ColumnCommand& command) {
  CommandGate::Hold hold(env.gate);
  if (!hold.acquired() || command.titles.empty()) return {};
  return AppendAndWrite(env, command.titles, command.removeColumnsWhenNoDataRows, command.showsProgress, true,
                        [&](int k, int n, ColumnCommandResult& result) {
                          FillRows(env.document, env.context, command, k, n, result);
                        });
}

void BatchWriter::fillRows(const ColumnCommand& rows) {
  FillRows(document_, context_, rows, first_, count_, result_);
}

void BatchWriter::set(int row, int index, std::string_view text) {
  Grid& grid = document_.grid();
  if (index < 0 || index >= count_ || row < 0) throw std::out_of_range("BatchWriter::set");
  if (row >= grid.rowCount()) grid.setRowCount(row + 1);
  grid.setCell(first_ + index, row, text);
}

ColumnCommandResult RunBatchCommand(CommandEnvironment& env, const BatchCommand& command) {
  CommandGate::Hold hold(env.gate);
  if (!hold.acquired() || command.titles.empty()) return {};
  TableDocument& doc = env.document;
  CommandContext& ctx = env.context;
  using Progress = BatchCommand::CollectProgress;
  const bool showsProgress = command.collectProgress != Progress::Hidden;
  RunState collecting = RunState::Run;  // Stop or Closing: the rows after went unread
  {
    const Grid& grid = doc.grid();
    const int first = doc.firstDataRow();
    if (showsProgress) ctx.startProgress(grid.rowCount() - first);
    if (command.stoppable) ctx.showStopCommand(true);
    for (int row = first; row < grid.rowCount(); ++row) {
      if (command.collectRow) command.collectRow(grid, row);
      if (command.collectProgress == Progress::Stepped) ctx.stepProgress();
      if (const RunState state = ctx.poll(); state != RunState::Run) {
        if (row + 1 < grid.rowCount()) collecting = state;
        break;
      }
    }
    if (command.stoppable) ctx.showStopCommand(false);
  }
  if (command.computeAll && !command.computeAll()) {
    if (showsProgress) ctx.finishProgress();  // nothing is written: the bar goes with the command
    return {};
  }
  ColumnCommandResult result =
      AppendAndWrite(env, command.titles, command.removeColumnsWhenNoDataRows, showsProgress,
                     command.fillsEveryRow, [&](int k, int n, ColumnCommandResult& r) {
                       BatchWriter writer(doc, ctx, k, n, r);
                       if (command.writeAll) command.writeAll(writer);
                     });
  if (collecting != RunState::Run) {
    result.discontinued = true;
    result.closing = result.closing || collecting == RunState::Closing;
  }
  return result;
}

ColumnCommandResult RunCompositeCommand(CommandEnvironment& env, const CompositeSteps& steps) {
  CommandGate::Hold hold(env.gate);
  if (!hold.acquired() || !steps) return {};
  env.history.appendGridRecord();
  EditHistory ownRecords(env.document);
  CommandGate ownGate;
  CommandEnvironment inner{env.document, ownRecords, ownGate, env.context};
  return steps(inner);
}

}  // namespace velmora::grid
