// Redirects as the client follows them: a request that starts on https never
// goes on over plain http (the query may carry an application id), while
// https → https and http → http redirects are followed.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "services/http_client.h"

namespace velmora::services {
namespace {

// A server on 127.0.0.1 at a free port, listening on its own thread.
class LocalServer {
 public:
  explicit LocalServer(std::unique_ptr<httplib::Server> server) : server_(std::move(server)) {
    port_ = server_->bind_to_any_port("127.0.0.1");
    thread_ = std::thread([this] { server_->listen_after_bind(); });
    while (!server_->is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
  }
  ~LocalServer() {
    server_->stop();
    thread_.join();
  }
  httplib::Server& server() { return *server_; }
  int port() const { return port_; }

 private:
  std::unique_ptr<httplib::Server> server_;
  int port_ = 0;
  std::thread thread_;
};

TEST(HttpsRedirects, NeverFallBackToPlainHttp) {
  LocalServer plain(std::make_unique<httplib::Server>());
  LocalServer secure(std::make_unique<httplib::SSLServer>(VELMORA_TEST_CERTIFICATE, VELMORA_TEST_KEY));
  ASSERT_GT(plain.port(), 0);
  ASSERT_GT(secure.port(), 0);
  const std::string plainBase = "http://127.0.0.1:" + std::to_string(plain.port());
  const std::string secureBase = "https://127.0.0.1:" + std::to_string(secure.port());
  int plainAnswers = 0;
  plain.server().Get("/answer", [&](const httplib::Request&, httplib::Response& r) {
    ++plainAnswers;
    r.set_content("plain answer", "text/plain");
  });
  plain.server().Get("/to-plain", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect(plainBase + "/answer");
  });
  secure.server().Get("/answer", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("secure answer", "text/plain");
  });
  secure.server().Get("/to-plain", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect(plainBase + "/answer");
  });
  secure.server().Get("/to-secure", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect(secureBase + "/answer");
  });

  HttpLimits limits;
  limits.trustedCaFile = VELMORA_TEST_CERTIFICATE;
  limits.totalTimeoutMs = 5000;
  const std::unique_ptr<HttpClient> client = MakeCurlHttpClient(limits);

  const HttpResponse direct = client->get(secureBase + "/answer");
  EXPECT_EQ(direct.status, 200) << direct.error;
  EXPECT_EQ(direct.body, "secure answer");

  const HttpResponse secureToSecure = client->get(secureBase + "/to-secure?appid=secret");
  EXPECT_EQ(secureToSecure.status, 200) << secureToSecure.error;
  EXPECT_EQ(secureToSecure.body, "secure answer");

  const HttpResponse secureToPlain = client->get(secureBase + "/to-plain?appid=secret");
  EXPECT_FALSE(secureToPlain.answered);
  EXPECT_EQ(secureToPlain.body, "");
  EXPECT_FALSE(secureToPlain.error.empty());
  EXPECT_EQ(plainAnswers, 0);  // nothing reached the plain server

  const HttpResponse plainToPlain = client->get(plainBase + "/to-plain");
  EXPECT_EQ(plainToPlain.status, 200) << plainToPlain.error;
  EXPECT_EQ(plainToPlain.body, "plain answer");
  EXPECT_EQ(plainAnswers, 1);

  // Without the test server's certificate among the trusted ones, the
  // self-signed server is refused.
  const HttpResponse untrusted = MakeCurlHttpClient(HttpLimits{})->get(secureBase + "/answer");
  EXPECT_FALSE(untrusted.answered);
  EXPECT_EQ(untrusted.body, "");
}

}  // namespace
}  // namespace velmora::services
