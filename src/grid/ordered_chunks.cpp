/*
 * Runs producers on other threads while the calling thread consumes their output in order.
 * MakeChunksInOrder has `makers` threads claim chunk indices in turn and fill a ring of `window`
 * slots, which the caller hands on strictly by index. MakePiecesAhead has one thread produce
 * pieces into a queue of at most `ahead` entries and reuses the buffers already handed on. In
 * both, a failure on either side sets a shared stop flag under the mutex, every thread is joined,
 * and a producer's exception is rethrown on the calling thread.
 */
#include "grid/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::grid {

bool MakeChunksInOrder(std::size_t count, unsigned makers, std::size_t window,
                       const std::function<void(std::size_t, std::string&)>& make,
                       const std::function<bool(std::string_view)>& handOn) {
  // Zero becomes one, so `% window` and the wait conditions stay defined.
  window = std::max<std::size_t>(window, 1);
  makers = std::max(1u, makers);
  struct Slot {
    std::string text;
    std::size_t chunk = SIZE_MAX;  // the chunk `text` holds, once made
  };
  std::vector<Slot> slots(window);
  std::mutex mutex;
  std::condition_variable changed;
  std::size_t next = 0;    // the next chunk to make
  std::size_t handed = 0;  // chunks handed on
  bool stop = false;
  std::exception_ptr failure;

  auto maker = [&] {
    std::unique_lock lock(mutex);
    for (;;) {
      if (stop || next == count) return;
      const std::size_t i = next++;
      // Slot i % window is free once chunk i - window has been handed on.
      changed.wait(lock, [&] { return stop || i < handed + window; });
      if (stop) return;
      Slot& slot = slots[i % window];
      // make runs without the lock, so several makers can fill their slots at once.
      lock.unlock();
      try {
        slot.text.clear();
        make(i, slot.text);
      } catch (...) {
        lock.lock();
        if (!failure) failure = std::current_exception();
        stop = true;
        changed.notify_all();
        return;
      }
      lock.lock();
      slot.chunk = i;
      changed.notify_all();
    }
  };

  std::vector<std::thread> threads;
  threads.reserve(makers);
  bool whole = true;
  try {
    for (unsigned k = 0; k < makers; ++k) threads.emplace_back(maker);
    for (std::size_t i = 0; i < count; ++i) {
      std::unique_lock lock(mutex);
      Slot& slot = slots[i % window];
      // chunk starts at SIZE_MAX, so an unfilled slot never matches i.
      changed.wait(lock, [&] { return stop || slot.chunk == i; });
      if (stop) break;
      lock.unlock();
      const bool ok = handOn(slot.text);
      lock.lock();
      if (!ok) {
        whole = false;
        stop = true;
      }
      ++handed;
      changed.notify_all();
      if (!ok) break;
    }
  } catch (...) {
    {
      std::lock_guard lock(mutex);
      stop = true;
      changed.notify_all();
    }
    for (auto& t : threads) t.join();
    throw;
  }
  for (auto& t : threads) t.join();
  if (failure) std::rethrow_exception(failure);
  return whole;
}

void MakePiecesAhead(std::size_t ahead, const std::function<void(const PutPiece& put)>& make,
                     const std::function<void(std::string_view)>& handOn) {
  // With fewer than two hardware threads, or an unknown count reported as 0, pieces are handed on
  // inline.
  if (std::thread::hardware_concurrency() < 2) {
    make([&](std::string& piece) {
      handOn(piece);
      piece.clear();
    });
    return;
  }
  ahead = std::max<std::size_t>(ahead, 1);
  std::mutex mutex;
  std::condition_variable changed;
  std::deque<std::string> waiting;  // made, not handed on yet
  std::vector<std::string> spare;   // handed on: their room is reused
  bool made = false;                // the maker has ended
  bool stop = false;                // the hand-on side has failed
  std::exception_ptr failure;
  struct Stopped {};

  std::thread maker([&] {
    try {
      make([&](std::string& piece) {
        std::unique_lock lock(mutex);
        changed.wait(lock, [&] { return stop || waiting.size() < ahead; });
        // Unwinds make once the hand-on side has failed; it is caught below without recording a
        // failure.
        if (stop) throw Stopped{};
        waiting.push_back(std::move(piece));
        piece.clear();
        if (!spare.empty()) {
          piece.swap(spare.back());
          spare.pop_back();
        }
        changed.notify_all();
      });
    } catch (const Stopped&) {
    } catch (...) {
      std::lock_guard lock(mutex);
      failure = std::current_exception();
    }
    std::lock_guard lock(mutex);
    made = true;
    changed.notify_all();
  });

  try {
    std::string piece;
    for (;;) {
      {
        std::unique_lock lock(mutex);
        // The previous piece's buffer goes to spare, so the maker can refill it instead of
        // allocating.
        if (piece.capacity() > 0) {
          piece.clear();
          spare.push_back(std::move(piece));
          piece = std::string();
        }
        changed.wait(lock, [&] { return made || !waiting.empty(); });
        // Pieces queued before the maker ended are still handed on; only an empty queue ends the
        // loop.
        if (waiting.empty()) break;
        piece = std::move(waiting.front());
        waiting.pop_front();
        changed.notify_all();
      }
      handOn(piece);
    }
  } catch (...) {
    {
      std::lock_guard lock(mutex);
      stop = true;
      changed.notify_all();
    }
    maker.join();
    throw;
  }
  maker.join();
  if (failure) std::rethrow_exception(failure);
}

}  // namespace velmora::grid
