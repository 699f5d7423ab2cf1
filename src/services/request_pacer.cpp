/*
 * Enforces a sliding-window limit by keeping the send times of the last max_ requests.
 * waitBeforeNext derives the wait from the oldest of them. takeTurn sleeps in slices of at most 50
 * ms, asking the caller between slices, and records a send only once the turn is granted.
 */
#include "services/request_pacer.h"

#include <algorithm>
#include <thread>

namespace velmora::services {
namespace {
constexpr std::chrono::milliseconds kAskInterval{50};
}

// A limit of 0 or less is raised to 1.
RequestPacer::RequestPacer(int maxRequests, std::chrono::milliseconds window, Clock clock, Sleep sleep)
    : max_(std::max(1, maxRequests)), window_(window), clock_(std::move(clock)), sleep_(std::move(sleep)) {
  if (!clock_) clock_ = [] { return std::chrono::steady_clock::now(); };
  if (!sleep_) sleep_ = [](std::chrono::milliseconds d) { std::this_thread::sleep_for(d); };
}

std::chrono::milliseconds RequestPacer::waitBeforeNext() const {
  if (static_cast<int>(sent_.size()) < max_) return std::chrono::milliseconds(0);
  // The oldest of the last max_ requests must leave the window first.
  const auto free = sent_[sent_.size() - static_cast<std::size_t>(max_)] + window_;
  const auto now = clock_();
  if (free <= now) return std::chrono::milliseconds(0);
  return std::chrono::ceil<std::chrono::milliseconds>(free - now);
}

bool RequestPacer::takeTurn(const std::function<bool()>& keepWaiting) {
  for (auto wait = waitBeforeNext(); wait.count() > 0; wait = waitBeforeNext()) {
    if (keepWaiting && !keepWaiting()) return false;
    sleep_(std::min(wait, kAskInterval));
  }
  // Asked once more even without any wait, so a stop still counts nothing.
  if (keepWaiting && !keepWaiting()) return false;
  sent_.push_back(clock_());
  while (static_cast<int>(sent_.size()) > max_) sent_.pop_front();
  return true;
}

}  // namespace velmora::services
