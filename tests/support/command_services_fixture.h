#pragma once
// Everything the column commands reach beyond the grid, for tests: a
// throw-away program folder with a started database whose TKY2JGDPara holds
// the shared subset grid, the service double with a cached lookup over it,
// the geoid program of the build with the shared Kanto model, and a pacer
// whose clock the sleeps move (no test really waits).

#include <chrono>
#include <filesystem>
#include <memory>

#include "commands/command_env.h"
#include "common/folders.h"
#include "services/cached_lookup.h"
#include "services/http_client.h"
#include "store/tky2jgd_grid_table.h"
#include "store/tky2jgd_par_import.h"
#include "store/velmora_db.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::testsupport {

inline std::filesystem::path SubsetParFile() {
  return std::filesystem::path(VELMORA_SHARED_DIR) /
         "data/tky2jgd/TKY2JGD_v2.1.2_reconstructed_subset_5339_5340_5439_5440.par";
}
inline std::filesystem::path KantoGeoidModel() {
  return std::filesystem::path(VELMORA_SHARED_DIR) /
         "data/geoid/gsigeo2011_ver2_1_reconstructed_kanto_34.5-37N_138.5-141E.asc";
}

// Skip the current test when the shared file it reads is not there.
#define REQUIRE_PARAMETER_GRID()                                         \
  if (!std::filesystem::exists(::velmora::testsupport::SubsetParFile())) \
  GTEST_SKIP() << "shared reference data not found: " << ::velmora::testsupport::SubsetParFile()
#define REQUIRE_GEOID_MODEL()                                              \
  if (!std::filesystem::exists(::velmora::testsupport::KantoGeoidModel())) \
  GTEST_SKIP() << "shared reference data not found: " << ::velmora::testsupport::KantoGeoidModel()

class CommandServicesFixture {
 public:
  CommandServicesFixture()
      : programFolder_(MakeProgramFolder("commands")),
        folders_(programFolder_, MachineIdentity{"pc", "alice"}),
        double_(FixturesFolder()),
        db_(folders_, "alice"),
        pacer_(
            services::kTky2JgdRequestsPerWindow, services::kTky2JgdWindow, [this] { return now; },
            [this](std::chrono::milliseconds d) {
              now += d;
              slept += d;
            }) {
    started_ = db_.start().ok;
    if (started_ && std::filesystem::exists(SubsetParFile()))
      store::ImportTky2JgdPar(db_.connection(), SubsetParFile());
    http_ = services::MakeCurlHttpClient();
    lookup_ = std::make_unique<services::CachedLookup>(db_, *http_, folders_, double_.hosts(), "test-app-id");
    grid_ = std::make_unique<store::Tky2JgdGridCache>(db_.connection());
  }
  ~CommandServicesFixture() { std::filesystem::remove_all(programFolder_); }
  CommandServicesFixture(const CommandServicesFixture&) = delete;
  CommandServicesFixture& operator=(const CommandServicesFixture&) = delete;

  bool started() const { return started_; }

  commands::CommandServices services() {
    commands::CommandServices s;
    s.lookup = lookup_.get();
    s.folders = &folders_;
    s.parameterGrid = grid_.get();
    s.tky2jgdPacer = &pacer_;
    s.programTimeLimit = std::chrono::seconds(60);
    s.geoidProgram = std::filesystem::path(VELMORA_PROGRAM_DIR) / "bin" / "gsigeome_asc";
    s.geoidModel = KantoGeoidModel();
    return s;
  }

  ServiceDouble& serviceDouble() { return double_; }
  store::VelmoraDb& db() { return db_; }
  const Folders& folders() const { return folders_; }

  std::chrono::steady_clock::time_point now{};
  std::chrono::milliseconds slept{0};

 private:
  std::filesystem::path programFolder_;
  Folders folders_;
  ServiceDouble double_;
  store::VelmoraDb db_;
  bool started_ = false;
  std::unique_ptr<services::HttpClient> http_;
  std::unique_ptr<services::CachedLookup> lookup_;
  std::unique_ptr<store::Tky2JgdGridCache> grid_;
  services::RequestPacer pacer_;
};

}  // namespace velmora::testsupport
