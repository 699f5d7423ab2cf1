#pragma once
// The program folder as the command line uses it for the commands that need
// the working database: the database (copied into memory at start, this
// run's history written back at the end, as the program does), its
// "Services.ini" (hosts, Yahoo! JAPAN application id), the cached lookup over
// both and the datum parameter grid read from the database.

#include <filesystem>
#include <iosfwd>
#include <memory>

#include "common/folders.h"
#include "services/cached_lookup.h"
#include "services/tky2jgd_grid.h"
#include "store/velmora_db.h"

namespace velmora::cli {

class ProgramSession {
 public:
  /// Opens the program folder; null after the reason went to `err`.
  static std::unique_ptr<ProgramSession> Open(const std::filesystem::path& programFolder,
                                              std::string_view command, std::ostream& err);
  /// Writes this run's history back into the database file.
  ~ProgramSession();

  const Folders& folders() const { return folders_; }
  store::VelmoraDb& db() { return *db_; }
  services::CachedLookup& lookup() { return *lookup_; }
  services::Tky2JgdGridCache& parameterGrid() { return *parameter_grid_; }

 private:
  explicit ProgramSession(const std::filesystem::path& programFolder);

  Folders folders_;
  std::unique_ptr<store::VelmoraDb> db_;
  std::unique_ptr<services::HttpClient> http_;
  std::unique_ptr<services::CachedLookup> lookup_;
  std::unique_ptr<services::Tky2JgdGridCache> parameter_grid_;
};

}  // namespace velmora::cli
