// The table view over a million-row grid: what the model answers per cell and
// what opening and scrolling the view cost.

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QScrollBar>
#include <random>

#include "app/grid_model.h"
#include "app/grid_view.h"
#include "grid/document.h"
#include "grid/grid.h"
#include "offscreen_main.h"

namespace {

// Row and column 0 are left out of the fill loops below, so data sits in columns 1..10 and rows
// 1..1,000,000 of a grid sized one larger each way.
constexpr int kRows = 1'000'000;
constexpr int kCols = 10;

// Built once on first call, as a function-local static, and shared by both benchmarks, so the
// million-row fill is never inside a timed loop.
velmora::grid::TableDocument& MillionRowDocument() {
  static velmora::grid::TableDocument doc = [] {
    velmora::grid::TableDocument d;
    d.grid().resize(kCols + 1, kRows + 1);
    for (int c = 1; c <= kCols; ++c) {
      auto& column = d.grid().mutableColumn(c);
      // Odd columns get a number text and even columns a longer text ending in the row number;
      // e.g. column 1, row 2 holds std::to_string(35.000002), which is "35.000002".
      for (int r = 1; r <= kRows; ++r)
        column.set(
            r, c % 2 ? std::to_string(35.0 + r * 1e-6) : "東京都千代田区丸の内一丁目" + std::to_string(r));
    }
    d.grid().writeRecordNumbers();
    d.writeColumnLetters();
    d.setLoaded(true);
    return d;
  }();
  return doc;
}

void ModelDataAtRandomCells(benchmark::State& state) {
  velmora::app::GridModel model(MillionRowDocument());
  // Fixed seed 7, so every run asks for the same sequence of cells.
  std::mt19937 random(7);
  std::uniform_int_distribution<int> row(0, kRows - 1), col(0, kCols - 1);
  for (auto _ : state)
    benchmark::DoNotOptimize(model.data(model.index(row(random), col(random)), Qt::DisplayRole));
  state.SetItemsProcessed(state.iterations());
}
BENCHMARK(ModelDataAtRandomCells);

void ViewOpensAndScrollsToTheEnd(benchmark::State& state) {
  auto& doc = MillionRowDocument();
  // A fresh model and view per iteration, so the first layout and paint that processEvents
  // triggers after show() fall inside the timing.
  for (auto _ : state) {
    velmora::app::GridModel model(doc);
    velmora::app::GridView view;
    view.resize(1000, 700);
    view.setGridModel(&model);
    view.show();
    QApplication::processEvents();
    for (int step = 0; step < 20; ++step) {
      // Twenty positions from 0 to the end: step 19 gives maximum * 19 / 19. Multiplying before
      // dividing keeps the middle steps from rounding to 0, and repaint() paints at once rather
      // than queueing an update.
      view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() * step / 19);
      view.viewport()->repaint();
    }
  }
}
BENCHMARK(ViewOpensAndScrollsToTheEnd)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

VELMORA_OFFSCREEN_BENCHMARK_MAIN()
