/*
 * Decides whether a newer program version is published and builds the texts the user is shown.
 * CheckPublishedVersion goes through configuration, reachability, HTTPS policy, page fetch and
 * version parse in that order, stopping at the first failure with an Outcome and a problem. The
 * fetched page is kept in the result for the archive lookup. failureMessage, NewerVersionQuestion
 * and NoUpdateText turn the result into user text.
 */
#include "update/version_check.h"

#include "common/number_format.h"
#include "services/distribution_site.h"
#include "services/first_run_repair.h"
#include "services/web_request.h"
#include "store/extract_between.h"
#include "update/program_version.h"

namespace velmora::update {

namespace {

// The published version is the trimmed text between these two markers on the download page.
constexpr std::string_view kVersionStart = "Velmora<span class=\"version\">";
constexpr std::string_view kVersionEnd = "</span>";

}  // namespace

bool RequiresHttps(std::string_view siteUrl) { return !services::IsThisMachineUrl(siteUrl); }

std::string VersionCheck::failureMessage() const {
  switch (outcome) {
    case Outcome::NoInternet:
      return std::string(services::kNoInternetMessage);
    case Outcome::NotConfigured:
      // The reason from Services.ini is shown followed by a note that the latest version is not
      // checked.
      return problem + "。最新バージョンの確認はしません";
    case Outcome::NoPage:
    case Outcome::NoVersion:
      return std::string(kVersionNotFoundMessage);
    case Outcome::Checked:
      return {};
  }
  // Reached only for a value outside the enumerators.
  return {};
}

VersionCheck CheckPublishedVersion(services::HttpClient& http, const services::ServiceHosts& hosts,
                                   std::string_view running, bool requireHttps, services::HttpClient* probe) {
  VersionCheck check;
  check.running = std::string(running);
  if (!hosts.unusable.empty()) {
    // The user's own site or probe could not be read: the built-in public
    // ones are not asked instead.
    check.outcome = VersionCheck::Outcome::NotConfigured;
    check.problem = hosts.unusable;
    return check;
  }
  // A separate probe client lets reachability be asked of a public site without the distribution
  // client's settings.
  if (!services::IsInternetReachable(probe != nullptr ? *probe : http, hosts.reachabilityProbe)) {
    check.outcome = VersionCheck::Outcome::NoInternet;
    return check;
  }
  const std::string pageUrl = hosts.distributionSite + std::string(services::kDownloadPagePath);
  // A non-HTTPS page is refused when HTTPS is required, and otherwise allowed only when
  // IsDistributionUrlAllowed accepts it.
  if (pageUrl.rfind("https://", 0) != 0 && (requireHttps || !services::IsDistributionUrlAllowed(pageUrl))) {
    check.outcome = VersionCheck::Outcome::NoPage;
    check.problem = "the distribution site is not HTTPS: " + pageUrl;
    return check;
  }
  const services::HttpResponse page = http.get(pageUrl);
  if (!page.ok()) {
    check.outcome = VersionCheck::Outcome::NoPage;
    // "HTTP 404" when the server answered, otherwise the client's error text.
    check.problem = "download page: " + (page.answered ? "HTTP " + std::to_string(page.status) : page.error);
    return check;
  }
  // Kept before the version is read, so the archive lookup can use the page even when the
  // comparison fails.
  check.downloadPage = page.body;
  const std::string published(TrimBlanks(store::ExtractBetween(page.body, kVersionStart, kVersionEnd)));
  // The order is running against published: a negative value means an update is available.
  const std::optional<int> order = CompareVersions(running, published);
  if (!order) {
    check.outcome = VersionCheck::Outcome::NoVersion;
    check.problem = published.empty() ? "the download page names no version"
                                      : "the published version is not a version number: " + published;
    return check;
  }
  check.outcome = VersionCheck::Outcome::Checked;
  check.published = published;
  check.order = *order;
  return check;
}

std::string NewerVersionQuestion(std::string_view running, std::string_view latest) {
  return "お使いのバージョンは " + std::string(running) + " です。\r\n" + "新しいバージョン " +
         std::string(latest) + "が公開されています。\r\n\r\n" + "更新をしますか。";
}

std::string NoUpdateText(const VersionCheck& check) {
  // Callers use this only when no update is available, so order is either positive (running is
  // newer) or 0, and then running and published compare as the same.
  if (check.order > 0)
    return "お使いのバージョンは、" + check.running + " です。\r\n" +
           "公開バージョンは、お使いのバージョンより古い " + check.published + " です。\r\n" +
           "更新の必要はありません。";
  return "公開バージョンは、お使いのバージョンと同じ " + check.running + " です。";
}

}  // namespace velmora::update
