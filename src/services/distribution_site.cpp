/*
 * Decides which URLs the distribution client may fetch, and builds that client. IsThisMachineUrl
 * splits out the URL's host and port and compares the host with the loopback names.
 * IsDistributionUrlAllowed accepts https, or http only to this machine. MakeDistributionHttpClient
 * installs that rule as the client's allowedUrl.
 */
#include "services/distribution_site.h"

#include <algorithm>
#include <string>

#include "common/ascii_case.h"

namespace velmora::services {

namespace {

constexpr std::string_view kHttp = "http://";
constexpr std::string_view kHttps = "https://";

// Only the text is lowered, so the prefix must already be lower case, as kHttp and kHttps are.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && AsciiLower(text.substr(0, prefix.size())) == prefix;
}

}  // namespace

bool IsThisMachineUrl(std::string_view url) {
  std::string_view rest;
  if (StartsWithNoCase(url, kHttps))
    rest = url.substr(kHttps.size());
  else if (StartsWithNoCase(url, kHttp))
    rest = url.substr(kHttp.size());
  else
    return false;
  // The authority ends at the path, the query or the fragment. User
  // information ("x@") puts another host after it; a backslash is read as
  // "/" by some and kept by others: neither names this machine plainly.
  const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
  if (authority.find_first_of("@\\") != std::string_view::npos) return false;
  std::string_view host = authority;
  std::string_view port;
  // For a bracketed IPv6 host, the brackets stay part of the host, and anything after "]" is the
  // port part. "[::1]:80" gives host "[::1]" and port ":80".
  if (host.starts_with('[')) {
    const std::size_t close = host.find(']');
    if (close == std::string_view::npos) return false;
    port = host.substr(close + 1);
    host = host.substr(0, close + 1);
  } else if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
    port = host.substr(colon);
    host = host.substr(0, colon);
  }
  if (!port.empty()) {
    // The port must be a colon and one to five digits. "localhost:" (colon only), "localhost:8x"
    // and ":123456" are all refused.
    if (port.front() != ':' || port.size() == 1 || port.size() > 6) return false;
    if (!std::all_of(port.begin() + 1, port.end(), [](char c) { return c >= '0' && c <= '9'; })) return false;
  }
  const std::string lower = AsciiLower(host);
  return lower == "localhost" || lower == "127.0.0.1" || lower == "[::1]";
}

bool IsDistributionUrlAllowed(std::string_view url) {
  if (StartsWithNoCase(url, kHttps)) return true;
  return StartsWithNoCase(url, kHttp) && IsThisMachineUrl(url);
}

std::unique_ptr<HttpClient> MakeDistributionHttpClient(HttpLimits limits) {
  limits.allowedUrl = [](std::string_view url) { return IsDistributionUrlAllowed(url); };
  return MakeCurlHttpClient(std::move(limits));
}

}  // namespace velmora::services
