/*
 * Runs an httplib server on a loopback port in a background thread and answers each service path
 * with a fixture file chosen by the request's query. Impl holds the server and its thread, and
 * under one mutex the per-path counts, last targets, failures and distribution-page data. The
 * pre-routing handler records every request and may answer it with a failure before any path
 * handler runs. The test-side setters and counters lock the same mutex, so a test may call them
 * while the server thread is answering. The destructor sets `stopping`, which cuts short a Timeout
 * stall, then stops the server and joins its thread.
 */
#include "support/service_double.h"

#include <httplib.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace velmora::testsupport {
namespace {

// The recorded point, also as a command sends it after reading the cell
// (fifteen significant digits: 35.381212668332).
bool IsMukaihara(const std::string& lat) { return lat.rfind("35.3812126683", 0) == 0; }

}  // namespace

namespace {

// Reads the file again on every request, so a fixture edited between two requests is served in its
// edited form.
std::string ReadFixture(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream buffer;
  buffer << in.rdbuf();
  return buffer.str();
}

/// A port on 127.0.0.1 that had a listener a moment ago and has none now.
int ClosedPort() {
  // Binding to port 0 makes the kernel choose a free port, and getsockname reads that port back.
  // Once the socket is closed nothing listens there, so connections to it are expected to be
  // refused.
  const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = 0;
  ::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  const int port = ntohs(address.sin_port);
  ::close(fd);
  return port;
}

}  // namespace

struct ServiceDouble::Impl {
  std::filesystem::path fixtures;
  httplib::Server server;
  std::thread thread;
  int port = 0;
  // The server thread reads this flag inside the Timeout loop while the destructor sets it from
  // the test thread, which is why it is atomic.
  std::atomic<bool> stopping{false};

  // Mutable so that the const counters can lock it too.
  mutable std::mutex mutex;
  std::map<std::string, int> counts;
  std::map<std::string, std::string> lastTargets;
  // Keyed by the exact request path, with no query, just like `counts`.
  std::map<std::string, Failure> pathFailures;
  Failure allFailure = Failure::None;
  std::string archiveName;
  std::string archiveBytes;
  std::string publishedVersion;
  std::string publishedDigest;

  std::string fixture(const char* name) const { return ReadFixture(fixtures / name); }

  // A per-path entry wins only when it is not None. For example, after failAll(Http500) and
  // failPath("/x", None), requests to "/x" still get Http500.
  Failure failureFor(const std::string& path) {
    std::lock_guard lock(mutex);
    if (auto it = pathFailures.find(path); it != pathFailures.end() && it->second != Failure::None)
      return it->second;
    return allFailure;
  }

  // Both maps are keyed by path; the target keeps the query, so lastTarget shows the query exactly
  // as the client sent it.
  void record(const httplib::Request& request) {
    std::lock_guard lock(mutex);
    ++counts[request.path];
    lastTargets[request.path] = request.target;
  }
};

ServiceDouble::ServiceDouble(std::filesystem::path fixturesFolder) : impl_(std::make_unique<Impl>()) {
  impl_->fixtures = std::move(fixturesFolder);
  Impl& d = *impl_;
  httplib::Server& s = d.server;

  // Every request is counted and may be made to fail before it is answered.
  s.set_pre_routing_handler([this, &d](const httplib::Request& request, httplib::Response& response) {
    d.record(request);
    switch (d.failureFor(request.path)) {
      case Failure::None:
        return httplib::Server::HandlerResponse::Unhandled;
      case Failure::Http500:
        response.status = 500;
        response.set_content("<html><title>500 Internal Server Error</title></html>", "text/html");
        return httplib::Server::HandlerResponse::Handled;
      case Failure::Timeout: {
        // The stall is read from stallMs_ (10000 ms unless setStall changed it) on each request.
        // Sleeping in 10 ms slices lets the destructor end the wait early.
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(stallMs_.load());
        while (!d.stopping && std::chrono::steady_clock::now() < until)
          std::this_thread::sleep_for(std::chrono::milliseconds(10));
        response.set_content("late", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
      }
      case Failure::Garbage: {
        std::string bytes;
        // The same 512 computed bytes on every request; they are not read from a fixture.
        for (int i = 0; i < 512; ++i) bytes += static_cast<char>((i * 151 + 7) % 256);
        response.set_content(bytes, "application/octet-stream");
        return httplib::Server::HandlerResponse::Handled;
      }
    }
    // Only a value outside the enum reaches this line, and such a request goes on to the path
    // handlers.
    return httplib::Server::HandlerResponse::Unhandled;
  });

  // Builds a handler that serves one fixture with a fixed status. The handler captures the file
  // and type pointers, so they must outlive the server; string literals do.
  const auto answer = [&d](const char* file, const char* type, int status = 200) {
    return [&d, file, type, status](const httplib::Request&, httplib::Response& response) {
      response.status = status;
      response.set_content(d.fixture(file), type);
    };
  };
  const char* json = "application/json; charset=utf-8";
  const char* xml = "application/xml; charset=utf-8";

  s.Get("/reverse-geocoder/LonLatToAddress", [&d, json](const httplib::Request& q, httplib::Response& r) {
    const std::string lat = q.get_param_value("lat");
    // The first two points match exactly and the third by prefix. Any other lat, including a
    // missing one (an empty string), gets the sea answer.
    const char* file = lat == "35.681382"      ? "gsi_revgeo_marunouchi.json"
                       : lat == "41.797539945" ? "gsi_revgeo_goryokaku.json"
                       : IsMukaihara(lat)      ? "gsi_revgeo_mukaihara.json"
                                               : "gsi_revgeo_sea.json";
    r.set_content(d.fixture(file), json);
  });
  s.Get("/general/dem/scripts/getelevation.php", [&d](const httplib::Request& q, httplib::Response& r) {
    const bool known = IsMukaihara(q.get_param_value("lat"));
    // The elevation answers are served as text/html even though the fixtures hold JSON.
    r.set_content(d.fixture(known ? "gsi_elevation_escaped.json" : "gsi_elevation_nodata.json"), "text/html");
  });
  s.Get("/geoapi/V1/reverseGeoCoder", answer("yahoo_revgeo_meguro.xml", xml));
  s.Get("/geocode/V1/geoCoder", [&d, xml](const httplib::Request& q, httplib::Response& r) {
    const bool known = q.get_param_value("query") == "東京都";
    r.set_content(d.fixture(known ? "yahoo_geocoder_setagaya.xml" : "yahoo_geocoder_zero.xml"), xml);
  });
  s.Get("/alt/V1/getAltitude", answer("yahoo_altitude.xml", xml));
  s.Get("/datum/V1/datumConvert", [&d, xml](const httplib::Request& q, httplib::Response& r) {
    // Any "abc" anywhere in the coordinates selects the error fixture, but the status stays 200.
    const bool bad = q.get_param_value("coordinates").find("abc") != std::string::npos;
    r.set_content(d.fixture(bad ? "yahoo_error_400.xml" : "yahoo_datum_wgs.xml"), xml);
  });
  s.Get("/dist/V1/distance", [&d, xml](const httplib::Request& q, httplib::Response& r) {
    const bool bad = q.get_param_value("coordinates").find("abc") != std::string::npos;
    r.set_content(d.fixture(bad ? "yahoo_error_400.xml" : "yahoo_distance.xml"), xml);
  });
  s.Get("/sokuchi/surveycalc/tky2jgd/tky2jgd.pl", [&d, xml](const httplib::Request& q, httplib::Response& r) {
    const bool bad = q.get_param_value("latitude") == "abc";
    r.set_content(d.fixture(bad ? "gsi_tky2jgd_error.xml" : "gsi_tky2jgd_wtoj.xml"), xml);
  });
  s.Get("/cgi-bin/simple_geocode.cgi", [&d, xml](const httplib::Request& q, httplib::Response& r) {
    const std::string addr = q.get_param_value("addr");
    if (addr == "柏市柏の葉５－１－５") {
      r.set_content(d.fixture("csis_geocode_kashiwa.xml"), xml);
    } else if (addr == "大手町") {
      r.set_content(d.fixture("csis_geocode_otemachi.xml"), xml);
    } else {
      // Any other address, including an empty one, gets a real HTTP 500 status with the HTML error
      // page.
      r.status = 500;
      r.set_content(d.fixture("csis_error_500.html"), "text/html");
    }
  });
  s.Get(R"(/mapcode/codes/(.*))", [&d, json](const httplib::Request& q, httplib::Response& r) {
    // matches[1] is everything after "/codes/". The two cases below compare its start, so
    // "50.141706,6.1" selects lux.
    const std::string where = q.matches[1];
    if (where.rfind("50.141706", 0) == 0) {
      r.set_content(d.fixture("mapcode_codes_lux.json"), json);
    } else if (where.rfind("91", 0) == 0) {
      r.status = 400;
      r.set_content(d.fixture("mapcode_codes_error_400.json"), json);
    } else {
      r.set_content(d.fixture("mapcode_codes_nld_territories.json"), json);
    }
  });
  s.Get(R"(/mapcode/coords/(.*))", [&d, json](const httplib::Request& q, httplib::Response& r) {
    const std::string code = q.matches[1];
    // The code is compared whole; any other code, including an empty one, gets 404.
    if (code == "VJ0L6.9PNQ") {
      r.set_content(d.fixture("mapcode_coords_lux.json"), json);
    } else if (code == "NOT_A_MAPCODE") {
      r.status = 400;
      r.set_content(d.fixture("mapcode_coords_error_400.json"), json);
    } else {
      r.status = 404;
      r.set_content(d.fixture("mapcode_coords_error_404.json"), json);
    }
  });
  s.Get("/js/muni.js", answer("gsi_muni.js", "application/javascript"));
  s.Get("/", [](const httplib::Request&, httplib::Response& r) {
    r.set_content("<html>probe</html>", "text/html");
  });

  // Distribution pages of the first-run repair.
  s.Get("/download", [&d](const httplib::Request&, httplib::Response& r) {
    // Locked because setPublishedVersion runs on the test thread.
    std::lock_guard lock(d.mutex);
    // The version heading is left out entirely until a non-empty version is set.
    const std::string version = d.publishedVersion.empty() ? ""
                                                           : "<h1>Velmora<span class=\"version\">" +
                                                                 d.publishedVersion + "</span></h1>";
    r.set_content(
        "<html><body>" + version + "<a href=\"/download/file/velmora-latest\">Velmora</a></body></html>",
        "text/html");
  });
  s.Get("/download/file/velmora-latest", [this, &d](const httplib::Request&, httplib::Response& r) {
    std::lock_guard lock(d.mutex);
    // The link is built from baseUrl, so it points back to this server. With no archive set it
    // ends in "/files/", which the handler below answers with 404.
    const std::string digest = d.publishedDigest.empty() ? "" : "<p>SHA-256: " + d.publishedDigest + "</p>";
    r.set_content("<html><body><a href=\"" + baseUrl() + "/files/" + d.archiveName + "\"><img></a>" + digest +
                      "</body></html>",
                  "text/html");
  });
  s.Get(R"(/files/(.*))", [&d](const httplib::Request& q, httplib::Response& r) {
    std::lock_guard lock(d.mutex);
    // An empty archive name always gives 404, even for a request to "/files/".
    if (q.matches[1] != d.archiveName || d.archiveName.empty()) {
      r.status = 404;
      return;
    }
    r.set_content(d.archiveBytes, "application/zip");
  });

  // Binding before listening gives the port right away, so baseUrl works as soon as the
  // constructor returns.
  d.port = s.bind_to_any_port("127.0.0.1");
  // The constructor waits until the server is running, so the first request a test sends is not
  // refused.
  d.thread = std::thread([&s] { s.listen_after_bind(); });
  while (!s.is_running()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

ServiceDouble::~ServiceDouble() {
  impl_->stopping = true;
  impl_->server.stop();
  if (impl_->thread.joinable()) impl_->thread.join();
}

std::string ServiceDouble::baseUrl() const { return "http://127.0.0.1:" + std::to_string(impl_->port); }

// Every service host shares one base URL; the probe adds "/" so that it reaches the root handler.
services::ServiceHosts ServiceDouble::hosts() const {
  const std::string base = baseUrl();
  services::ServiceHosts h;
  h.yahooMapApi = h.gsiReverseGeocoder = h.gsiElevation = h.gsiSurveyCalc = h.gsiWebMap = h.csisGeocoder =
      h.mapcodeRest = h.distributionSite = h.distributionFileServer = base;
  h.reachabilityProbe = base + "/";
  return h;
}

// Static, because it needs no running server: only a port found closed a moment ago.
services::ServiceHosts ServiceDouble::RefusingHosts() {
  const std::string base = "http://127.0.0.1:" + std::to_string(ClosedPort());
  services::ServiceHosts h;
  h.yahooMapApi = h.gsiReverseGeocoder = h.gsiElevation = h.gsiSurveyCalc = h.gsiWebMap = h.csisGeocoder =
      h.mapcodeRest = h.distributionSite = h.distributionFileServer = base;
  h.reachabilityProbe = base + "/";
  return h;
}

// Clearing the per-path entries means failAll overrides every earlier failPath call.
void ServiceDouble::failAll(Failure failure) {
  std::lock_guard lock(impl_->mutex);
  impl_->allFailure = failure;
  impl_->pathFailures.clear();
}

// Setting None here does not undo an earlier failAll on this path; see failureFor.
void ServiceDouble::failPath(const std::string& path, Failure failure) {
  std::lock_guard lock(impl_->mutex);
  impl_->pathFailures[path] = failure;
}

int ServiceDouble::requestCount(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->counts.find(path);
  return it == impl_->counts.end() ? 0 : it->second;
}

// Sums the counts over all paths, failed requests included.
int ServiceDouble::totalRequests() const {
  std::lock_guard lock(impl_->mutex);
  int total = 0;
  for (const auto& [path, count] : impl_->counts) total += count;
  return total;
}

// Returns an empty string for a path that has had no requests.
std::string ServiceDouble::lastTarget(const std::string& path) const {
  std::lock_guard lock(impl_->mutex);
  const auto it = impl_->lastTargets.find(path);
  return it == impl_->lastTargets.end() ? std::string() : it->second;
}

// The archive is served at /files/<archiveName>, and the file page links to it.
void ServiceDouble::setDistribution(const std::string& archiveName, std::string archiveBytes) {
  std::lock_guard lock(impl_->mutex);
  impl_->archiveName = archiveName;
  impl_->archiveBytes = std::move(archiveBytes);
}

void ServiceDouble::setPublishedVersion(const std::string& version) {
  std::lock_guard lock(impl_->mutex);
  impl_->publishedVersion = version;
}

void ServiceDouble::setPublishedDigest(const std::string& digest) {
  std::lock_guard lock(impl_->mutex);
  impl_->publishedDigest = digest;
}

}  // namespace velmora::testsupport
