#pragma once
// The seam to the network: plain HTTP(S) GET and HEAD. The program uses the
// libcurl implementation; tests pass their own or point it at a local server.

#include <cstddef>
#include <memory>
#include <string>

namespace velmora::services {

struct HttpResponse {
  /// False when no answer came back at all (refused, unreachable, timed
  /// out, cut short, too large, a scheme other than http/https, TLS failure).
  bool answered = false;
  int status = 0;  ///< HTTP status when answered
  std::string body;
  std::string error;  ///< why there was no answer (for diagnostics)

  bool ok() const { return answered && status >= 200 && status < 300; }
};

/// Limits of one request: a stalled service must not hold the program.
struct HttpLimits {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 60'000;
  std::size_t maxBodyBytes = 64u * 1024 * 1024;
  long maxRedirects = 5;
};

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  virtual HttpResponse get(const std::string& url) = 0;
  virtual HttpResponse head(const std::string& url) = 0;
};

/// libcurl client: only http and https (also for redirects), TLS peer and
/// host verification on, the limits above.
std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits = {});

}  // namespace velmora::services
