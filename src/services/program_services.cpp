#include "services/program_services.h"

#include <utility>

namespace velmora::services {

ProgramServices::ProgramServices(const Folders& folders, std::string_view executableFileName,
                                 HttpClientFactory makeHttpClient)
    : folders_(folders),
      executable_file_name_(executableFileName),
      make_http_client_(makeHttpClient ? std::move(makeHttpClient)
                                       : HttpClientFactory([] { return MakeCurlHttpClient(); })) {
  ServiceConfigLoad load = LoadServiceConfig(folders_.programFolder() / kServiceConfigFileName);
  config_ = std::move(load.config);
  config_problems_ = std::move(load.problems);
}

ProgramServices::~ProgramServices() { closeDatabase(); }

store::StartupResult ProgramServices::openDatabase() {
  if (db_) {
    store::StartupResult already;
    already.ok = true;
    return already;
  }
  auto db = std::make_unique<store::VelmoraDb>(folders_, folders_.identity().user);
  store::StartupResult started = db->start();
  if (!started.ok) return started;
  db_ = std::move(db);
  http_ = make_http_client_();
  lookup_ = std::make_unique<CachedLookup>(*db_, *http_, folders_, config_.hosts,
                                           YahooAppId(config_, executable_file_name_));
  parameter_grid_ = std::make_unique<store::Tky2JgdGridCache>(db_->connection());
  return started;
}

store::WriteBackResult ProgramServices::closeDatabase() {
  if (!db_) return {};
  parameter_grid_.reset();
  lookup_.reset();
  http_.reset();
  store::WriteBackResult written = db_->writeBack();
  db_.reset();
  return written;
}

}  // namespace velmora::services
