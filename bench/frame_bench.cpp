// The column command frame on a 1,000,000-row grid of coordinates: a command
// appending two columns with a trivial row function (whole run including the
// undo record and the width fitting), then Undo and Redo of it, and the memory
// an undo record costs.

#include <benchmark/benchmark.h>
#include <malloc.h>

#include <cstdio>
#include <string>

#include "grid/command_frame.h"

namespace {

using velmora::grid::ColumnCommand;
using velmora::grid::CommandContext;
using velmora::grid::CommandEnvironment;
using velmora::grid::CommandGate;
using velmora::grid::EditHistory;
using velmora::grid::Grid;
using velmora::grid::MessageAnswer;
using velmora::grid::MessageButtons;
using velmora::grid::MessageKind;
using velmora::grid::RowCells;
using velmora::grid::TableDocument;

// Data rows; each column holds kRows + 2 cells, with the titles in row 1.
constexpr int kRows = 1'000'000;

// Answers Ok to every message, so no command run waits on an answer.
class QuietContext : public CommandContext {
 public:
  MessageAnswer message(MessageKind, std::string_view, MessageButtons) override { return MessageAnswer::Ok; }
};

// Title row + kRows rows of: latitude, longitude (decimal), and two text
// columns.
void FillCoordinates(TableDocument& doc) {
  // Columns 1 and 2 hold decimal latitude and longitude, columns 3 and 4 hold text; index 0 and
  // column 0 are not set here.
  std::vector<velmora::grid::Column> columns(5, velmora::grid::Column(kRows + 2));
  char buffer[64];
  columns[1].set(1, "緯度");
  columns[2].set(1, "経度");
  columns[3].set(1, "名称");
  columns[4].set(1, "住所");
  for (int r = 2; r < kRows + 2; ++r) {
    // r = 2 gives 35.0000200 and 139.0000200.
    std::snprintf(buffer, sizeof buffer, "%.7f", 35.0 + (r % 100000) * 1e-5);
    columns[1].set(r, buffer);
    std::snprintf(buffer, sizeof buffer, "%.7f", 139.0 + (r % 77777) * 1e-5);
    columns[2].set(r, buffer);
    columns[3].set(r, "地点" + std::to_string(r));
    columns[4].set(r, "東京都台東区");
  }
  doc.grid().adoptColumns(std::move(columns), kRows + 2);
  doc.grid().writeRecordNumbers();
  doc.setTitleRow(true);
  doc.writeColumnLetters();
}

// Appends two columns titled 経度 and 緯度 that copy columns 2 and 1 of each row. Returning true for
// every row means no row is rejected, so the timing shows the frame's own cost.
ColumnCommand SwapCommand() {
  ColumnCommand cmd;
  cmd.titles = {"経度", "緯度"};
  cmd.computeRow = [](const Grid& g, int row, RowCells& out) {
    out.set(0, g.cell(2, row));
    out.set(1, g.cell(1, row));
    return true;
  };
  return cmd;
}

// Bytes in use by allocations, as glibc's malloc reports them through mallinfo2 (uordblks).
std::size_t HeapInUse() { return mallinfo2().uordblks; }

// Member order lets history and env bind to doc, gate and ctx once these are built.
struct Setup {
  TableDocument doc;
  EditHistory history{doc};
  CommandGate gate;
  QuietContext ctx;
  CommandEnvironment env{doc, history, gate, ctx};
  Setup() { FillCoordinates(doc); }
};

// The counters keep the readings from the last iteration. Every reading is taken with the timer
// paused, and each iteration starts from a fresh Setup.
void BM_CommandWithUndoRecord(benchmark::State& state) {
  std::size_t gridBefore = 0, gridAfter = 0, heapBefore = 0, heapAfter = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    gridBefore = setup->doc.grid().memoryBytes();
    heapBefore = HeapInUse();
    state.ResumeTiming();
    velmora::grid::RunColumnCommand(setup->env, SwapCommand());
    state.PauseTiming();
    gridAfter = setup->doc.grid().memoryBytes();
    heapAfter = HeapInUse();
    setup.reset();
    state.ResumeTiming();
  }
  // Counters use 1e6 bytes per MB.
  state.counters["grid_MB_before"] = static_cast<double>(gridBefore) / 1e6;
  state.counters["grid_MB_after"] = static_cast<double>(gridAfter) / 1e6;
  state.counters["appended_MB"] = static_cast<double>(gridAfter - gridBefore) / 1e6;
  // Heap growth beyond the appended columns: what the undo record costs.
  state.counters["undo_record_kB"] = (static_cast<double>(heapAfter) - static_cast<double>(heapBefore) -
                                      static_cast<double>(gridAfter - gridBefore)) /
                                     1e3;
}
BENCHMARK(BM_CommandWithUndoRecord)->Unit(benchmark::kMillisecond)->Iterations(3);

// Only the undo is timed; the paused redo brings the appended columns back, so each iteration
// undoes the same command.
void BM_UndoOfCommand(benchmark::State& state) {
  Setup setup;
  velmora::grid::RunColumnCommand(setup.env, SwapCommand());
  for (auto _ : state) {
    setup.history.undo(setup.ctx);
    state.PauseTiming();
    setup.history.redo(setup.ctx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoOfCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// The paused undo removes the columns again, so each timed redo applies the same record.
void BM_RedoOfCommand(benchmark::State& state) {
  Setup setup;
  velmora::grid::RunColumnCommand(setup.env, SwapCommand());
  for (auto _ : state) {
    state.PauseTiming();
    setup.history.undo(setup.ctx);
    state.ResumeTiming();
    setup.history.redo(setup.ctx);
  }
}
BENCHMARK(BM_RedoOfCommand)->Unit(benchmark::kMillisecond)->Iterations(3);

// Takes a snapshot of the unchanged filled grid; passing its size to DoNotOptimize keeps the call
// from being dropped.
void BM_SnapshotTextOfGrid(benchmark::State& state) {
  Setup setup;
  for (auto _ : state) benchmark::DoNotOptimize(velmora::grid::GridToSnapshot(setup.doc.grid()).size());
}
BENCHMARK(BM_SnapshotTextOfGrid)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
