// Redirects as the client follows them: a request that starts on https never
// goes on over plain http (the query may carry an application id), while
// https → https and http → http redirects are followed.

#include <gtest/gtest.h>
#include <httplib.h>

#include <chrono>
#include <memory>
#include <string>
#include <thread>

#include "services/distribution_site.h"
#include "services/http_client.h"

namespace velmora::services {
namespace {

// A server on 127.0.0.1 at a free port, listening on its own thread.
class LocalServer {
 public:
  explicit LocalServer(std::unique_ptr<httplib::Server> server, const char* address = "127.0.0.1")
      : server_(std::move(server)) {
    port_ = server_->bind_to_any_port(address);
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

TEST(DistributionSite, ThisMachineIsTheParsedHostNotATextPrefix) {
  const struct {
    const char* url;
    bool thisMachine;
    bool allowed;
  } cases[] = {
      {"http://127.0.0.1:8080/download", true, true},
      {"http://localhost", true, true},
      {"http://LOCALHOST:80/x", true, true},
      {"http://[::1]:8080/", true, true},
      {"https://www.velmora.example/download", false, true},
      {"http://www.velmora.example/download", false, false},
      {"http://localhost:x@otherhost/download", false, false},
      {"http://127.0.0.1:1@127.0.0.2/download", false, false},
      {"http://127.0.0.1@evil.example/", false, false},
      {"http://127.0.0.1.example.com/", false, false},
      {"http://localhost.example/", false, false},
      {"http://127.0.0.2/", false, false},
      {"http://localhost:80abc/", false, false},
      {"http://localhost\\@evil.example/", false, false},
      {"ftp://127.0.0.1/", false, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(IsThisMachineUrl(c.url), c.thisMachine) << c.url;
    EXPECT_EQ(IsDistributionUrlAllowed(c.url), c.allowed) << c.url;
  }
}

// A site on this machine may speak plain HTTP, but a redirect from it to
// another host over plain HTTP is refused before that host is asked.
TEST(DistributionSite, EveryRedirectIsHeldToTheRule) {
  LocalServer local(std::make_unique<httplib::Server>());
  LocalServer other(std::make_unique<httplib::Server>(), "127.0.0.2");
  ASSERT_GT(local.port(), 0);
  if (other.port() <= 0) GTEST_SKIP() << "127.0.0.2 cannot be bound here";
  const std::string localBase = "http://127.0.0.1:" + std::to_string(local.port());
  const std::string otherBase = "http://127.0.0.2:" + std::to_string(other.port());
  int otherAnswers = 0;
  other.server().Get("/download", [&](const httplib::Request&, httplib::Response& r) {
    ++otherAnswers;
    r.set_content("other host", "text/plain");
  });
  local.server().Get("/download", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("local page", "text/plain");
  });
  local.server().Get("/to-other", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect(otherBase + "/download");
  });
  local.server().Get("/to-local", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect("http://localhost:" + std::to_string(local.port()) + "/download");
  });
  local.server().Get("/to-userinfo", [&](const httplib::Request&, httplib::Response& r) {
    r.set_redirect("http://127.0.0.1:1@127.0.0.2:" + std::to_string(other.port()) + "/download");
  });
  HttpLimits limits;
  limits.totalTimeoutMs = 5000;
  const std::unique_ptr<HttpClient> client = MakeDistributionHttpClient(limits);

  const HttpResponse followed = client->get(localBase + "/to-local");
  EXPECT_EQ(followed.status, 200) << followed.error;
  EXPECT_EQ(followed.body, "local page");
  for (const char* path : {"/to-other", "/to-userinfo"}) {
    const HttpResponse refused = client->get(localBase + path);
    EXPECT_FALSE(refused.answered) << path;
    EXPECT_NE(refused.error.find("redirect not allowed"), std::string::npos) << path << ": " << refused.error;
  }
  const HttpResponse direct =
      client->get("http://127.0.0.1:1@127.0.0.2:" + std::to_string(other.port()) + "/download");
  EXPECT_FALSE(direct.answered);
  EXPECT_EQ(otherAnswers, 0);
  // The ordinary client is not bound by the rule.
  EXPECT_EQ(MakeCurlHttpClient(limits)->get(localBase + "/to-other").body, "other host");
  EXPECT_EQ(otherAnswers, 1);
}

}  // namespace
}  // namespace velmora::services
