// Table operations on large grids: sorting 1,000,000 rows by two keys,
// saving 1,000,000 rows as UTF-16 and as UTF-8 CSV, searching 1,000,000 × 10 cells, and the
// .xlsx export of 100,000 and 1,000,000 rows × 10.

#include <benchmark/benchmark.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "grid/csv_writer.h"
#include "grid/document.h"
#include "grid/table_edit.h"
#include "grid/table_save.h"
#include "tools/xlsx_export.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

// A table like the ones people load: names, addresses, coordinates, codes.
void FillTable(grid::TableDocument& doc, int rows) {
  static const char* const kCities[] = {"千代田区", "中央区", "港区", "新宿区", "文京区", "台東区", "墨田区"};
  std::mt19937 random(42);
  std::vector<grid::Column> columns(11, grid::Column(static_cast<std::size_t>(rows) + 2));
  columns[1].set(1, "名称");
  for (int r = 2; r < rows + 2; ++r) {
    const auto n = random();
    columns[1].set(r, "施設" + std::to_string(n % 100000));
    columns[2].set(r, std::string("東京都") + kCities[n % 7] + std::to_string(n % 50) + "丁目");
    columns[3].set(r, std::to_string(35 + (n % 1000) / 1000.0));
    columns[4].set(r, std::to_string(139 + (n % 997) / 1000.0));
    columns[5].set(r, std::to_string(n % 1000));
    for (int c = 6; c <= 10; ++c) columns[c].set(r, "値" + std::to_string((n >> c) % 10000));
  }
  doc.grid().adoptColumns(std::move(columns), rows + 2);
  doc.grid().writeRecordNumbers();
  doc.setTitleRow(true);
  doc.writeColumnLetters();
}

// Sorts a fresh copy of the generated table by `options` in every iteration.
void SortEachIteration(benchmark::State& state, const grid::SortOptions& options) {
  const int rows = static_cast<int>(state.range(0));
  grid::TableDocument doc;
  FillTable(doc, rows);
  const grid::GridSnapshot original = doc.grid().snapshot();
  for (auto _ : state) {
    state.PauseTiming();
    doc.grid().restore(original);
    state.ResumeTiming();
    grid::SortDataRows(doc, options);
  }
  state.SetItemsProcessed(state.iterations() * rows);
}

void BM_SortTwoKeys(benchmark::State& state) {
  SortEachIteration(state, {{{2, false}, {5, true}}, true, true});
}
BENCHMARK(BM_SortTwoKeys)->Arg(1000000)->Unit(benchmark::kMillisecond);

// A key with many distinct texts: the names (100,000 of them), descending.
void BM_SortManyDistinctTexts(benchmark::State& state) {
  SortEachIteration(state, {{{1, true}}, true, true});
}
BENCHMARK(BM_SortManyDistinctTexts)->Arg(1000000)->Unit(benchmark::kMillisecond);

// Writes the generated table to a temporary file with `write` in every
// iteration.
template <typename Write>
void WriteEachIteration(benchmark::State& state, const char* fileName, Write write) {
  const int rows = static_cast<int>(state.range(0));
  grid::TableDocument doc;
  FillTable(doc, rows);
  const std::string path = (fs::temp_directory_path() / fileName).string();
  for (auto _ : state) write(doc.grid(), path);
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(fs::file_size(path)));
  fs::remove(path);
}

void BM_SaveUtf16(benchmark::State& state) {
  WriteEachIteration(state, "velmora_bench_save.csv",
                     [](const grid::Grid& g, const std::string& path) { grid::SaveTableFile(g, path, ','); });
}
BENCHMARK(BM_SaveUtf16)->Arg(1000000)->Unit(benchmark::kMillisecond);

// The UTF-8 CSV the command line writes with -o.
void BM_WriteCsvFile(benchmark::State& state) {
  WriteEachIteration(state, "velmora_bench_write.csv",
                     [](const grid::Grid& g, const std::string& path) { grid::WriteCsvFile(g, path, ','); });
}
BENCHMARK(BM_WriteCsvFile)->Arg(1000000)->Unit(benchmark::kMillisecond);

void BM_FindCells(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  grid::TableDocument doc;
  FillTable(doc, rows);
  std::size_t hits = 0;
  for (auto _ : state) hits = grid::FindCells(doc.grid(), "中央区1").size();
  state.counters["hits"] = static_cast<double>(hits);
  state.SetItemsProcessed(state.iterations() * rows * 10);
}
BENCHMARK(BM_FindCells)->Arg(1000000)->Unit(benchmark::kMillisecond);

class QuietContext : public grid::CommandContext {
 public:
  grid::MessageAnswer message(grid::MessageKind, std::string_view, grid::MessageButtons) override {
    return grid::MessageAnswer::Yes;
  }
};

// Resident memory of this process in MB: now, and its peak so far.
double ResidentMb() {
  std::ifstream statm("/proc/self/statm");
  long pages = 0, resident = 0;
  statm >> pages >> resident;
  return static_cast<double>(resident) * static_cast<double>(sysconf(_SC_PAGESIZE)) / 1e6;
}
double PeakResidentMb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return static_cast<double>(usage.ru_maxrss) * 1024 / 1e6;  // ru_maxrss is in KiB
}

// The export of a new workbook. Run one size per process
// (--benchmark_filter=BM_XlsxExport/1000000) to read its peak memory: the
// counters give the table's own bytes, the resident memory before the export
// and the peak during it.
void BM_XlsxExport(benchmark::State& state) {
  const int rows = static_cast<int>(state.range(0));
  grid::TableDocument doc;
  FillTable(doc, rows);
  const fs::path path = fs::temp_directory_path() / "velmora_bench_export.xlsx";
  QuietContext ctx;
  const double before = ResidentMb();
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(path);
    state.ResumeTiming();
    tools::ExportTableToXlsx(doc, path.string(), ctx);
  }
  state.counters["table_MB"] = static_cast<double>(doc.grid().memoryBytes()) / 1e6;
  state.counters["rss_before_MB"] = before;
  state.counters["peak_rss_MB"] = PeakResidentMb();
  state.counters["file_MB"] = static_cast<double>(fs::file_size(path)) / 1e6;
  fs::remove(path);
  state.SetItemsProcessed(state.iterations() * rows * 10);
}
BENCHMARK(BM_XlsxExport)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_XlsxExport)->Arg(1000000)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
