// Datum conversion, geoid heights and geodesics: the single conversions,
// and the whole column commands over a 1,000,000-row grid.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "commands/run_command.h"
#include "coords/geocentric.h"
#include "coords/tky2jgd_grid.h"
#include "grid/edit_history.h"
#include "store/sqlite_connection.h"
#include "store/tky2jgd_grid_table.h"
#include "store/tky2jgd_par_import.h"
#include "tools/geodesic_texts.h"
#include "tools/geoid_model.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

// Both data files are read from under the shared folder that the build passes in as
// VELMORA_SHARED_DIR.
const fs::path kShared(VELMORA_SHARED_DIR);
const fs::path kPar = kShared / "data/tky2jgd/TKY2JGD_v2.1.2_reconstructed_subset_5339_5340_5439_5440.par";
const fs::path kGeoid = kShared / "data/geoid/gsigeo2011_ver2_1_reconstructed_kanto_34.5-37N_138.5-141E.asc";
constexpr int kRows = 1'000'000;

// The subset grid through an in-memory copy of the table.
struct GridDatabase {
  // An in-memory database that is created if absent. db is declared before cache so it is open
  // when cache is built from it.
  store::SqliteConnection db{":memory:", store::OpenMode::ReadWriteCreate};
  store::Tky2JgdGridCache cache{db};
  GridDatabase() {
    // The table is created first; ImportTky2JgdPar then fills it from kPar.
    db.execute("CREATE TABLE TKY2JGDPara (MeshCode NVARCHAR(8), db FLOAT, dl FLOAT)");
    store::ImportTky2JgdPar(db, kPar);
  }
};

// A function-local static: the import runs once, on first use, and every benchmark below shares
// it.
GridDatabase& Grid() {
  static GridDatabase grid;
  return grid;
}

// Points over the Kanto plain (inside the subset grid and the geoid excerpt).
std::vector<LatLon> Points(std::size_t n) {
  // Fixed seed 7 with latitude and longitude drawn in turn, so Points(4096) is the same as the
  // first 4096 entries of Points(kRows).
  std::mt19937 random(7);
  std::uniform_real_distribution<double> lat(35.5, 36.5), lon(139.2, 140.5);
  std::vector<LatLon> points(n);
  for (LatLon& p : points) p = {lat(random), lon(random)};
  return points;
}

void BM_GridTokyoToJgd(benchmark::State& state) {
  // grid() is called before the timed loop, so any building it does is not measured; the loop
  // times only convert().
  const Tky2JgdGrid& grid = *Grid().cache.grid().value;
  const auto points = Points(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    // The mask 4095 wraps the index over the 4096 points; e.g. i = 4100 reads point 4.
    const LatLon& p = points[i++ & 4095];
    benchmark::DoNotOptimize(grid.convert(DatumDirection::TokyoToJgd, {p.latitude, p.longitude}));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GridTokyoToJgd);

void BM_GridJgdToTokyo(benchmark::State& state) {
  const Tky2JgdGrid& grid = *Grid().cache.grid().value;
  const auto points = Points(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    const LatLon& p = points[i++ & 4095];
    benchmark::DoNotOptimize(grid.convert(DatumDirection::JgdToTokyo, {p.latitude, p.longitude}));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GridJgdToTokyo);

void BM_ThreeParameterShift(benchmark::State& state) {
  const auto points = Points(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    const LatLon& p = points[i++ & 4095];
    // The same points as the grid benchmarks, through the three-parameter shift, which uses no
    // grid.
    benchmark::DoNotOptimize(BowringDatumShift(DatumDirection::TokyoToJgd, {p.latitude, p.longitude}));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_ThreeParameterShift);

void BM_GeoidHeight(benchmark::State& state) {
  std::string error;
  // Static, so the file is loaded only once across repeated runs; a failed load skips with the
  // loader's message.
  static const auto model = tools::GeoidModel::Load(kGeoid, error);
  if (!model) {
    state.SkipWithError(error.c_str());
    return;
  }
  const auto points = Points(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    const LatLon& p = points[i++ & 4095];
    benchmark::DoNotOptimize(
        model->height(static_cast<double>(p.latitude), static_cast<double>(p.longitude)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GeoidHeight);

void BM_GeodesicInverse(benchmark::State& state) {
  const auto points = Points(4096);
  std::size_t i = 0;
  for (auto _ : state) {
    const LatLon& a = points[i++ & 4095];
    // a takes point i and b the next one, because i was already incremented; e.g. the first pair
    // is points 0 and 1.
    const LatLon& b = points[i & 4095];
    benchmark::DoNotOptimize(
        tools::GeodesicDistance(static_cast<double>(a.latitude), static_cast<double>(a.longitude),
                                static_cast<double>(b.latitude), static_cast<double>(b.longitude)));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()));
}
BENCHMARK(BM_GeodesicInverse);

// ---- whole commands --------------------------------------------------------

class QuietContext : public grid::CommandContext {
 public:
  // Ignore for Abort/Ignore questions, so a command that asks whether to stop keeps going; Ok for
  // everything else.
  grid::MessageAnswer message(grid::MessageKind, std::string_view, grid::MessageButtons buttons) override {
    return buttons == grid::MessageButtons::AbortIgnore ? grid::MessageAnswer::Ignore
                                                        : grid::MessageAnswer::Ok;
  }
};

struct Setup {
  grid::TableDocument doc;
  grid::EditHistory history{doc};
  grid::CommandGate gate;
  QuietContext ctx;
  DisplayFormatSettings settings;
  commands::CommandEnv env{{doc, history, gate, ctx}, settings};
  Setup() {
    // Four columns: latitude in 2 and longitude in 3, titles in row 1 and data from row 2, with
    // columns 0 and 1 left unfilled; setLatLon(2, 3) below designates them.
    std::vector<grid::Column> columns(4, grid::Column(kRows + 2));
    columns[2].set(1, "緯度");
    columns[3].set(1, "経度");
    const auto points = Points(kRows);
    char buffer[32];
    for (int r = 2; r < kRows + 2; ++r) {
      // "%.8f" of a value near 36 or 140 is about a dozen characters, well within the 32-byte
      // buffer.
      std::snprintf(buffer, sizeof buffer, "%.8f", static_cast<double>(points[r - 2].latitude));
      columns[2].set(r, buffer);
      std::snprintf(buffer, sizeof buffer, "%.8f", static_cast<double>(points[r - 2].longitude));
      columns[3].set(r, buffer);
    }
    doc.grid().adoptColumns(std::move(columns), kRows + 2);
    doc.grid().writeRecordNumbers();
    doc.setTitleRow(true);
    doc.writeColumnLetters();
    doc.setLatLon(2, 3);
  }
};

void RunWholeCommand(benchmark::State& state, std::string_view action,
                     void (*prepare)(commands::CommandServices&) = nullptr) {
  const commands::CommandEntry* entry = commands::FindCommandByAction(action);
  for (auto _ : state) {
    state.PauseTiming();
    auto setup = std::make_unique<Setup>();
    // The hook sets the services a command needs before timing resumes, so that setup is not
    // measured.
    if (prepare) prepare(setup->env.services);
    state.ResumeTiming();
    const auto outcome =
        commands::RunCommand(*entry, setup->env, commands::DefaultOptions(*entry, setup->settings));
    state.PauseTiming();
    // Checked with timing paused, and the iteration is still completed, so the Setup is freed.
    if (!outcome.result.ran) state.SkipWithError("did not run");
    setup.reset();
    state.ResumeTiming();
  }
  // Items are rows times iterations, counted even when an iteration was skipped.
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations()) * kRows);
}

void BM_Command_GridJtoW(benchmark::State& state) {
  RunWholeCommand(state, "ActionJtoWGsiGoPara", [](commands::CommandServices& s) {
    // Calls grid() once before timing, so building the parameter grid is not charged to the
    // command, which then reads the shared cache.
    Grid().cache.grid();
    s.parameterGrid = &Grid().cache;
  });
}
BENCHMARK(BM_Command_GridJtoW)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Command_GridWtoJ(benchmark::State& state) {
  RunWholeCommand(state, "ActionWtoJGsiGoPara", [](commands::CommandServices& s) {
    Grid().cache.grid();
    s.parameterGrid = &Grid().cache;
  });
}
BENCHMARK(BM_Command_GridWtoJ)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Command_ThreeParameter(benchmark::State& state) {
  RunWholeCommand(state, "ActionDatumConvertBowringJtoW");
}
BENCHMARK(BM_Command_ThreeParameter)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Command_GeodesicNext(benchmark::State& state) {
  RunWholeCommand(state, "ActionMovingDistanceGeographiclib");
}
BENCHMARK(BM_Command_GeodesicNext)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Command_Planimeter(benchmark::State& state) {
  RunWholeCommand(state, "ActionPlanimeterGeographiclib");
}
BENCHMARK(BM_Command_Planimeter)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_Command_Geoid(benchmark::State& state) {
  // Static, so the lambda below, which captures nothing and must convert to a function pointer,
  // can still refer to them.
  static const fs::path folder = fs::temp_directory_path() / "velmora_geoid_bench";
  static const Folders folders(folder, MachineIdentity{"bench", "bench"});
  RunWholeCommand(state, "ActionAddGeoGsiGo", [](commands::CommandServices& s) {
    s.folders = &folders;
    // The external program is looked up under the program folder that the build passes in, and the
    // geoid file is the same excerpt BM_GeoidHeight loads.
    s.geoidProgram = fs::path(VELMORA_PROGRAM_DIR) / "bin" / "gsigeome_asc";
    s.geoidModel = kGeoid;
  });
}
BENCHMARK(BM_Command_Geoid)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace

BENCHMARK_MAIN();
