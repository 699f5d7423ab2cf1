#include <curl/curl.h>

#include "services/http_client.h"

namespace velmora::services {

namespace {

struct BodySink {
  std::string* body;
  std::size_t limit;
  bool tooLarge = false;
};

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

class CurlHttpClient : public HttpClient {
 public:
  explicit CurlHttpClient(HttpLimits limits) : limits_(limits) {}

  HttpResponse get(const std::string& url) override { return perform(url, false); }
  HttpResponse head(const std::string& url) override { return perform(url, true); }

 private:
  HttpResponse perform(const std::string& url, bool headOnly) {
    HttpResponse response;
    if (url.rfind("http://", 0) != 0 && url.rfind("https://", 0) != 0) {
      response.error = "only http and https URLs are fetched";
      return response;
    }
    CURL* curl = curl_easy_init();
    if (curl == nullptr) {
      response.error = "cannot start a transfer";
      return response;
    }
    BodySink sink{&response.body, limits_.maxBodyBytes};
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, limits_.maxRedirects);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, limits_.connectTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, limits_.totalTimeoutMs);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    curl_easy_setopt(curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "Velmora");
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(limits_.maxBodyBytes));
    if (headOnly) curl_easy_setopt(curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, &WriteBody);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    const CURLcode rc = curl_easy_perform(curl);
    if (rc == CURLE_OK) {
      long status = 0;
      curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
      response.answered = true;
      response.status = static_cast<int>(status);
    } else {
      response.error = sink.tooLarge ? "answer larger than the limit" : curl_easy_strerror(rc);
      response.body.clear();
    }
    curl_easy_cleanup(curl);
    return response;
  }

  HttpLimits limits_;
};

}  // namespace

std::unique_ptr<HttpClient> MakeCurlHttpClient(HttpLimits limits) {
  return std::make_unique<CurlHttpClient>(limits);
}

}  // namespace velmora::services
