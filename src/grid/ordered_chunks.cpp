#include "grid/ordered_chunks.h"

#include <algorithm>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>
#include <vector>

namespace velmora::grid {

bool MakeChunksInOrder(std::size_t count, unsigned makers, std::size_t window,
                       const std::function<void(std::size_t, std::string&)>& make,
                       const std::function<bool(std::string_view)>& handOn) {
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

}  // namespace velmora::grid
