/*
 * Runs the version check on a QThread made from a lambda that holds its own shared_ptr to State,
 * so the worker and the owner share the request, the result and the cancel flag. The worker fixes
 * its deadline when it starts, wraps both HTTP clients in guards that poll the flag and the
 * deadline, and fills State::result, which the owner reads once finished is relayed.
 */
#include "app/background_version_check.h"

#include <QThread>
#include <algorithm>

#include "services/distribution_site.h"
#include "services/http_client.h"

namespace velmora::app {

BackgroundVersionCheck::BackgroundVersionCheck(Request request, QObject* parent)
    : QObject(parent), state_(std::make_shared<State>()) {
  state_->request = std::move(request);
}

BackgroundVersionCheck::~BackgroundVersionCheck() {
  // A check that was never started has no thread to stop; otherwise the flag is set first so the
  // guarded requests end, and only then is the thread waited for and deleted.
  if (thread_ == nullptr) return;
  cancel();
  thread_->wait();
  delete thread_;
}

void BackgroundVersionCheck::start() {
  if (thread_ != nullptr) return;
  std::shared_ptr<State> state = state_;
  thread_ = QThread::create([state] { Work(*state); });
  connect(thread_, &QThread::finished, this, &BackgroundVersionCheck::finished);
  thread_->start();
}

void BackgroundVersionCheck::cancel() { state_->cancelled = true; }

void BackgroundVersionCheck::Work(State& state) {
  const Request& request = state.request;
  Result& result = state.result;
  using Clock = std::chrono::steady_clock;
  const Clock::time_point deadline = Clock::now() + request.timeLimit;
  // The guard below keeps the time limit; the client's own limits lie just
  // beyond it, so that an ended check is known as timed out.
  const long beyondLimitMs = static_cast<long>(request.timeLimit.count()) + 1000;
  services::HttpLimits limits;
  // Example: a 10 000 ms limit caps both client timeouts at 11 000 ms, while smaller client
  // defaults stay as they are.
  limits.connectTimeoutMs = std::min(limits.connectTimeoutMs, beyondLimitMs);
  limits.totalTimeoutMs = std::min(limits.totalTimeoutMs, beyondLimitMs);
  const auto keepGoing = [&state, deadline] { return !state.cancelled.load() && Clock::now() < deadline; };
  // The distribution site under its URL rule; the reachability probe (a
  // public site) through a plain client.
  const std::unique_ptr<services::HttpClient> site = services::MakeDistributionHttpClient(limits);
  const std::unique_ptr<services::HttpClient> plain = services::MakeCurlHttpClient(limits);
  services::GuardedHttpClient http(*site, keepGoing);
  services::GuardedHttpClient probe(*plain, keepGoing);
  try {
    result.check = update::CheckPublishedVersion(http, request.hosts, request.runningVersion,
                                                 request.requireHttps, &probe);
    if (request.findArchive && result.check.checked())
      result.archive =
          update::FindPublishedArchive(http, request.hosts, result.check.downloadPage, request.requireHttps);
  } catch (const std::exception& e) {
    result.check.outcome = update::VersionCheck::Outcome::NoPage;
    result.check.problem = e.what();
  }
  result.cancelled = state.cancelled.load();
  // Counts as timed out only when the check was not cancelled, did not succeed and the deadline
  // has passed; a failure before the deadline is neither.
  result.timedOut = !result.cancelled && !result.check.checked() && Clock::now() >= deadline;
}

}  // namespace velmora::app
