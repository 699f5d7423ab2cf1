// Speed of the data store: a cache lookup in a large history, the write-back
// of many new rows at exit, and the start-up copy of a large database file.
//
// Each benchmark builds its program folder in the temporary directory from
// the schema and write-back scripts of the source tree.

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>

#include "common/folders.h"
#include "store/sqlite_connection.h"
#include "store/velmora_db.h"

namespace {

namespace fs = std::filesystem;
using velmora::Folders;
using velmora::MachineIdentity;
using velmora::store::OpenMode;
using velmora::store::SqliteConnection;
using velmora::store::SqliteTransaction;
using velmora::store::VelmoraDb;

const fs::path kResources = fs::path(__FILE__).parent_path().parent_path() / "resources" / "DataBase";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

/// A program folder whose database holds `rows` history rows, each with
/// `padding` extra characters in its place name.
fs::path MakeProgramFolder(const std::string& name, std::int64_t rows, std::size_t padding) {
  const fs::path folder = fs::temp_directory_path() / ("velmora_bench_" + name);
  // Clearing any earlier folder of the same name matters because copy_file below throws when its
  // target already exists.
  fs::remove_all(folder);
  fs::create_directories(folder / "DataBase" / "SQL");
  for (const char* script : {"Delete_RevGeoMetriHistory.sql", "Insert_RevGeoMetriHistory.sql"})
    fs::copy_file(kResources / "SQL" / script, folder / "DataBase" / "SQL" / script);
  SqliteConnection db((folder / "DataBase" / "GeoCoder.Sqlite").string(), OpenMode::ReadWriteCreate);
  // With no rollback journal and no sync waits, the large fixture fills faster.
  db.execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  db.execute(ReadText(kResources / "schema.sql"));
  // All inserted rows go into one transaction, so the file is written once at commit and not once
  // per row.
  SqliteTransaction transaction(db);
  auto insert = db.prepare(
      "INSERT INTO RevGeoMetriHistory (Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, "
      "UserName) VALUES (?1, ?2, ?3, ?4, '', '', '2025-01-01 00:00:00', 'bench')");
  const std::string pad(padding, 'x');
  for (std::int64_t i = 0; i < rows; ++i) {
    // The statement is reset before each new binding so it can run again.
    insert.reset();
    // Odd rows use GsiGo_ReGeoGecode and even rows use Yahoo_ReGeoGecode; the lookup benchmark
    // chooses its service by the same parity, so each key it asks for exists.
    insert.bind(1, i % 2 ? std::string("GsiGo_ReGeoGecode") : std::string("Yahoo_ReGeoGecode"));
    // Latitude 35.i and longitude 139.(7i) make each row's key distinct, e.g. row 3 gives 35.3 and
    // 139.21.
    insert.bind(2, "35." + std::to_string(i)).bind(3, "139." + std::to_string(i * 7));
    insert.bind(4, "東京都千代田区" + std::to_string(i) + pad);
    insert.run();
  }
  transaction.commit();
  return folder;
}

void BM_CacheLookupInMillionRows(benchmark::State& state) {
  const fs::path folder = MakeProgramFolder("lookup", 1'000'000, 0);
  const Folders folders(folder, MachineIdentity{"bench", "bench"});
  VelmoraDb db(folders, "bench");
  if (!db.start().ok) {
    state.SkipWithError("start failed");
    return;
  }
  std::int64_t i = 0;
  for (auto _ : state) {
    // Stepping by the prime 7919 modulo 1,000,000 spreads the lookups across the table instead of
    // reading neighbouring rows: i = 0, 1, 2 give rows 0, 7919 and 15838.
    const std::int64_t row = (i++ * 7919) % 1'000'000;
    const auto hit = db.findPlaceNameByLatLon(row % 2 ? "GsiGo_ReGeoGecode" : "Yahoo_ReGeoGecode",
                                              "35." + std::to_string(row), "139." + std::to_string(row * 7));
    benchmark::DoNotOptimize(hit);
    if (!hit.hit()) state.SkipWithError("lookup missed");
  }
  // The write-back runs before the folder is removed, so the store closes its session on files
  // that still exist.
  db.writeBack();
  fs::remove_all(folder);
}
BENCHMARK(BM_CacheLookupInMillionRows)->Unit(benchmark::kMicrosecond);

void BM_WriteBackOfHundredThousandRows(benchmark::State& state) {
  for (auto _ : state) {
    // Building the folder and queuing 100,000 inserts is untimed; only writeBack is measured.
    state.PauseTiming();
    const fs::path folder = MakeProgramFolder("writeback", 1000, 0);
    const Folders folders(folder, MachineIdentity{"bench", "bench"});
    VelmoraDb db(folders, "bench");
    db.start();
    for (int i = 0; i < 100'000; ++i)
      db.requestHistoryInsert("GsiGo_Elevation", "36." + std::to_string(i), "140." + std::to_string(i), "",
                              "", "12.5");
    state.ResumeTiming();
    const auto result = db.writeBack();
    state.PauseTiming();
    // The run counts as failed unless every queued row was carried and no problem was reported.
    if (result.rowsCarried != 100'000 || !result.problems.empty())
      state.SkipWithError("write-back incomplete");
    fs::remove_all(folder);
    state.ResumeTiming();
  }
}
BENCHMARK(BM_WriteBackOfHundredThousandRows)->Unit(benchmark::kMillisecond)->Iterations(2);

void BM_StartUpCopyOf200MegabyteFile(benchmark::State& state) {
  // 660,000 rows, each with 40 padding characters in the place name, make the large file; its
  // measured size is reported as the file_MB counter.
  const fs::path folder = MakeProgramFolder("startup", 660'000, 40);
  const Folders folders(folder, MachineIdentity{"bench", "bench"});
  state.counters["file_MB"] = static_cast<double>(fs::file_size(folders.databasePath())) / 1e6;
  std::optional<VelmoraDb> db;
  for (auto _ : state) {
    state.PauseTiming();
    // The previous store is destroyed and a new one is built outside the timing, so each timed
    // start begins from a store that has not started yet.
    db.reset();
    db.emplace(folders, "bench");
    state.ResumeTiming();
    if (!db->start().ok) state.SkipWithError("start failed");
  }
  db.reset();
  fs::remove_all(folder);
}
BENCHMARK(BM_StartUpCopyOf200MegabyteFile)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
