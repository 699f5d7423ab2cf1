/*
 * Runs HTTP and HTTPS requests through libcurl, with a body size limit and cancellation. Each
 * request gets its own easy handle. WriteBody gathers the answer through a BodySink that caps its
 * size. MultiTransfer drives the handle on a multi handle, so KeepWaiting can be asked between
 * waits. CurlHttpClient sets the transfer options from HttpLimits and turns libcurl's outcome into
 * an HttpResponse. When HttpLimits has an allowedUrl check, the client follows redirects itself,
 * one step at a time, so every hop can be checked before it is requested.
 */
#include <curl/curl.h>

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "services/http_client.h"

namespace velmora::services {

namespace {

// Shared by perform and WriteBody for one transfer: the string the answer goes into, the byte cap,
// and a flag telling perform that a failure came from the cap and not from the network.
struct BodySink {
  std::string* body;
  std::size_t limit;
  bool tooLarge = false;
};

// Write callback for libcurl. Returning fewer bytes than were handed over makes libcurl stop with
// a write error. For example, with a limit of 1000, 900 bytes already stored and a 200-byte chunk,
// 1100 is over 1000, so nothing is appended and tooLarge is set.
std::size_t WriteBody(char* data, std::size_t size, std::size_t count, void* user) {
  auto* sink = static_cast<BodySink*>(user);
  const std::size_t bytes = size * count;
  if (sink->body->size() + bytes > sink->limit) {
    sink->tooLarge = true;
    return 0;  // aborts the transfer
  }
  sink->body->append(data, bytes);
  return bytes;
}

// Lets EasyHandle call curl_easy_cleanup when it goes out of scope.
struct EasyDeleter {
  void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
using EasyHandle = std::unique_ptr<CURL, EasyDeleter>;

/// A multi handle driving one easy handle; takes it out again on destruction
/// (also when KeepWaiting throws), which abandons a running transfer.
class MultiTransfer {
 public:
  // started() stays false when the multi handle cannot be made or the easy handle cannot be added,
  // and the destructor then removes nothing.
  explicit MultiTransfer(CURL* easy) : multi_(curl_multi_init()), easy_(easy) {
    if (multi_ != nullptr && curl_multi_add_handle(multi_, easy_) == CURLM_OK) added_ = true;
  }
  // Removes the easy handle before the multi handle is cleaned up. The easy handle itself is left
  // to its owner.
  ~MultiTransfer() {
    if (added_) curl_multi_remove_handle(multi_, easy_);
    if (multi_ != nullptr) curl_multi_cleanup(multi_);
  }
  MultiTransfer(const MultiTransfer&) = delete;
  MultiTransfer& operator=(const MultiTransfer&) = delete;

  bool started() const { return added_; }

  /// Runs the transfer until it ends or `keepWaiting` says stop. Returns the
  /// transfer's result, or nullopt when it was cancelled.
  std::optional<CURLcode> run(const KeepWaiting& keepWaiting) {
    // Each turn moves the transfer on without blocking. It returns once nothing is running.
    // Otherwise it asks keepWaiting and then waits up to kKeepWaitingIntervalMs for activity, so a
    // cancel is noticed within about one interval. Any multi-level error is reported as
    // CURLE_FAILED_INIT.
    while (true) {
      int running = 0;
      const CURLMcode performed = curl_multi_perform(multi_, &running);
      if (performed != CURLM_OK) return CURLE_FAILED_INIT;
      if (running == 0) return finishedResult();
      // An empty KeepWaiting never cancels, so such a transfer runs until it ends or libcurl's own
      // timeouts stop it.
      if (keepWaiting && !keepWaiting()) return std::nullopt;
      const CURLMcode polled =
          curl_multi_poll(multi_, nullptr, 0, static_cast<int>(kKeepWaitingIntervalMs), nullptr);
      if (polled != CURLM_OK) return CURLE_FAILED_INIT;
    }
  }

 private:
  // Drains the finished-transfer messages and picks the one for this easy handle.
  // CURLE_FAILED_INIT is returned when no such message is queued.
  CURLcode finishedResult() {
    int left = 0;
    while (const CURLMsg* message = curl_multi_info_read(multi_, &left)) {
      if (message->msg == CURLMSG_DONE && message->easy_handle == easy_) return message->data.result;
    }
    return CURLE_FAILED_INIT;
  }

  CURLM* multi_;
  CURL* easy_;
  bool added_ = false;
};

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpLimits limits) : limits_(std::move(limits)) {}
  using HttpClient::get;

  // With an allowedUrl check the client walks the redirects itself. Without one, libcurl follows
  // them on its own, up to maxRedirects.
  HttpResponse get(const std::string& url, const KeepWaiting& keepWaiting) override {
    return limits_.allowedUrl ? performChecked(url, false, keepWaiting) : perform(url, false, keepWaiting);
  }
  // The form without KeepWaiting passes an empty one, which never cancels.
  HttpResponse head(const std::string& url) override { return head(url, KeepWaiting()); }
  HttpResponse head(const std::string& url, const KeepWaiting& keepWaiting) override {
    return limits_.allowedUrl ? performChecked(url, true, keepWaiting) : perform(url, true, keepWaiting);
  }

 private:
  static bool IsSecure(const std::string& url) { return url.rfind("https://", 0) == 0; }

  // Redirects followed here, one at a time, so that each URL passes
  // `allowedUrl` before it is asked.
  HttpResponse performChecked(const std::string& url, bool headOnly, const KeepWaiting& keepWaiting) {
    std::string current = url;
    // redirects counts the hops already taken. With maxRedirects 2, the first and second redirects
    // are followed. The third request's redirect then finds redirects equal to 2 and ends with
    // "too many redirects". That is at most maxRedirects + 1 requests.
    for (long redirects = 0;; ++redirects) {
      if (!limits_.allowedUrl(current)) {
        HttpResponse refused;
        refused.error = (redirects == 0 ? "URL not allowed: " : "redirect not allowed: ") + current;
        return refused;
      }
      std::string next;
      HttpResponse response = perform(current, headOnly, keepWaiting, &next);
      if (next.empty() || !response.answered || response.status < 300 || response.status >= 400)
        return response;
      if (redirects >= limits_.maxRedirects || (IsSecure(current) && !IsSecure(next))) {
        HttpResponse refused;
        refused.error =
            redirects >= limits_.maxRedirects ? "too many redirects" : "redirect not allowed: " + next;
        return refused;
      }
      current = next;
    }
  }

  // One transfer. With `redirectTo` the transfer does not follow a redirect
  // but tells where it leads ("" when it does not).
  HttpResponse perform(const std::string& url, bool headOnly, const KeepWaiting& keepWaiting,
                       std::string* redirectTo = nullptr) {
    HttpResponse response;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      response.error = "only http and https URLs are fetched";
      return response;
    }
    EasyHandle handle(curl_easy_init());
    CURL* curl = handle.get();
    if (curl == nullptr) {
      response.error = "cannot start a transfer";
      return response;
    }
    BodySink sink{&response.body, limits_.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // A request that starts on https never falls back to plain http on a
    // redirect (the query may carry an application id).
    const bool secure = url.rfind("https://", 0) == 0;
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, secure ? "https" : "http,https");
    // performChecked passes redirectTo, so libcurl stops at the 3xx answer and leaves reading its
    // target to CURLINFO_REDIRECT_URL below.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, redirectTo == nullptr ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!limits_.trustedCaFile.empty()) curl_easy_setopt(curl, CURLOPT_CAINFO, limits_.trustedCaFile.c_str());
    // An empty string asks libcurl to offer, and decode, every content encoding it supports.
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Velmora");
    // Lets libcurl refuse an answer whose announced size is over the cap. WriteBody's check still
    // catches bodies with no announced size.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    if (headOnly) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);

    std::optional<CURLcode> rc;
    {
      // The inner block ends the multi handle's hold on the easy handle before its info is read.
      // That release also comes before EasyHandle cleans it up, because the handle was declared
      // earlier and is destroyed later.
      MultiTransfer transfer(curl);
      if (!transfer.started()) {
        response.error = "cannot start a transfer";
        return response;
      }
      rc = transfer.run(keepWaiting);
    }
    // A cancelled transfer keeps no partial body and has no status.
    if (!rc) {
      response.cancelled = true;
      response.error = "cancelled";
      response.body.clear();
    } else if (*rc == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      response.answered = true;
      response.status = static_cast<int>(status);
      char* location = nullptr;
      if (redirectTo != nullptr && curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location) == CURLE_OK &&
          location != nullptr)
        *redirectTo = location;
    } else {
      // A short write from WriteBody shows up as a libcurl error code, so sink.tooLarge is checked
      // first to give the size reason and the Other category.
      response.error = sink.tooLarge ? "answer larger than the limit" : curl_easy_strerror(*rc);
      response.failure = sink.tooLarge ? TransportFailure::Other : TransportFailureOfCurlCode(*rc);
      response.body.clear();
    }
    return response;
  }

  HttpLimits limits_;
};

}  // namespace

// Groups libcurl result codes into coarse failure kinds. Resolution, connection, timeout and TLS
// codes get their own kind, and every other code falls to Other.
TransportFailure TransportFailureOfCurlCode(int code) {
  switch (static_cast<CURLcode>(code)) {
    case CURLE_OK:
      return TransportFailure::None;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
      return TransportFailure::NameNotResolved;
    case CURLE_COULDNT_CONNECT:
      return TransportFailure::Refused;
    case CURLE_OPERATION_TIMEDOUT:
      return TransportFailure::TimedOut;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_SHUTDOWN_FAILED:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ENGINE_INITFAILED:
    case CURLE_USE_SSL_FAILED:
      return TransportFailure::Tls;
    default:
      return TransportFailure::Other;
  }
}

// Builds the libcurl-backed client with the given limits.
std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits) {
  return std::make_unique<CurlHttpClient>(std::move(limits));
}

}  // namespace velmora::services
