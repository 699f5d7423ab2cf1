#pragma once
// `LatestPublishedVersion` and what the version check tells the user.
//
// The check: every host entry of Services.ini must have been readable (else
// nothing is asked, not even the built-in public hosts, and the message names
// the line); the reachability probe must answer (else kNoInternetMessage);
// the download page of the distribution site (its "/download" page) is
// fetched and the latest version read between
// "Velmora<span class=\"version\">" and "</span>" (letter case ignored). A
// text that is not a version (see program_version.h) counts as not found.
// The running version is then compared with it by its numbers.

#include <string>
#include <string_view>

#include "services/http_client.h"
#include "services/service_config.h"

namespace velmora::update {

inline constexpr std::string_view kVersionNotFoundMessage = "公開バージョンの確認が出来ませんでした。";

struct VersionCheck {
  enum class Outcome {
    NotConfigured,  ///< a host entry of Services.ini could not be read: nothing was asked
    NoInternet,     ///< the reachability probe did not answer
    NoPage,         ///< the download page could not be fetched
    NoVersion,      ///< the page names no readable version
    Checked,        ///< `published` holds the latest version
  };
  Outcome outcome = Outcome::NoPage;
  std::string running;       ///< the running version
  std::string published;     ///< the latest published version (Checked only)
  int order = 0;             ///< running compared with published: < 0 older, 0 same, > 0 newer
  std::string downloadPage;  ///< the download page's text (for finding the archive)
  std::string problem;       ///< why it failed, for diagnostics

  bool checked() const { return outcome == Outcome::Checked; }
  /// A newer version is published.
  bool updateAvailable() const { return checked() && order < 0; }
  /// What the user is told when the check failed ("" when it did not).
  std::string failureMessage() const;
};

/// Whether a site must be reached over HTTPS: every site but this machine's
/// own (http://127.0.0.1, http://localhost, http://[::1], decided from the
/// parsed host; see services/distribution_site.h), which a local test or
/// mirror serves.
bool RequiresHttps(std::string_view siteUrl);

/// The steps above. The page must be served over HTTPS unless
/// `requireHttps` is off; plain HTTP then only from this machine. Redirects
/// are the client's: pass MakeDistributionHttpClient's. The reachability
/// probe (a public site, not the distribution site) is asked through
/// `probe`, or through `http` when it is null.
VersionCheck CheckPublishedVersion(services::HttpClient& http, const services::ServiceHosts& hosts,
                                   std::string_view running, bool requireHttps = true,
                                   services::HttpClient* probe = nullptr);

/// The question when a newer version is published (buttons "Download＋更新",
/// "中止", "Download only").
std::string NewerVersionQuestion(std::string_view running, std::string_view latest);

/// The text when the published version is not newer (buttons "閉じる" and
/// "Download"): older or the same as the running one.
std::string NoUpdateText(const VersionCheck& check);

}  // namespace velmora::update
