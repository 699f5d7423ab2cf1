// The coordinate commands over a 1,000,000-row grid, each as a whole command
// through the registry: undo record, appended columns, every row converted,
// width fitting.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "commands/run_command.h"
#include "grid/edit_history.h"

namespace {

using namespace velmora;

constexpr int kRows = 1'000'000;

// Answers every message with Ok, so a command that asks something goes on without waiting for a
// user.
class QuietContext : public grid::CommandContext {
 public:
  grid::MessageAnswer message(grid::MessageKind, std::string_view, grid::MessageButtons) override {
    return grid::MessageAnswer::Ok;
  }
};

// Title row + kRows rows: A latitude, B longitude, C system, D mesh code,
// E MGRS, F NAC, G X, H Y (every sixth row of X/Y is text, closing a polygon).
void Fill(grid::TableDocument& doc) {
  // Nine columns of kRows + 2 cells. Index 0 of each is left unfilled, row 1 holds the titles and
  // rows 2..kRows+1 the data, matching setTitleRow(true) below.
  std::vector<grid::Column> columns(9, grid::Column(kRows + 2));
  const char* titles[] = {"", "緯度", "経度", "系", "メッシュ", "MGRS", "NAC", "X", "Y"};
  for (int c = 1; c < 9; ++c) columns[static_cast<std::size_t>(c)].set(1, titles[c]);
  char buffer[64];
  for (int r = 2; r < kRows + 2; ++r) {
    // For r = 2 this writes "35.0000200" and, on the next line, "139.0000200". The modulus makes
    // the values repeat every 100,000 rows for latitude and every 77,777 rows for longitude.
    std::snprintf(buffer, sizeof buffer, "%.7f", 35.0 + (r % 100000) * 1e-5);
    columns[1].set(r, buffer);
    std::snprintf(buffer, sizeof buffer, "%.7f", 139.0 + (r % 77777) * 1e-5);
    columns[2].set(r, buffer);
    columns[3].set(r, "9");
    // For r = 10: 10 % 8 = 2, (10 / 8) % 8 = 1 and 10 % 100 = 10, giving "5339-21-10".
    std::snprintf(buffer, sizeof buffer, "5339-%d%d-%02d", r % 8, (r / 8) % 8, r % 100);
    columns[4].set(r, buffer);
    std::snprintf(buffer, sizeof buffer, "54SUE%04d%04d", r % 10000, (r / 7) % 10000);
    columns[5].set(r, buffer);
    columns[6].set(r, r % 2 ? "VMHS4HB3 NXJH2G3F" : "VMHS4HB2 NXJH2G3G");
    // Rows 6, 12, 18 and so on get "-" in X and nothing at all in Y; only the other rows get both
    // numbers.
    if (r % 6 == 0) {
      columns[7].set(r, "-");
    } else {
      std::snprintf(buffer, sizeof buffer, "%.4f", -32171.8482 + (r % 1000) * 1.5);
      columns[7].set(r, buffer);
      std::snprintf(buffer, sizeof buffer, "%.4f", -2044.9136 + (r % 997) * 2.5);
      columns[8].set(r, buffer);
    }
  }
  // The columns are moved in, and the row count passed is the same kRows + 2 they were built with;
  // setLatLon(1, 2) then designates columns A and B.
  doc.grid().adoptColumns(std::move(columns), kRows + 2);
  doc.grid().writeRecordNumbers();
  doc.setTitleRow(true);
  doc.writeColumnLetters();
  doc.setLatLon(1, 2);
}

// Member order matters: history and env are built from doc, gate, ctx and settings, which are
// declared above them, and Fill runs only once every member exists.
struct Setup {
  grid::TableDocument doc;
  grid::EditHistory history{doc};
  grid::CommandGate gate;
  QuietContext ctx;
  DisplayFormatSettings settings;
  commands::CommandEnv env{{doc, history, gate, ctx}, settings};
  Setup() { Fill(doc); }
};

// Runs the entry of `action` with its defaults and `options` on a fresh grid.
void RunWholeCommand(benchmark::State& state, const char* action,
                     std::vector<std::pair<std::string, std::string>> options) {
  // An action the registry does not know skips the benchmark rather than dereferencing a null
  // entry.
  const commands::CommandEntry* entry = commands::FindCommandByAction(action);
  if (entry == nullptr) {
    state.SkipWithError("no such command");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    // A new Setup per iteration, because each command appends columns and records undo on the
    // document. Building and freeing the million rows happens with timing paused.
    auto setup = std::make_unique<Setup>();
    commands::CommandOptions o = commands::DefaultOptions(*entry, setup->settings);
    // Keys that the entry's option list does not contain are dropped silently, and that option
    // keeps its default.
    for (const auto& [key, value] : options)
      if (const commands::OptionSpec* spec = commands::FindOption(entry->options, key))
        commands::SetOptionFromText(*spec, value, o);
    state.ResumeTiming();
    const commands::CommandOutcome outcome = commands::RunCommand(*entry, setup->env, o);
    benchmark::DoNotOptimize(outcome.result.rowsPassed);
    state.PauseTiming();
    setup.reset();
    state.ResumeTiming();
  }
  // Items are rows times iterations; with Iterations(2) that is 2,000,000.
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_AddXY(benchmark::State& s) { RunWholeCommand(s, "ActionAddXY", {{"system", "9"}}); }
void BM_AddXYPerRowSystem(benchmark::State& s) {
  // The system is read from column C on each row, where every row holds "9", so it matches the
  // fixed-system run above.
  RunWholeCommand(s, "ActionAddXY", {{"system-column", "C"}});
}
void BM_AddXYToLatLon(benchmark::State& s) {
  RunWholeCommand(s, "ActionAddXYToLatLon", {{"x", "G"}, {"y", "H"}, {"system", "9"}});
}
void BM_MeshCode1m(benchmark::State& s) { RunWholeCommand(s, "ActionMeshCode", {{"type", "9"}}); }
void BM_MeshPointLatLon(benchmark::State& s) { RunWholeCommand(s, "ActionMeshPointLatLon", {}); }
void BM_MeshTo5PLatLon(benchmark::State& s) { RunWholeCommand(s, "ActionMeshTo5PLatLon", {{"column", "D"}}); }
void BM_UtmPoint(benchmark::State& s) { RunWholeCommand(s, "ActionUtmPointCalculation", {{"style", "1"}}); }
void BM_UtmToLatLon(benchmark::State& s) { RunWholeCommand(s, "ActionUTMToLatLon", {{"column", "E"}}); }
void BM_LatLngToNAC(benchmark::State& s) { RunWholeCommand(s, "ActionLatLngToNAC", {}); }
void BM_NACToLatLng(benchmark::State& s) { RunWholeCommand(s, "ActionNACToLatLng", {{"column", "F"}}); }
void BM_PolygonArea(benchmark::State& s) {
  RunWholeCommand(s, "ActionGetPolygonArea", {{"x", "G"}, {"y", "H"}});
}
void BM_Difference(benchmark::State& s) { RunWholeCommand(s, "ActionDifference10", {{"columns", "AB-BA"}}); }

// Two iterations each, since one already converts a million rows.
BENCHMARK(BM_AddXY)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AddXYPerRowSystem)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_AddXYToLatLon)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshCode1m)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshPointLatLon)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_MeshTo5PLatLon)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UtmPoint)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_UtmToLatLon)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_LatLngToNAC)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_NACToLatLng)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_PolygonArea)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_Difference)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
