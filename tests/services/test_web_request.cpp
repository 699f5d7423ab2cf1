/*
 * Checks the HTTP layer against a local service double: fetching answer text through a temporary
 * file, telling failure kinds apart, size limits, downloads to a file, reachability probes, and a
 * guard that cancels requests. Before each test the WebRequestTest fixture makes a new
 * ServiceDouble that serves the fixture files, plus a curl client with a 2 s connect limit and a 3
 * s total limit. Within a test, failAll, failPath and setStall change the double's behaviour and
 * the change holds for every later call in that test. tempFiles counts what is left in the user
 * folder's Temp directory, which lets tests check that FetchAnswerText removes its temporary file.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "services/service_urls.h"
#include "services/web_request.h"
#include "support/program_folder_fixture.h"
#include "support/service_double.h"
#include "support/service_fixtures.h"

namespace velmora::services {
namespace {

using testsupport::Failure;
using testsupport::ServiceDouble;

class WebRequestTest : public testsupport::ProgramFolderTest {
 protected:
  void SetUp() override {
    ProgramFolderTest::SetUp();
    // SetUp makes a new double for each test, so failure or stall settings made in one test are
    // not there in the next.
    double_ = std::make_unique<ServiceDouble>(testsupport::FixturesFolder());
    HttpLimits limits;
    limits.connectTimeoutMs = 2000;
    limits.totalTimeoutMs = 3000;  // room for a loaded machine; the double stalls far longer
    // This client lives for the whole test; tests that need other limits build their own clients
    // next to it.
    http_ = MakeCurlHttpClient(limits);
  }
  // Returns 0 when the Temp folder was never created, since iterating a missing directory throws;
  // otherwise it counts every entry, files and folders alike.
  std::size_t tempFiles(const Folders& f) {
    const auto temp = f.userFolder() / "Temp";
    if (!std::filesystem::exists(temp)) return 0;
    return static_cast<std::size_t>(std::distance(std::filesystem::directory_iterator(temp), {}));
  }

  std::unique_ptr<ServiceDouble> double_;
  std::unique_ptr<HttpClient> http_;
};

TEST_F(WebRequestTest, AnswersAreReadAsCrLfTextAndTheTemporaryFileIsGone) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  const std::string url = GsiReverseGeocodeUrl(double_->hosts(), "35.681382", "139.766084");
  const AnswerText answer = FetchAnswerText(*http_, f, url);
  ASSERT_EQ(answer.outcome, FetchOutcome::Answered) << answer.error;
  // The expected text is the fixture followed by one CR LF, so the reader ends the text it returns
  // with CR LF rather than passing the body through byte for byte.
  EXPECT_EQ(answer.text, testsupport::Fixture("gsi_revgeo_marunouchi.json") + "\r\n");
  // Exactly one request reaches the path, so the fetch neither retries nor sends an earlier probe
  // to that path.
  EXPECT_EQ(double_->requestCount("/reverse-geocoder/LonLatToAddress"), 1);
  // The temporary file the answer passed through is gone once the text has been read.
  EXPECT_EQ(tempFiles(f), 0u);
}

TEST_F(WebRequestTest, FailuresAreToldApart) {
  const Folders f = folders();
  const std::string url = GsiElevationUrl(double_->hosts(), "35.1", "139.1");
  struct Case {
    const char* name;
    Failure failure;
    FetchOutcome outcome;
    TransportFailure transport;
  };
  // A garbage body still counts as Answered, because this layer does not judge content; HTTP 500
  // is an HttpError with no transport failure, and only the stall becomes NoAnswer with TimedOut.
  const Case cases[] = {
      {"HTTP 500", Failure::Http500, FetchOutcome::HttpError, TransportFailure::None},
      {"timeout", Failure::Timeout, FetchOutcome::NoAnswer, TransportFailure::TimedOut},
      {"garbage body", Failure::Garbage, FetchOutcome::Answered, TransportFailure::None},
  };
  // A client that gives up soon: the double stalls far longer than this, and
  // the suite does not wait seconds for it.
  HttpLimits shortLimits;
  shortLimits.connectTimeoutMs = 2000;
  shortLimits.totalTimeoutMs = 300;
  const std::unique_ptr<HttpClient> impatient = MakeCurlHttpClient(shortLimits);
  for (const Case& c : cases) {
    double_->failAll(c.failure);
    // Only the timeout case uses the 300 ms client; with the 3 s client the loop would wait out
    // the full total limit.
    const AnswerText answer = FetchAnswerText(c.failure == Failure::Timeout ? *impatient : *http_, f, url);
    EXPECT_EQ(answer.outcome, c.outcome) << c.name;
    EXPECT_EQ(answer.failure, c.transport) << c.name;
    // The temporary file is removed on every outcome, not only on success.
    EXPECT_EQ(tempFiles(f), 0u) << c.name;
  }
  // Resets the double so that the TLS check below, which also reaches it, gets a normal plain-HTTP
  // server.
  double_->failAll(Failure::None);
  const AnswerText refused =
      FetchAnswerText(*http_, f, GsiElevationUrl(ServiceDouble::RefusingHosts(), "1", "2"));
  EXPECT_EQ(refused.outcome, FetchOutcome::NoAnswer);
  EXPECT_EQ(refused.failure, TransportFailure::Refused);
  // A secure request to a server that speaks plain HTTP: the handshake fails.
  ASSERT_EQ(url.rfind("http://", 0), 0u);
  const AnswerText insecure = FetchAnswerText(*http_, f, "https://" + url.substr(7));
  EXPECT_EQ(insecure.outcome, FetchOutcome::NoAnswer);
  EXPECT_EQ(insecure.failure, TransportFailure::Tls) << insecure.error;
  // A file URL gives NoAnswer; only the outcome is checked here, not the failure kind.
  const AnswerText otherScheme = FetchAnswerText(*http_, f, "file:///etc/passwd");
  EXPECT_EQ(otherScheme.outcome, FetchOutcome::NoAnswer);
}

// The name-resolution kind cannot be shown without a resolver; the codes
// libcurl gives for it and for the others are classified here.
TEST(TransportFailureKinds, CurlCodesAreClassified) {
  const struct {
    int code;
    TransportFailure kind;
  } cases[] = {
      {0, TransportFailure::None},
      {6, TransportFailure::NameNotResolved},  // CURLE_COULDNT_RESOLVE_HOST
      {5, TransportFailure::NameNotResolved},  // ..._RESOLVE_PROXY
      {7, TransportFailure::Refused},          // CURLE_COULDNT_CONNECT
      {28, TransportFailure::TimedOut},        // CURLE_OPERATION_TIMEDOUT
      {35, TransportFailure::Tls},             // CURLE_SSL_CONNECT_ERROR
      {60, TransportFailure::Tls},             // CURLE_PEER_FAILED_VERIFICATION
      {56, TransportFailure::Other},           // CURLE_RECV_ERROR
  };
  // Streaming the code into the message names the failing number when a case does not match.
  for (const auto& c : cases) EXPECT_EQ(TransportFailureOfCurlCode(c.code), c.kind) << c.code;
}

TEST_F(WebRequestTest, OversizedAnswersAreRefused) {
  VELMORA_REQUIRE_FIXTURES();
  HttpLimits tiny;
  tiny.maxBodyBytes = 1000;  // the municipality list is about 110 kB
  auto small = MakeCurlHttpClient(tiny);
  const AnswerText answer = FetchAnswerText(*small, folders(), GsiMuniListUrl(double_->hosts()));
  // The body larger than maxBodyBytes gives NoAnswer rather than an Answered outcome with the text
  // cut at the limit.
  EXPECT_EQ(answer.outcome, FetchOutcome::NoAnswer);
}

TEST_F(WebRequestTest, APlantedLinkAtTheTemporaryNameIsNotFollowed) {
  VELMORA_REQUIRE_FIXTURES();
  const Folders f = folders();
  const auto victim = folder_ / "victim.txt";
  std::ofstream(victim) << "keep me";
  // tempResponseFile(1234) gives the path the fetch would use for that number; the lambda passed
  // later makes the fetch use exactly this path.
  const auto planted = f.tempResponseFile(1234);
  // The symbolic link sits at the temporary name and points at the file that must survive.
  std::filesystem::create_symlink(victim, planted);
  const AnswerText answer =
      FetchAnswerText(*http_, f, GsiMuniListUrl(double_->hosts()), [&] { return planted; });
  EXPECT_NE(answer.outcome, FetchOutcome::Answered);  // refused rather than writing through the link
  std::ifstream in(victim);
  std::string content;
  std::getline(in, content);
  // The file behind the link still holds its old text, so nothing was written through the link.
  EXPECT_EQ(content, "keep me");
  // With a free name next to it, the answer is read as usual.
  int calls = 0;
  // The name source returns the linked path on its first call and a free name after that, so the
  // fetch asks for another name when the first is taken.
  const AnswerText next = FetchAnswerText(*http_, f, GsiMuniListUrl(double_->hosts()),
                                          [&] { return calls++ == 0 ? planted : f.tempResponseFile(4321); });
  EXPECT_EQ(next.outcome, FetchOutcome::Answered);
  // The second temporary file is removed after reading, like the one in the first test.
  EXPECT_FALSE(std::filesystem::exists(f.tempResponseFile(4321)));
}

TEST_F(WebRequestTest, DownloadToFileAndReachability) {
  VELMORA_REQUIRE_FIXTURES();
  const ServiceHosts hosts = double_->hosts();
  const auto target = folder_ / "deep" / "folder" / "muni.js";
  // The target's missing parent folders "deep" and "folder" are created by the download.
  EXPECT_TRUE(DownloadToFile(*http_, GsiMuniListUrl(hosts), target));
  // The size equals the fixture's, so DownloadToFile writes the body as it came, without the CR LF
  // that FetchAnswerText adds.
  EXPECT_EQ(std::filesystem::file_size(target), testsupport::Fixture("gsi_muni.js").size());
  // failPath makes only this path fail; the double's other paths keep answering.
  double_->failPath("/js/muni.js", Failure::Http500);
  EXPECT_FALSE(DownloadToFile(*http_, GsiMuniListUrl(hosts), folder_ / "x.js"));
  // A failed download leaves no file at the target.
  EXPECT_FALSE(std::filesystem::exists(folder_ / "x.js"));
  EXPECT_FALSE(DownloadToFile(*http_, GsiMuniListUrl(ServiceDouble::RefusingHosts()), folder_ / "y.js"));

  EXPECT_TRUE(IsInternetReachable(*http_, hosts.reachabilityProbe));
  EXPECT_FALSE(IsInternetReachable(*http_, ServiceDouble::RefusingHosts().reachabilityProbe));
  double_->failAll(Failure::Http500);
  // The server answers, but with status 500, and that counts as not reachable.
  EXPECT_FALSE(IsInternetReachable(*http_, hosts.reachabilityProbe));
}

TEST_F(WebRequestTest, ADownloadThroughALinkKeepsTheLinkAndReplacesItsTarget) {
  VELMORA_REQUIRE_FIXTURES();
  const ServiceHosts hosts = double_->hosts();
  std::filesystem::create_directories(folder_ / "real");
  std::ofstream(folder_ / "real" / "muni.js") << "old";
  // The link's target is relative, so it resolves against the link's own folder to real/muni.js.
  std::filesystem::create_symlink("real/muni.js", folder_ / "muni.js");
  ASSERT_TRUE(DownloadToFile(*http_, GsiMuniListUrl(hosts), folder_ / "muni.js"));
  // The path is still a link after the download, so the new content went to the file it points at
  // instead of replacing the link.
  EXPECT_TRUE(std::filesystem::is_symlink(folder_ / "muni.js"));
  EXPECT_EQ(std::filesystem::file_size(folder_ / "real" / "muni.js"),
            testsupport::Fixture("gsi_muni.js").size());
  // A failed download leaves the old file whole and no temporary file beside it.
  double_->failPath("/js/muni.js", Failure::Http500);
  EXPECT_FALSE(DownloadToFile(*http_, GsiMuniListUrl(hosts), folder_ / "muni.js"));
  EXPECT_EQ(std::filesystem::file_size(folder_ / "real" / "muni.js"),
            testsupport::Fixture("gsi_muni.js").size());
  // Only the old target remains in its folder, so the failed download left no temporary file
  // beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder_ / "real"),
                          std::filesystem::directory_iterator()),
            1);
}

TEST_F(WebRequestTest, AGuardLeavesGetAndHeadOfAStalledServerAtOnce) {
  // With every request failing by timeout, the double holds each request for 8 s before answering.
  double_->setStall(std::chrono::milliseconds(8000));
  double_->failAll(Failure::Timeout);
  const ServiceHosts hosts = double_->hosts();
  const struct {
    const char* name;
    bool head;
  } cases[] = {{"GET", false}, {"HEAD", true}};
  for (const auto& c : cases) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    // The guard says yes until 300 ms after the start and no from then on.
    const Clock::time_point giveUp = start + std::chrono::milliseconds(300);
    // GuardedHttpClient wraps the fixture's client and checks the predicate while a request is in
    // progress.
    GuardedHttpClient guarded(*http_, [giveUp] { return Clock::now() < giveUp; });
    const HttpResponse response =
        c.head ? guarded.head(hosts.reachabilityProbe) : guarded.get(hosts.distributionSite + "/download");
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
    // The request ends as cancelled rather than answered, even though the client's own 3 s limit
    // has not run out.
    EXPECT_TRUE(response.cancelled) << c.name;
    EXPECT_FALSE(response.answered) << c.name;
    // Well before the client's own limit (3 s) and the server's answer (8 s).
    EXPECT_LT(waited.count(), 1500) << c.name;
    // A guard that has already said no sends nothing.
    GuardedHttpClient closed(*http_, [] { return false; });
    // The closed guard gives a cancelled response without waiting on the stalled double.
    EXPECT_TRUE(
        (c.head ? closed.head(hosts.reachabilityProbe) : closed.get(hosts.distributionSite)).cancelled)
        << c.name;
  }
  // The request's own KeepWaiting still counts beside the guard.
  double_->failAll(Failure::None);
  // A guard that always says yes lets requests through unchanged, as the ok HEAD shows.
  GuardedHttpClient open(*http_, [] { return true; });
  EXPECT_TRUE(open.head(hosts.reachabilityProbe).ok());
  // The per-call KeepWaiting predicate that returns false cancels the GET even though the guard is
  // open.
  EXPECT_TRUE(open.get(hosts.reachabilityProbe, [] { return false; }).cancelled);
}

}  // namespace
}  // namespace velmora::services
