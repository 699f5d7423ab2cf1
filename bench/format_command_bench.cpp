// "緯度経度変換(⇒10進)" and "緯度経度変換(⇒60進)" over a 1,000,000-row grid:
// the whole command (undo record, appended columns, every row converted,
// width fitting), then Undo and Redo of the decimal command. Half the rows
// hold decimal degrees, half sexagesimal text, so both reading paths count.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "commands/latlon_format_commands.h"
#include "grid/edit_history.h"

namespace {

using velmora::DecimalPointPositionOptions;
using velmora::DisplayFormatSettings;
using velmora::SexagesimalTypeOptions;
using velmora::grid::CommandContext;
using velmora::grid::CommandEnvironment;
using velmora::grid::CommandGate;
using velmora::grid::EditHistory;
using velmora::grid::MessageAnswer;
using velmora::grid::MessageButtons;
using velmora::grid::MessageKind;
using velmora::grid::TableDocument;

// Data rows only; each column holds kRows + 2 cells, with the titles in row 1 and the data in rows
// 2 to kRows + 1.
constexpr int kRows = 1'000'000;

// Answers every message with Ok, so a command that asks or reports never stops the timed run.
class QuietContext : public CommandContext {
 public:
  MessageAnswer message(MessageKind, std::string_view, MessageButtons) override { return MessageAnswer::Ok; }
};

// Title row + kRows rows: name, latitude, longitude. Even rows decimal
// degrees, odd rows "北緯35度41分22.5秒" style text.
void FillCoordinates(TableDocument& doc) {
  // Index 0 of each column and column 0 are not set here; columns 1 to 3 hold name, latitude and
  // longitude.
  std::vector<velmora::grid::Column> columns(4, velmora::grid::Column(kRows + 2));
  char buffer[64];
  columns[1].set(1, "名称");
  columns[2].set(1, "緯度");
  columns[3].set(1, "経度");
  for (int r = 2; r < kRows + 2; ++r) {
    columns[1].set(r, "地点" + std::to_string(r));
    // Even rows: r = 2 gives 35.0000200 and 139.0000200; the modulo keeps latitude under 36 and
    // longitude under 139.8.
    if (r % 2 == 0) {
      std::snprintf(buffer, sizeof buffer, "%.7f", 35.0 + (r % 100000) * 1e-5);
      columns[2].set(r, buffer);
      std::snprintf(buffer, sizeof buffer, "%.7f", 139.0 + (r % 77777) * 1e-5);
      columns[3].set(r, buffer);
    } else {
      // Odd rows: % 60 keeps minutes and seconds within 0 to 59, so r = 3 gives 北緯35度03分00.3秒 and
      // 東経139度00分00.3秒.
      std::snprintf(buffer, sizeof buffer, "北緯35度%02d分%02d.%d秒", r % 60, (r / 60) % 60, r % 10);
      columns[2].set(r, buffer);
      std::snprintf(buffer, sizeof buffer, "東経139度%02d分%02d.%d秒", (r / 7) % 60, (r / 11) % 60, r % 10);
      columns[3].set(r, buffer);
    }
  }
  doc.grid().adoptColumns(std::move(columns), kRows + 2);
  doc.grid().writeRecordNumbers();
  doc.setTitleRow(true);
  doc.writeColumnLetters();
  // Marks columns 2 and 3 as the latitude and longitude pair, which the conversion commands read.
  doc.setLatLon(2, 3);
}

// Declaration order matters: doc, gate and ctx are built before history and env take references to
// them, and the grid is filled only after all members exist.
struct Setup {
  TableDocument doc;
  EditHistory history{doc};
  CommandGate gate;
  QuietContext ctx;
  CommandEnvironment env{doc, history, gate, ctx};
  DisplayFormatSettings settings;
  Setup() { FillCoordinates(doc); }
};

// Each iteration builds a fresh Setup and destroys it with the timer paused, so every timed
// command starts from the unconverted grid and only the command itself is measured.
void BM_LatLonFormatConv10(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    state.ResumeTiming();
    const auto result = velmora::commands::ActionLatLonFormatConv10(
        setup->env, DecimalPointPositionOptions{8}, setup->settings);
    state.PauseTiming();
    // Every one of the kRows data rows, decimal and sexagesimal alike, must pass; a smaller count
    // marks the run as failed.
    if (result.rowsPassed != kRows) state.SkipWithError("rows were rejected");
    setup.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LatLonFormatConv10)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_LatLonFormatConv60(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    state.ResumeTiming();
    const auto result = velmora::commands::ActionLatLonFormatConv60(
        setup->env, SexagesimalTypeOptions{4, velmora::SexagesimalStyle::Kanji}, setup->settings);
    state.PauseTiming();
    if (result.rowsPassed != kRows) state.SkipWithError("rows were rejected");
    setup.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}
BENCHMARK(BM_LatLonFormatConv60)->Unit(benchmark::kMillisecond)->Iterations(3);

// The command runs once before the loop; each iteration times only the undo, and the untimed redo
// restores the converted grid so the next undo has a record to take back.
void BM_UndoOfConv10(benchmark::State& state) {
  Setup setup;
  velmora::commands::ActionLatLonFormatConv10(setup.env, DecimalPointPositionOptions{8}, setup.settings);
  for (auto _ : state) {
    setup.history.undo(setup.ctx);
    state.PauseTiming();
    setup.history.redo(setup.ctx);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_UndoOfConv10)->Unit(benchmark::kMillisecond)->Iterations(3);

// Mirror of the undo case: the untimed undo leaves a record that the timed redo applies again.
void BM_RedoOfConv10(benchmark::State& state) {
  Setup setup;
  velmora::commands::ActionLatLonFormatConv10(setup.env, DecimalPointPositionOptions{8}, setup.settings);
  for (auto _ : state) {
    state.PauseTiming();
    setup.history.undo(setup.ctx);
    state.ResumeTiming();
    setup.history.redo(setup.ctx);
  }
}
BENCHMARK(BM_RedoOfConv10)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
