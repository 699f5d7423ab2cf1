#pragma once
// Independent work over many indices, spread over a few threads.

#include <algorithm>
#include <atomic>
#include <cstddef>
#include <exception>
#include <system_error>
#include <thread>
#include <vector>

namespace velmora {

/// Runs `work(i)` for every i in [0, count): on the calling thread when
/// there are fewer than `perThread` × 2 indices, else on up to four threads
/// (never more than the machine's cores; the calling thread is one of them),
/// which take blocks of consecutive indices in turn until none is left, so a
/// thread that is held up elsewhere leaves its share to the others. `work`
/// must not depend on the order. The first exception of a thread ends that
/// thread's share and is thrown here once every thread has ended.
template <typename Work>
void ParallelFor(std::size_t count, const Work& work, std::size_t perThread = 20000) {
  const std::size_t threads =
      std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 4, count / perThread + 1});
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  // Blocks small enough to even out the threads' ends, large enough that
  // taking one costs nothing next to its work.
  const std::size_t block = std::clamp<std::size_t>(count / (threads * 16), 1, 4096);
  std::atomic<std::size_t> next{0};
  std::vector<std::exception_ptr> errors(threads);
  auto share = [&](std::size_t t) {
    try {
      for (std::size_t from = next.fetch_add(block); from < count; from = next.fetch_add(block))
        for (std::size_t i = from, end = std::min(count, from + block); i < end; ++i) work(i);
    } catch (...) {
      errors[t] = std::current_exception();
    }
  };
  std::vector<std::thread> pool;
  pool.reserve(threads - 1);
  try {
    for (std::size_t t = 1; t < threads; ++t) pool.emplace_back(share, t);
  } catch (const std::system_error&) {
    // No more threads to be had: those started and this one do it all.
  }
  share(0);
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace velmora
