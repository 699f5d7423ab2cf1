#pragma once
// The seam to the network: plain HTTP(S) GET and HEAD. The program uses the
// libcurl implementation; tests pass their own or point it at a local server.
//
// Requests run on the calling thread. A GET or HEAD may be given a
// `KeepWaiting` hook: the client calls it over and over while the transfer
// runs (so the caller can pump its window messages, or a worker thread can
// look at a cancel flag) and abandons the transfer as soon as it returns
// false.

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace velmora::services {

/// Why a request got no answer, as far as the transport tells it: the common
/// failures a user can act on, the rest as Other.
enum class TransportFailure {
  None,             ///< an answer came, or the request was cancelled
  NameNotResolved,  ///< the host name could not be resolved
  Refused,          ///< no connection (refused or unreachable)
  TimedOut,         ///< a time limit was hit
  Tls,              ///< the secure connection failed (handshake, certificate)
  Other,
};

struct HttpResponse {
  /// False when no answer came back at all (refused, unreachable, timed
  /// out, cut short, too large, a scheme other than http/https, TLS failure).
  bool answered = false;
  int status = 0;  ///< HTTP status when answered
  std::string body;
  std::string error;  ///< why there was no answer (for diagnostics)
  /// The caller's KeepWaiting returned false and the transfer was abandoned
  /// (then `answered` is false and `body` empty).
  bool cancelled = false;
  TransportFailure failure = TransportFailure::None;  ///< why there was no answer, by kind

  bool ok() const { return answered && status >= 200 && status < 300; }
};

/// Limits of one request: a stalled service must not hold the program.
struct HttpLimits {
  long connectTimeoutMs = 10'000;
  long totalTimeoutMs = 60'000;
  std::size_t maxBodyBytes = 64u * 1024 * 1024;
  long maxRedirects = 5;
  /// A PEM file of certificate authorities trusted instead of the system's
  /// (a private server's own certificate); empty: the system's store.
  std::string trustedCaFile;
  /// When set, every URL a request goes to, the first and each redirect,
  /// must pass it: a refused URL ends the request without an answer (its
  /// `error` names the URL) and is never asked.
  std::function<bool(std::string_view url)> allowedUrl;
};

/// Called while a request waits; returning false cancels the request at once.
/// An empty function means "wait until the transfer ends or a limit is hit".
/// An exception thrown by it leaves the request (the transfer is abandoned).
using KeepWaiting = std::function<bool()>;

/// How often a client calls KeepWaiting while a transfer runs, at least.
inline constexpr long kKeepWaitingIntervalMs = 50;

class HttpClient {
 public:
  virtual ~HttpClient() = default;
  /// GET, calling `keepWaiting` (when not empty) on the calling thread after
  /// at most kKeepWaitingIntervalMs of waiting, again and again until the
  /// transfer ends (data that arrives is processed between two calls); when it
  /// returns false the transfer is abandoned and the response is `cancelled`.
  virtual HttpResponse get(const std::string& url, const KeepWaiting& keepWaiting) = 0;
  /// GET that waits until the transfer ends or a limit is hit.
  HttpResponse get(const std::string& url) { return get(url, KeepWaiting()); }
  virtual HttpResponse head(const std::string& url) = 0;
  /// HEAD, calling `keepWaiting` as get does. A client that cannot leave a
  /// transfer midway waits as head(url) does.
  virtual HttpResponse head(const std::string& url, const KeepWaiting& keepWaiting) {
    (void)keepWaiting;
    return head(url);
  }
};

/// A client that leaves every request of `inner` (GET and HEAD) as soon as
/// `guard` returns false, besides the request's own KeepWaiting: a request
/// the caller cancels, or a time limit of the caller's own for a whole series
/// of requests. `inner` must outlive it; an empty guard never stops.
class GuardedHttpClient : public HttpClient {
 public:
  GuardedHttpClient(HttpClient& inner, KeepWaiting guard) : inner_(inner), guard_(std::move(guard)) {}
  using HttpClient::get;
  HttpResponse get(const std::string& url, const KeepWaiting& keepWaiting) override;
  HttpResponse head(const std::string& url) override { return head(url, KeepWaiting()); }
  HttpResponse head(const std::string& url, const KeepWaiting& keepWaiting) override;

 private:
  bool keepGoing() const;
  KeepWaiting both(const KeepWaiting& keepWaiting) const;

  HttpClient& inner_;
  KeepWaiting guard_;
};

/// libcurl client: only http and https (also for redirects), TLS peer and
/// host verification on, the limits above. Transfers run through libcurl's
/// multi interface on the calling thread, which waits for the socket at most
/// kKeepWaitingIntervalMs at a time and calls KeepWaiting in between.
std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits = {});

/// The kind of a libcurl result code (a CURLcode) that ended a transfer.
TransportFailure TransportFailureOfCurlCode(int code);

}  // namespace velmora::services
