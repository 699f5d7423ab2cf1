// Import memory for tables whose shape, not their content, is large: one
// 2,000-field line followed by 100,000 one-field lines (about 300 KB), and
// one line of 100,000 fields (about 3.4 MB). Reports the bytes the columns
// hold and the peak resident memory, each relative to the file size. Run one
// shape per process (--benchmark_filter) for a clean peak figure.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "grid/grid.h"
#include "grid/table_parser.h"

namespace {

namespace fs = std::filesystem;
using velmora::grid::Grid;
using velmora::grid::ParsedTable;
using velmora::grid::ParseTableFile;

std::string WriteFile(const std::string& name, const std::string& text) {
  const std::string path = (fs::temp_directory_path() / name).string();
  std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
  return path;
}

std::string TallAfterWide() {
  std::string text;
  for (int i = 0; i < 2000; ++i) text += (i ? "," : "") + std::string("f") + std::to_string(i);
  text += "\r\n";
  for (int i = 0; i < 100000; ++i) text += std::to_string(i) + "\r\n";
  return text;
}

std::string OneWideLine() {
  std::string text;
  for (int i = 0; i < 100000; ++i) text += (i ? "," : "") + std::string("field text ") + std::to_string(i);
  return text + "\r\n";
}

double PeakRssBytes() {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0;
}

void Run(benchmark::State& state, const std::string& path) {
  const double bytes = static_cast<double>(fs::file_size(path));
  double held = 0;
  for (auto _ : state) {
    Grid grid;
    ParsedTable table = ParseTableFile(path);
    held = 0;
    for (const auto& c : table.columns) held += static_cast<double>(c.memoryBytes());
    grid.adoptColumns(std::move(table.columns), table.rowCount);
    benchmark::DoNotOptimize(grid.cell(1, 1));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
  state.counters["file_MB"] = bytes / 1e6;
  state.counters["columns_x_file"] = held / bytes;
  state.counters["peak_rss_MB"] = PeakRssBytes() / 1e6;
}

void BM_ImportWideLineThenTallColumn(benchmark::State& state) {
  static const std::string path = WriteFile("velmora_bench_tall_after_wide.csv", TallAfterWide());
  Run(state, path);
}
BENCHMARK(BM_ImportWideLineThenTallColumn)->Unit(benchmark::kMillisecond);

void BM_ImportOneLineOfManyColumns(benchmark::State& state) {
  static const std::string path = WriteFile("velmora_bench_one_wide_line.csv", OneWideLine());
  Run(state, path);
}
BENCHMARK(BM_ImportOneLineOfManyColumns)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
