// The GeoJSON window's "作成" on a table of 100,000 points: the three texts
// and the map pages (bar: under 1 s together).

#include <benchmark/benchmark.h>

#include <string>

#include "grid/document.h"
#include "maps/geojson_workspace.h"
#include "point_table.h"

namespace {

using namespace velmora;

using bench::PointTable;

// range(0) sets the row count, here 100,000; collecting the valid points and making the outputs
// are timed together.
void BM_MakeGeoJsonOutputs(benchmark::State& state) {
  const grid::TableDocument doc = PointTable(static_cast<int>(state.range(0)));
  maps::GeoJsonOptions options;
  options.labels = {{"名称", 3}};
  // Templates are read from the Html folder under the VELMORA_PROGRAM_DIR macro.
  const maps::TemplateFolder templates{std::filesystem::path(VELMORA_PROGRAM_DIR) / "Html"};
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::vector<maps::ValidPoint> points = maps::CollectValidPoints(doc, 1, 2, {});
    const maps::GeoJsonOutputs out = maps::MakeGeoJsonOutputs(doc.grid(), points, options, templates);
    // Sums the three texts and the displayed page; the counter shows the total from the last
    // iteration.
    bytes = out.texts.point.size() + out.texts.multiPoint.size() + out.texts.lineString.size() +
            out.displayedPage.size();
    benchmark::DoNotOptimize(out);
  }
  state.counters["bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_MakeGeoJsonOutputs)->Arg(100000)->Unit(benchmark::kMillisecond);

// Its parts: the valid rows, the three texts.
void BM_CollectValidPoints(benchmark::State& state) {
  // Uses the same arguments 1, 2 and {} as the full run, so this part can be compared with it.
  const grid::TableDocument doc = PointTable(static_cast<int>(state.range(0)));
  for (auto _ : state) benchmark::DoNotOptimize(maps::CollectValidPoints(doc, 1, 2, {}));
}
BENCHMARK(BM_CollectValidPoints)->Arg(100000)->Unit(benchmark::kMillisecond);

void BM_MakeGeoJsonTexts(benchmark::State& state) {
  const grid::TableDocument doc = PointTable(static_cast<int>(state.range(0)));
  // Points are collected once, outside the loop, so only the making of the texts is timed.
  const std::vector<maps::ValidPoint> points = maps::CollectValidPoints(doc, 1, 2, {});
  maps::GeoJsonOptions options;
  options.labels = {{"名称", 3}};
  for (auto _ : state) benchmark::DoNotOptimize(maps::MakeGeoJsonTexts(doc.grid(), points, options));
}
BENCHMARK(BM_MakeGeoJsonTexts)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
