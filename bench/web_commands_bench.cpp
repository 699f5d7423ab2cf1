// Speed of the web-service commands: reverse geocoding of 100,000 rows whose
// answers are all in the history (the program folder's SQLite file, and a
// team's PostgreSQL server over a local socket), and the program's own cost
// of an uncached request (history lookup, URL, temporary answer file,
// cutting, history row, journal) with a service that answers at once.
//
// The server run needs a server: run the program inside a throw-away
// cluster, as root or as the cluster's owner (the socket's peer login is the
// user running it):   pg_virtualenv build/bench/bench_web_commands
// Without PGHOST/PGPORT it is skipped.

#include <benchmark/benchmark.h>
#include <pwd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/reverse_geocode_commands.h"
#include "common/folders.h"
#include "grid/edit_history.h"
#include "services/cached_lookup.h"
#include "store/pg_connection.h"
#include "store/sqlite_connection.h"
#include "store/team_history.h"
#include "store/velmora_db.h"

namespace {

namespace fs = std::filesystem;
using namespace velmora;

const fs::path kResources = fs::path(__FILE__).parent_path().parent_path() / "resources" / "DataBase";

std::string ReadText(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

std::string Lat(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "35.%06d1", i);
  return text;
}
std::string Lon(int i) {
  char text[32];
  std::snprintf(text, sizeof text, "139.%06d3", i);
  return text;
}
std::string Place(int i) { return "東京都目黒区目黒本町" + std::to_string(i); }

// A program folder whose history answers the Yahoo reverse geocoder for the
// first `cached` points.
fs::path MakeProgramFolder(const std::string& name, int cached) {
  const fs::path folder = fs::temp_directory_path() / ("velmora_bench_" + name);
  fs::remove_all(folder);
  fs::create_directories(folder / "DataBase" / "SQL");
  for (const char* script : {"Delete_RevGeoMetriHistory.sql", "Insert_RevGeoMetriHistory.sql"})
    fs::copy_file(kResources / "SQL" / script, folder / "DataBase" / "SQL" / script);
  store::SqliteConnection db((folder / "DataBase" / "GeoCoder.Sqlite").string(),
                             store::OpenMode::ReadWriteCreate);
  db.execute("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
  db.execute(ReadText(kResources / "schema.sql"));
  store::SqliteTransaction transaction(db);
  auto insert = db.prepare(
      "INSERT INTO RevGeoMetriHistory (Service, Lat, Lon, PlaceName, CandidatePlaceName, Elevation, InqTime, "
      "UserName) VALUES ('Yahoo_ReGeoGecode', ?1, ?2, ?3, '', '', '2025-01-01 00:00:00', 'bench')");
  for (int i = 0; i < cached; ++i) {
    insert.reset();
    insert.bind(1, Lat(i)).bind(2, Lon(i)).bind(3, Place(i));
    insert.run();
  }
  transaction.commit();
  return folder;
}

// A service that answers every request at once with a recorded answer.
class InstantHttp : public services::HttpClient {
 public:
  services::HttpResponse get(const std::string&, const services::KeepWaiting&) override {
    return {true, 200,
            "<?xml version=\"1.0\" "
            "encoding=\"UTF-8\"?>\n<YDF><Feature><Property><Address>東京都目黒区目黒本町５丁目"
            "</Address></Property></Feature></YDF>\n",
            "", false};
  }
  services::HttpResponse head(const std::string&) override { return {true, 200, "", "", false}; }
};

class QuietContext : public grid::CommandContext {
 public:
  grid::MessageAnswer message(grid::MessageKind, std::string_view, grid::MessageButtons) override {
    return grid::MessageAnswer::Ok;
  }
};

void FillTable(grid::TableDocument& doc, int rows, int firstPoint) {
  grid::Grid& g = doc.grid();
  g.resize(3, rows + 1);
  for (int r = 1; r <= rows; ++r) {
    g.setCell(1, r, Lat(firstPoint + r - 1));
    g.setCell(2, r, Lon(firstPoint + r - 1));
  }
  g.writeRecordNumbers();
  doc.writeColumnLetters();
  doc.setLatLon(1, 2);
}

// Reverse geocodes (Yahoo) a table of the first `rows` points per iteration;
// every answer must come from the history.
void ReverseGeocodeCachedRows(benchmark::State& state, services::CachedLookup& lookup, const Folders& folders,
                              int rows) {
  for (auto _ : state) {
    state.PauseTiming();
    grid::TableDocument doc;
    FillTable(doc, rows, 0);
    grid::EditHistory history(doc);
    grid::CommandGate gate;
    QuietContext ctx;
    DisplayFormatSettings settings;
    commands::CommandEnv env{{doc, history, gate, ctx}, settings, {.lookup = &lookup, .folders = &folders}};
    state.ResumeTiming();
    const grid::ColumnCommandResult r = commands::ActionAddToPlaceName(env, commands::ReverseGeocoder::Yahoo);
    if (r.rowsPassed != rows) state.SkipWithError("not every row was answered from the history");
  }
}

void BM_ReverseGeocodeHundredThousandCachedRows(benchmark::State& state) {
  constexpr int kRows = 100'000;
  const fs::path folder = MakeProgramFolder("revgeo_cached", kRows);
  const Folders folders(folder, MachineIdentity{"bench", "bench"});
  store::VelmoraDb db(folders, "bench");
  if (!db.start().ok) {
    state.SkipWithError("start failed");
    return;
  }
  InstantHttp http;
  services::CachedLookup lookup(db, http, folders, {},
                                "bench-app-id-0123456789-0123456789-0123456789-012345");
  ReverseGeocodeCachedRows(state, lookup, folders, kRows);
  db.writeBack();
  fs::remove_all(folder);
}
BENCHMARK(BM_ReverseGeocodeHundredThousandCachedRows)->Unit(benchmark::kMillisecond)->Iterations(3);

// The same table with its answers on a team's server, reached over the
// server's local socket.
void BM_ReverseGeocodeHundredThousandRowsFromTeamServer(benchmark::State& state) {
  constexpr int kRows = 100'000;
  if (std::getenv("PGHOST") == nullptr && std::getenv("PGPORT") == nullptr) {
    state.SkipWithError("no PostgreSQL server (run under pg_virtualenv)");
    return;
  }
  // A database of this run, owned by a role of the user running it (peer
  // login over the socket).
  const passwd* user = ::getpwuid(::geteuid());
  const std::string role = user != nullptr ? user->pw_name : "velmora_bench";
  const std::string database = "velmora_bench_" + std::to_string(::getpid());
  std::string socket;
  {
    store::PgConnection admin("", 10);
    admin.execute(
        admin
            .run("SELECT format('DO $$ BEGIN IF NOT EXISTS (SELECT 1 FROM pg_roles WHERE rolname = %L) "
                 "THEN CREATE ROLE %I LOGIN; END IF; END $$', $1::text, $1::text)",
                 {{role}})
            .text(0, 0));
    admin.execute("CREATE DATABASE " + database);
    admin.execute(
        admin.run("SELECT format('ALTER DATABASE %I OWNER TO %I', $1::text, $2::text)", {{database}, {role}})
            .text(0, 0));
    socket = admin.run("SHOW unix_socket_directories").text(0, 0);
    socket = socket.substr(0, socket.find(','));
  }
  const std::string server = "host=" + socket + " user=" + role + " dbname=" + database;
  const fs::path folder = MakeProgramFolder("revgeo_team", 0);
  const Folders folders(folder, MachineIdentity{"bench", "bench"});
  {
    store::VelmoraDb db(folders, "bench");
    if (!db.start().ok) {
      state.SkipWithError("start failed");
      return;
    }
    store::TeamHistory team(db, {server, 5}, "bench", folders.userFilePath(""),
                            services::HistoryKeyColumnsOfService);
    if (team.connect().inUse) {
      std::vector<store::HistoryRow> rows;
      rows.reserve(kRows);
      for (int i = 0; i < kRows; ++i)
        rows.push_back(
            {"Yahoo_ReGeoGecode", Lat(i), Lon(i), Place(i), "", "", "2025-01-01 00:00:00", "bench"});
      store::ServerHistory(server, 5).insertAll(rows, services::HistoryKeyColumnsOfService);
      InstantHttp http;
      services::CachedLookup lookup(db, team, http, folders, {},
                                    "bench-app-id-0123456789-0123456789-0123456789-012345");
      ReverseGeocodeCachedRows(state, lookup, folders, kRows);
    } else {
      state.SkipWithError(("server not in use: " + team.status().detail).c_str());
    }
    db.writeBack();
  }
  fs::remove_all(folder);
  store::PgConnection("", 10).execute("DROP DATABASE IF EXISTS " + database + " WITH (FORCE)");
}
BENCHMARK(BM_ReverseGeocodeHundredThousandRowsFromTeamServer)->Unit(benchmark::kMillisecond)->Iterations(3);

// Per uncached request: the program's own overhead around the service.
void BM_UncachedRequestOverhead(benchmark::State& state) {
  const fs::path folder = MakeProgramFolder("revgeo_uncached", 0);
  const Folders folders(folder, MachineIdentity{"bench", "bench"});
  store::VelmoraDb db(folders, "bench");
  if (!db.start().ok) {
    state.SkipWithError("start failed");
    return;
  }
  InstantHttp http;
  services::CachedLookup lookup(db, http, folders, {},
                                "bench-app-id-0123456789-0123456789-0123456789-012345");
  const services::LookupService service = services::lookup_services::YahooReverseGeocode();
  int i = 0;
  for (auto _ : state) {
    const services::LookupResult r = lookup.run(service, {Lat(i), Lon(i)});
    ++i;
    if (r.source != services::LookupSource::Web || !r.stored) state.SkipWithError("not asked and stored");
  }
  db.writeBack();
  fs::remove_all(folder);
}
BENCHMARK(BM_UncachedRequestOverhead)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
