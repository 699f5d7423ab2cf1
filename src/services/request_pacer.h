#pragma once
// Keeps a rate-limited service within its limit: at most `maxRequests`
// requests in any `window`. Before each request the caller waits for its
// turn; the wait is spent in short sleeps between which `keepWaiting` is
// asked, so the user's "中断" ends it at once. Requests answered from the
// history never ask for a turn, so they neither wait nor count.

#include <chrono>
#include <deque>
#include <functional>

namespace velmora::services {

class RequestPacer {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;
  using Sleep = std::function<void(std::chrono::milliseconds)>;

  /// The clock and the sleep are seams for tests (defaults: steady clock,
  /// this_thread::sleep_for).
  RequestPacer(int maxRequests, std::chrono::milliseconds window, Clock clock = {}, Sleep sleep = {});

  /// How long the next request must wait (0 when it may go now).
  std::chrono::milliseconds waitBeforeNext() const;

  /// Waits until a request may go out, asking `keepWaiting` (if any) at
  /// least every 50 ms, then counts the request as sent. false when
  /// keepWaiting said stop (nothing counted).
  bool takeTurn(const std::function<bool()>& keepWaiting = {});

 private:
  int max_;
  std::chrono::milliseconds window_;
  Clock clock_;
  Sleep sleep_;
  std::deque<std::chrono::steady_clock::time_point> sent_;
};

/// The GSI TKY2JGD service's limit: 3 requests in 10 seconds.
inline constexpr int kTky2JgdRequestsPerWindow = 3;
inline constexpr std::chrono::milliseconds kTky2JgdWindow{10000};

}  // namespace velmora::services
