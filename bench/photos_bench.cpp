// The photo EXIF extraction on a folder of 2,000 photos (500 copies of each
// shared photo, made in a temporary folder here and removed at the end).
//
//   BM_PhotoFolderToTable  the whole extraction as the program runs it:
//                          ExifTool, reshaping, the table file and its parse
//                          into the grid
//   BM_ExifToolAlone       ExifTool alone on the same folder with the same
//                          arguments (the outside program's share)
//   BM_ProgramOwnWork      the program's own part on ExifTool's answer:
//                          reshaping, writing the table file, parsing it
// The program's overhead is BM_ProgramOwnWork against BM_PhotoFolderToTable.
// "exiftool_cpu_s" is ExifTool's CPU time per run: on a busy machine the
// wall time also holds the time ExifTool waited for a processor.

#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>

#include "common/folders.h"
#include "common/temp_file.h"
#include "grid/command_context.h"
#include "grid/import.h"
#include "tools/exif_table.h"
#include "tools/photo_folder.h"
#include "tools/program_runner.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

constexpr int kCopiesOfEach = 500;

// CPU seconds (user and system) of the ended child processes: ExifTool's own
// work, apart from the waiting a busy machine adds to its wall time.
double ChildCpuSeconds() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
         static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

class QuietContext : public grid::CommandContext {
 public:
  grid::MessageAnswer message(grid::MessageKind, std::string_view text, grid::MessageButtons) override {
    last = std::string(text);
    return grid::MessageAnswer::Ok;
  }
  std::string last;
};

// The photo folder and a program folder for the per-user files, once per run.
struct Workspace {
  fs::path root;
  fs::path photos;
  fs::path program;
  std::string exifAnswer;  ///< ExifTool's CSV for the folder
  Workspace() {
    root = fs::temp_directory_path() / ("velmora_photos_bench_" + std::to_string(std::random_device()()));
    photos = root / "写真 2000";
    program = root / "program";
    fs::create_directories(photos);
    fs::create_directories(program);
    const fs::path shared = fs::path(VELMORA_SHARED_DIR) / "data" / "photos";
    for (const auto& entry : fs::directory_iterator(shared))
      for (int i = 0; i < kCopiesOfEach; ++i)
        fs::copy_file(entry.path(),
                      photos / (entry.path().stem().string() + "_" + std::to_string(i) + ".jpg"));
  }
  ~Workspace() {
    std::error_code ec;
    fs::remove_all(root, ec);
  }
};

Workspace& Shared() {
  static Workspace workspace;
  return workspace;
}

tools::ProgramRun ExifToolRun(const fs::path& output) {
  tools::ProgramRun run;
  run.program = tools::FindExifTool(Shared().program);
  run.arguments = tools::ExifToolArguments(Shared().photos);
  run.workingFolder = output.parent_path();
  run.standardOutput = output;
  return run;
}

void BM_PhotoFolderToTable(benchmark::State& state) {
  Workspace& w = Shared();
  const Folders folders(w.program, MachineIdentity{"bench", "user"});
  tools::ExifToolSetup tool;
  tool.program = tools::FindExifTool(w.program);
  if (tool.program.empty()) {
    state.SkipWithError("exiftool is not installed");
    return;
  }
  const double childCpu = ChildCpuSeconds();
  for (auto _ : state) {
    grid::TableDocument doc;
    QuietContext ctx;
    grid::TableImporter importer(doc, folders, ctx, {});
    const tools::PhotoFolderResult result = tools::OpenPhotoFolder(w.photos, folders, tool, importer, ctx);
    if (!result.loaded() || result.images != 4 * kCopiesOfEach)
      state.SkipWithError(("not loaded: " + ctx.last).c_str());
    benchmark::DoNotOptimize(doc.grid().rowCount());
  }
  state.counters["photos"] = 4 * kCopiesOfEach;
  state.counters["exiftool_cpu_s"] =
      benchmark::Counter((ChildCpuSeconds() - childCpu), benchmark::Counter::kAvgIterations);
}

void BM_ExifToolAlone(benchmark::State& state) {
  Workspace& w = Shared();
  const fs::path output = w.root / "exif.csv";
  const tools::ProgramRun run = ExifToolRun(output);
  if (run.program.empty()) {
    state.SkipWithError("exiftool is not installed");
    return;
  }
  const double childCpu = ChildCpuSeconds();
  for (auto _ : state) {
    if (!tools::RunProgram(run).succeeded()) state.SkipWithError("exiftool failed");
  }
  state.counters["exiftool_cpu_s"] =
      benchmark::Counter((ChildCpuSeconds() - childCpu), benchmark::Counter::kAvgIterations);
  std::ifstream in(output, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  w.exifAnswer = text.str();
}

void BM_ProgramOwnWork(benchmark::State& state) {
  Workspace& w = Shared();
  if (w.exifAnswer.empty()) {
    state.SkipWithError("no ExifTool answer (BM_ExifToolAlone runs first)");
    return;
  }
  const Folders folders(w.program, MachineIdentity{"bench", "user"});
  for (auto _ : state) {
    grid::TableDocument doc;
    QuietContext ctx;
    grid::TableImporter importer(doc, folders, ctx, {});
    const std::optional<tools::PhotoTable> table = tools::ReshapeExifToolCsv(w.exifAnswer);
    const ExclusiveTempFile csv(w.root, "tempExif_", ".csv", "\xEF\xBB\xBF" + table->csv);
    const grid::ImportOutcome loaded = importer.parseTableFile(csv.path(), "bench");
    if (!loaded.loaded) state.SkipWithError("not loaded");
    benchmark::DoNotOptimize(doc.grid().rowCount());
  }
}

BENCHMARK(BM_PhotoFolderToTable)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ExifToolAlone)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ProgramOwnWork)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
