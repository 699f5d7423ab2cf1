// What the desktop program's command context costs a column command per row:
// the progress step and the poll (pending events run at most every 25 ms),
// alone and inside the frame over 1,000,000 rows; and what the window waits
// for on a 1,000,000 x 10 table: opening it (the importer and fitting every
// column), ⇒10進 over it, and the undo of that, all through the Qt context.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>
#include <QWidget>
#include <cstdio>
#include <filesystem>
#include <fstream>

#include "app/qt_command_context.h"
#include "commands/latlon_format_commands.h"
#include "common/folders.h"
#include "grid/command_frame.h"
#include "grid/edit_history.h"
#include "grid/import.h"
#include "million_by_ten_table.h"
#include "offscreen_main.h"

namespace {

using velmora::app::QtCommandContext;
namespace grid = velmora::grid;

void PerRowStepAndPoll(benchmark::State& state) {
  QWidget window;
  QProgressBar bar(&window);
  QtCommandContext ctx(&window, &bar);
  ctx.startProgress(1 << 30);
  for (auto _ : state) {
    ctx.stepProgress();
    benchmark::DoNotOptimize(ctx.poll());
  }
  ctx.finishProgress();
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(PerRowStepAndPoll);

void FrameOverAMillionRowsWithTheQtContext(benchmark::State& state) {
  constexpr int kRows = 1'000'000;
  QWidget window;
  QProgressBar bar(&window);
  QtCommandContext ctx(&window, &bar);
  for (auto _ : state) {
    state.PauseTiming();
    grid::TableDocument doc;
    std::vector<grid::Column> columns(2, grid::Column(kRows + 1));
    for (int r = 1; r <= kRows; ++r) columns[1].set(r, "1");
    doc.grid().adoptColumns(std::move(columns), kRows + 1);
    grid::EditHistory history(doc);
    grid::CommandGate gate;
    grid::CommandEnvironment env{doc, history, gate, ctx};
    grid::ColumnCommand cmd;
    cmd.titles = {"x"};
    cmd.stoppable = true;
    cmd.computeRow = [](const grid::Grid&, int, grid::RowCells& out) {
      static const std::string kOne = "1";
      out.set(0, kOne);
      return true;
    };
    state.ResumeTiming();
    benchmark::DoNotOptimize(grid::RunColumnCommand(env, cmd));
  }
}
BENCHMARK(FrameOverAMillionRowsWithTheQtContext)->Unit(benchmark::kMillisecond)->Iterations(3);

// The table as the window has it after opening: imported, title row on,
// latitude and longitude designated, every column fitted.
void OpenTable(grid::TableDocument& doc, grid::CommandContext& ctx) {
  const velmora::Folders folders(std::filesystem::temp_directory_path() / "velmora-bench",
                                 velmora::MachineIdentity::Current());
  grid::TableImporter importer(doc, folders, ctx, {});
  importer.parseTableFile(MillionByTenTable());
  doc.setTitleRow(true);
  grid::Designations designations = doc.designations();
  designations.latCol = 3;
  designations.lonCol = 4;
  doc.setDesignations(designations);
  grid::FitAllColumnWidths(doc, ctx);
}

void OpenMillionByTenWithTheQtContext(benchmark::State& state) {
  QWidget window;
  QProgressBar bar(&window);
  QtCommandContext ctx(&window, &bar);
  MillionByTenTable();
  for (auto _ : state) {
    grid::TableDocument doc;
    OpenTable(doc, ctx);
    benchmark::DoNotOptimize(doc.grid().rowCount());
  }
}
BENCHMARK(OpenMillionByTenWithTheQtContext)->Unit(benchmark::kMillisecond)->Iterations(3);

// ⇒10進 over the opened table (range(0) = 0), or its undo (range(0) = 1).
void DecimalCommandAndUndoWithTheQtContext(benchmark::State& state) {
  const bool undo = state.range(0) == 1;
  QWidget window;
  QProgressBar bar(&window);
  QtCommandContext ctx(&window, &bar);
  for (auto _ : state) {
    state.PauseTiming();
    grid::TableDocument doc;
    OpenTable(doc, ctx);
    grid::EditHistory history(doc);
    grid::CommandGate gate;
    grid::CommandEnvironment env{doc, history, gate, ctx};
    velmora::DisplayFormatSettings settings;
    const auto options = velmora::DecimalPointPositionOptions::FromSettings(settings);
    if (!undo) state.ResumeTiming();
    const grid::ColumnCommandResult result =
        velmora::commands::ActionLatLonFormatConv10(env, options, settings);
    if (result.rowsPassed != 1'000'000) state.SkipWithError("rows did not pass");
    if (undo) {
      state.ResumeTiming();
      benchmark::DoNotOptimize(history.undo(ctx));
    }
  }
}
BENCHMARK(DecimalCommandAndUndoWithTheQtContext)
    ->Arg(0)
    ->Arg(1)
    ->ArgName("undo")
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

VELMORA_OFFSCREEN_BENCHMARK_MAIN()
