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
      std::fprintf(stderr, "the pieces were not all handed on within %lld s: it hangs\n",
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

// MakePiecesAhead under the watchdog.
void MakePiecesWatched(std::size_t ahead, const std::function<void(const PutPiece&)>& make,
                       const std::function<void(std::string_view)>& handOn) {
  Watchdog watchdog;
  MakePiecesAhead(ahead, make, handOn);
}

// Pieces made one after another reach the caller whole and in order, with
// never more than `ahead` made and not yet handed on; the room of handed-on
// pieces comes back to the maker.
TEST(MakePiecesAhead, HandsEveryPieceOnInOrder) {
  for (const std::size_t ahead : {std::size_t{1}, std::size_t{2}, std::size_t{4}}) {
    for (const int count : {0, 1, 3, 300}) {
      std::atomic<int> put{0};
      std::atomic<int> handedOn{0};
      std::atomic<bool> tooFarAhead{false};
      bool roomReused = false;
      std::string all;
      MakePiecesWatched(
          ahead,
          [&](const PutPiece& putPiece) {
            std::string piece;
            for (int i = 0; i < count; ++i) {
              roomReused = roomReused || piece.capacity() >= 64;
              piece = "piece " + std::to_string(i) + ";" + std::string(60, 'x');
              if (put.load() > handedOn.load() + static_cast<int>(ahead) + 1) tooFarAhead = true;
              putPiece(piece);
              ++put;
              EXPECT_TRUE(piece.empty()) << "a piece came back with text";
            }
          },
          [&](std::string_view text) {
            if (handedOn % 7 == 0) std::this_thread::sleep_for(std::chrono::microseconds(200));
            all.append(text.substr(0, text.find(';') + 1));
            ++handedOn;
          });
      std::string expected;
      for (int i = 0; i < count; ++i) expected += "piece " + std::to_string(i) + ";";
      EXPECT_EQ(all, expected) << count << " pieces, " << ahead << " ahead";
      EXPECT_FALSE(tooFarAhead) << count << " pieces, " << ahead << " ahead";
      if (count == 300) {
        EXPECT_TRUE(roomReused) << "no piece's room was reused";
      }
    }
  }
}

// A maker that fails (a read error) still has its earlier pieces handed on
// before the caller sees the exception; a caller whose hand-on fails stops
// the maker, which would otherwise go on for ever.
TEST(MakePiecesAhead, PassesEitherSidesFailureOn) {
  std::string all;
  EXPECT_THROW(MakePiecesWatched(
                   2,
                   [](const PutPiece& put) {
                     for (int i = 0; i < 5; ++i) {
                       std::string piece = std::to_string(i);
                       put(piece);
                     }
                     throw std::runtime_error("cannot read file");
                   },
                   [&](std::string_view text) { all.append(text); }),
               std::runtime_error);
  EXPECT_EQ(all, "01234");

  std::atomic<int> made{0};
  EXPECT_THROW(MakePiecesWatched(
                   2,
                   [&](const PutPiece& put) {
                     for (;;) {
                       std::string piece = "x";
                       put(piece);
                       ++made;
                     }
                   },
                   [](std::string_view) { throw std::length_error("table too large"); }),
               std::length_error);
  EXPECT_LE(made.load(), 4) << "the maker went on after the caller failed";
}

}  // namespace
}  // namespace velmora::grid
