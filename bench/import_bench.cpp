// Import speed and memory: a 1,000,000-row × 10-column Shift_JIS table
// (about 100 MB of Japanese addresses and numbers) read, decoded, split and
// put into the grid. Reports MB/s and the peak resident memory relative to
// the file size.

#include <benchmark/benchmark.h>
#include <iconv.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>
#include <string>
#include <vector>

#include "grid/grid.h"
#include "grid/table_parser.h"

namespace {

namespace fs = std::filesystem;
using velmora::grid::Grid;
using velmora::grid::ParsedTable;
using velmora::grid::ParseTableFile;

// Converts UTF-8 to CP932 in one iconv call and throws on any failure. A buffer of twice the input
// plus 8 bytes is enough here, since these texts take no more bytes in CP932 than in UTF-8.
std::string ToShiftJis(const std::string& utf8) {
  iconv_t cd = iconv_open("CP932", "UTF-8");
  // iconv_open signals failure with (iconv_t)-1; the throw stops generation when CP932 is not
  // available.
  if (cd == reinterpret_cast<iconv_t>(-1)) throw std::runtime_error("iconv CP932 missing");
  std::string out(utf8.size() * 2 + 8, '\0');
  // iconv takes char** for its input although it only reads it.
  char* in = const_cast<char*>(utf8.data());
  std::size_t in_left = utf8.size();
  char* o = out.data();
  std::size_t out_left = out.size();
  const std::size_t r = iconv(cd, &in, &in_left, &o, &out_left);
  iconv_close(cd);
  if (r == static_cast<std::size_t>(-1)) throw std::runtime_error("cannot convert " + utf8);
  // Trims to the bytes written: 丁目 is 6 UTF-8 bytes and gets a 20-byte buffer; 4 CP932 bytes are
  // written, so out_left ends at 16 and the result is 4 bytes.
  out.resize(out.size() - out_left);
  return out;
}

std::vector<std::string> ShiftJisWords(const std::vector<std::string>& words) {
  std::vector<std::string> out;
  for (const auto& w : words) out.push_back(ToShiftJis(w));
  return out;
}

// Writes the table once per run of the program; returns its path and size.
struct GeneratedFile {
  std::string path;
  std::uintmax_t bytes = 0;
};

// The static is initialized on the first call only, so the file is written once per process,
// before the first timed loop.
const GeneratedFile& SampleFile() {
  static const GeneratedFile file = [] {
    GeneratedFile f;
    f.path = (fs::temp_directory_path() / "velmora_import_bench_sjis.csv").string();
    const auto places =
        ShiftJisWords({"東京都千代田区丸の内", "大阪府大阪市北区梅田", "北海道札幌市中央区北一条西",
                       "福岡県福岡市博多区博多駅前", "香川県高松市番町", "静岡県焼津市八楠",
                       "徳島県徳島市寺島本町西", "神奈川県横浜市西区みなとみらい"});
    const auto names = ShiftJisWords({"市民会館", "中央公民館", "第一小学校体育館", "健康増進センター",
                                      "消防署", "図書館", "ふれあい広場", "コミュニティセンター"});
    const auto kinds = ShiftJisWords({"避難所", "ＡＥＤ", "給水所", "福祉施設"});
    const std::string chome = ToShiftJis("丁目");
    std::mt19937 rng(42);
    std::ofstream out(f.path, std::ios::binary | std::ios::trunc);
    std::string buffer;
    char number[64];
    for (int row = 1; row <= 1000000; ++row) {
      // One 32-bit draw per row; the fields take different bit ranges of it.
      const unsigned r = rng();
      buffer += std::to_string(row);
      buffer += ',';
      buffer += names[r % names.size()];
      buffer += ',';
      buffer += places[(r >> 3) % places.size()];
      buffer += std::to_string(1 + (r >> 6) % 9) + chome + std::to_string(1 + (r >> 10) % 30) + "-" +
                std::to_string(1 + (r >> 15) % 20);
      // Each line holds ten fields in all: row number, name and address, then these numbers, the
      // kind and the date. For example, the first decimal is 33.0 + (r % 100000) / 25000, between
      // 33 and just under 37.
      std::snprintf(number, sizeof number, ",%03u-%04u,%.6f,%.6f,%.1f,0%u-%04u-%04u,", 100 + (r >> 4) % 900,
                    (r >> 8) % 10000, 33.0 + (r % 100000) / 25000.0, 130.0 + ((r >> 7) % 100000) / 10000.0,
                    ((r >> 12) % 30000) / 10.0, 3 + (r >> 20) % 6, (r >> 9) % 10000, (r >> 2) % 10000);
      buffer += number;
      buffer += kinds[(r >> 24) % kinds.size()];
      std::snprintf(number, sizeof number, ",20%02u-%02u-%02u\r\n", 10 + (r >> 5) % 15, 1 + (r >> 11) % 12,
                    1 + (r >> 16) % 28);
      buffer += number;
      // Flushes in chunks of about 1 MiB, so the whole file is never held in memory; the last
      // partial chunk is written after the loop.
      if (buffer.size() > (1u << 20)) {
        out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        buffer.clear();
      }
    }
    out.write(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    out.close();
    f.bytes = fs::file_size(f.path);
    return f;
  }();
  return file;
}

// Peak resident set size of this process, in bytes (VmHWM).
double PeakRssBytes() {
  // Reads Linux's /proc file. The line looks like "VmHWM:  123456 kB"; stod skips the spaces and
  // stops before kB, and 0 is returned when no such line exists.
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line))
    if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) * 1024.0;
  return 0;
}

// The file is generated before the loop, so writing it is never timed.
void BM_ImportShiftJisTable(benchmark::State& state) {
  const GeneratedFile& file = SampleFile();
  for (auto _ : state) {
    Grid grid;
    ParsedTable table = ParseTableFile(file.path);
    grid.adoptColumns(std::move(table.columns), table.rowCount);
    // The file has 1,000,000 lines of 10 fields, and the grid counts one more row and one more
    // column than that.
    if (grid.rowCount() != 1000001 || grid.colCount() != 11) state.SkipWithError("unexpected table size");
    benchmark::DoNotOptimize(grid.cell(3, 500000));
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(file.bytes));
  // The peak covers the whole process after all iterations, including the file generation.
  const double peak = PeakRssBytes();
  state.counters["file_MB"] = static_cast<double>(file.bytes) / 1e6;
  state.counters["peak_rss_MB"] = peak / 1e6;
  state.counters["peak_rss_per_file_size"] = peak / static_cast<double>(file.bytes);
}
BENCHMARK(BM_ImportShiftJisTable)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
