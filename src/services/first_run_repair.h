#pragma once
// The first-run repair: when the program folder lacks "bin/GeographicLib/",
// the distribution archive is fetched from the distribution site and the
// missing program files are restored from it.
//
//   1. The reachability probe must answer, else kNoInternetMessage.
//   2. GET <distributionSite>/download; its first link
//      <a href="/download/file/NAME"> names the second page.
//   3. GET <distributionSite>/download/file/NAME; the archive is the text
//      between "<distributionFileServer>/" and "\"><".
//   4. The archive is downloaded to "Temp/<archive name>" of the per-user
//      folder and must match the published SHA-256 digest of the
//      configuration before it is opened.
//   5. It is extracted beside itself into a folder named like the archive
//      without extension; entries that would land outside that folder, links
//      and other special entries are refused. The distribution root is
//      <that folder>/<the same name> (the archive holds one top folder).
//   6. "bin/GeographicLib/" is created when missing and the GeographicLib
//      programs of the root's "bin/GeographicLib" copied into it.
//   7. When the database file "DataBase/GeoCoder.Sqlite" is missing (SQLite is
//      part of the program here, so its absence stands for the missing
//      engine library), the root's database file and its two write-back
//      scripts are copied, never overwriting a file.
//
// Only the files named above are copied. Downloads go over HTTPS; with
// `requireHttps` off plain HTTP is allowed to this machine only (a local
// server; see distribution_site.h). The repair stops before asking anything
// when a host entry of "Services.ini" could not be read
// (`ServiceHosts::unusable`).

#include <string>
#include <string_view>
#include <vector>

#include "common/folders.h"
#include "services/http_client.h"
#include "services/service_config.h"

namespace velmora::services {

inline constexpr std::string_view kNoInternetMessage = "インターネットに接続できません。";

/// True when the program folder lacks "bin/GeographicLib/".
bool NeedsFirstRunRepair(const Folders& folders);

struct FirstRunRepairOptions {
  bool requireHttps = true;
  /// The client the reachability probe (a public site) is asked through;
  /// null: the one the pages and the archive come through.
  HttpClient* probe = nullptr;
};

struct FirstRunRepairResult {
  /// A message for the user (kNoInternetMessage) or empty.
  std::string message;
  bool archiveVerified = false;
  std::vector<std::string> restored;  ///< program-folder paths written
  std::vector<std::string> problems;  ///< why a step stopped (diagnostics)
};

/// The distribution archive as the download pages name it (steps 2 and 3).
struct DistributionArchive {
  std::string url;       ///< the archive's whole URL, percent-encoded
  std::string name;      ///< its file name (the last segment; a plain file name)
  std::string filePage;  ///< the text of the file page that names it
  std::string problem;   ///< why no usable archive was found; empty when found
  bool found() const { return problem.empty(); }
};

/// The path of the download page on the distribution site.
inline constexpr std::string_view kDownloadPagePath = "/download";

/// Steps 2 and 3 from the download page's text: the file page it links to
/// is fetched and the archive read from it. The archive must be served over
/// HTTPS unless `requireHttps` is off.
DistributionArchive FindDistributionArchive(HttpClient& http, const ServiceHosts& hosts,
                                            std::string_view downloadPage, bool requireHttps);

/// Runs the steps above; start-up goes on whatever happened.
FirstRunRepairResult FirstRunRepair(HttpClient& http, const Folders& folders, const ServiceConfig& config,
                                    FirstRunRepairOptions options = {});

/// SHA-256 of a file as 64 lower-case hex digits ("" when unreadable).
std::string Sha256OfFile(const std::filesystem::path& file);
/// SHA-256 of bytes as 64 lower-case hex digits.
std::string Sha256OfBytes(std::string_view bytes);

/// Extracts a ZIP archive below `target`: every entry is checked first (no
/// absolute path, no "..", no link or device entry, no oversized entry);
/// files are then written without following links, and a folder inside
/// `target` that is a link refuses the entry. False with the reason in
/// `problem` otherwise.
bool ExtractArchive(const std::filesystem::path& archive, const std::filesystem::path& target,
                    std::string& problem);

}  // namespace velmora::services
