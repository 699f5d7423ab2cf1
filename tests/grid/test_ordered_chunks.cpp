#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <future>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>

#include "grid/ordered_chunks.h"

namespace velmora::grid {
namespace {

// A broken slot rule deadlocks the makers and the caller: the watchdog ends
// the test program then, rather than the suite's limit minutes later.
constexpr std::chrono::seconds kWatchdog{10};

class Watchdog {
 public:
  Watchdog() {
    thread_ = std::thread([done = done_.get_future()] {
      if (done.wait_for(kWatchdog) == std::future_status::ready) return;
      std::fprintf(stderr, "MakeChunksInOrder did not end within %lld s: it hangs\n",
                   static_cast<long long>(kWatchdog.count()));
      std::abort();
    });
  }
  ~Watchdog() {
    done_.set_value();
    thread_.join();
  }
  Watchdog(const Watchdog&) = delete;
  Watchdog& operator=(const Watchdog&) = delete;

 private:
  std::promise<void> done_;
  std::thread thread_;
};

// MakeChunksInOrder under the watchdog.
bool MakeWatched(std::size_t count, unsigned makers, std::size_t window,
                 const std::function<void(std::size_t, std::string&)>& make,
                 const std::function<bool(std::string_view)>& handOn) {
  Watchdog watchdog;
  return MakeChunksInOrder(count, makers, window, make, handOn);
}

// Chunks come out in order whatever order the makers finish them in, for
// any number of makers and any window, and no more than `window` are ever
// made ahead of the one handed on.
TEST(MakeChunksInOrder, HandsEveryChunkOnInOrder) {
  struct Case {
    std::size_t count;
    unsigned makers;
    std::size_t window;
  } cases[] = {{0, 2, 3}, {1, 2, 3}, {2, 1, 1}, {57, 2, 3}, {57, 4, 2}, {200, 3, 8}, {30, 5, 1}};
  for (const Case& c : cases) {
    std::atomic<std::size_t> handedOn{0};
    std::atomic<bool> tooFarAhead{false};
    std::string all;
    const bool whole = MakeWatched(
        c.count, c.makers, c.window,
        [&](std::size_t i, std::string& out) {
          if (i >= handedOn.load() + c.window) tooFarAhead = true;
          // Uneven work, so that later chunks are often done first.
          std::this_thread::sleep_for(std::chrono::microseconds((i * 7919) % 13 * 40));
          out += "chunk " + std::to_string(i) + ";";
        },
        [&](std::string_view text) {
          all.append(text);
          ++handedOn;
          return true;
        });
    std::string expected;
    for (std::size_t i = 0; i < c.count; ++i) expected += "chunk " + std::to_string(i) + ";";
    EXPECT_TRUE(whole) << c.count << " chunks";
    EXPECT_EQ(all, expected) << c.count << " chunks, " << c.makers << " makers, window " << c.window;
    EXPECT_FALSE(tooFarAhead) << c.count << " chunks";
  }
}

// A destination that refuses a chunk stops the rest; a maker that throws
// stops everything and the exception reaches the caller.
TEST(MakeChunksInOrder, StopsAtARefusedChunkOrAFailedMaker) {
  std::string all;
  std::atomic<std::size_t> made{0};
  const bool whole = MakeWatched(
      1000, 2, 3,
      [&](std::size_t i, std::string& out) {
        ++made;
        out = std::to_string(i) + ",";
      },
      [&](std::string_view text) {
        all.append(text);
        return all.size() < 6;  // "0,1,2," fills it
      });
  EXPECT_FALSE(whole);
  EXPECT_EQ(all, "0,1,2,");
  EXPECT_LE(made.load(), 3u + 3u) << "made far beyond the refused chunk";

  all.clear();
  EXPECT_THROW(MakeWatched(
                   1000, 2, 3,
                   [&](std::size_t i, std::string& out) {
                     if (i == 40) throw std::runtime_error("out of memory");
                     out = "x";
                   },
                   [&](std::string_view text) {
                     all.append(text);
                     return true;
                   }),
               std::runtime_error);
  EXPECT_LE(all.size(), 40u) << "a chunk after the failed one was handed on";
}

}  // namespace
}  // namespace velmora::grid
