#pragma once
// The rule for everything fetched from the program's distribution site (the
// version check, the self-update and the first-run repair): HTTPS, or plain
// HTTP only to this machine (a local test server or mirror).
//
// "This machine" is decided from the URL's parsed host, never from a text
// prefix: the host must be exactly "localhost", "127.0.0.1" or "[::1]" (letter
// case ignored), with no user information before it ("http://localhost:x@
// otherhost/" names otherhost) and at most a numeric port after it. The rule
// holds for every redirect too: the distribution client follows a redirect
// only to a URL the rule allows.

#include <memory>
#include <string_view>

#include "services/http_client.h"

namespace velmora::services {

/// True for an "http://" or "https://" URL whose host is this machine.
bool IsThisMachineUrl(std::string_view url);

/// True for an "https://" URL, or an "http://" URL of this machine.
bool IsDistributionUrlAllowed(std::string_view url);

/// An HTTP client for the distribution site: `limits`, and every URL it
/// goes to (the first and each redirect) must pass IsDistributionUrlAllowed;
/// a refused one ends the request without an answer, naming the URL.
std::unique_ptr<HttpClient> MakeDistributionHttpClient(HttpLimits limits = {});

}  // namespace velmora::services
