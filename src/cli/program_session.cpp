#include "cli/program_session.h"

#include <ostream>

#include "services/service_config.h"

namespace velmora::cli {

ProgramSession::ProgramSession(const std::filesystem::path& programFolder)
    : folders_(programFolder, MachineIdentity::Current()) {}

std::unique_ptr<ProgramSession> ProgramSession::Open(const std::filesystem::path& programFolder,
                                                     std::string_view command, std::ostream& err) {
  std::unique_ptr<ProgramSession> session(new ProgramSession(programFolder));
  const Folders& f = session->folders_;
  if (!std::filesystem::is_regular_file(f.databasePath())) {
    err << command << ": no database file " << f.databasePath().string() << "\n";
    return nullptr;
  }
  const services::ServiceConfigLoad config =
      services::LoadServiceConfig(programFolder / services::kServiceConfigFileName);
  for (const std::string& problem : config.problems)
    err << command << ": " << services::kServiceConfigFileName << ": " << problem << "\n";
  session->db_ = std::make_unique<store::VelmoraDb>(f, f.identity().user);
  const store::StartupResult started = session->db_->start();
  if (!started.ok) {
    err << command << ": " << started.message << " (" << started.detail << ")\n";
    session->db_.reset();
    return nullptr;
  }
  if (const std::string notice = f.userFolderNotice(); !notice.empty())
    err << command << ": " << notice << "\n";
  session->http_ = services::MakeCurlHttpClient();
  session->lookup_ =
      std::make_unique<services::CachedLookup>(*session->db_, *session->http_, f, config.config.hosts,
                                               services::YahooAppId(config.config, "velmora-cli"));
  session->parameter_grid_ = std::make_unique<services::Tky2JgdGridCache>(session->db_->connection());
  return session;
}

ProgramSession::~ProgramSession() {
  parameter_grid_.reset();
  lookup_.reset();
  if (db_) db_->writeBack();
}

}  // namespace velmora::cli
