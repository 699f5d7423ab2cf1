// What the desktop program's command context costs a column command per row:
// the progress step and the poll (pending events run at most every 25 ms),
// alone and inside the frame over 1,000,000 rows.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QProgressBar>
#include <QWidget>

#include "app/qt_command_context.h"
#include "grid/command_frame.h"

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

}  // namespace

int main(int argc, char** argv) {
  qputenv("QT_QPA_PLATFORM", "offscreen");
  QApplication app(argc, argv);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  return 0;
}
