#pragma once
// Independent work over many indices, spread over a few threads.

#include <algorithm>
#include <cstddef>
#include <exception>
#include <thread>
#include <vector>

namespace velmora {

/// Runs `work(i)` for every i in [0, count): on the calling thread when
/// there are fewer than `perThread` × 2 indices, else on up to four threads
/// (never more than the machine's cores), each taking one contiguous range.
/// `work` must not depend on the order. The first exception of a thread is
/// thrown here once every thread has ended.
template <typename Work>
void ParallelFor(std::size_t count, const Work& work, std::size_t perThread = 20000) {
  const std::size_t threads =
      std::min<std::size_t>({std::max(1u, std::thread::hardware_concurrency()), 4, count / perThread + 1});
  if (threads <= 1) {
    for (std::size_t i = 0; i < count; ++i) work(i);
    return;
  }
  std::vector<std::exception_ptr> errors(threads);
  std::vector<std::thread> pool;
  for (std::size_t t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      try {
        for (std::size_t i = count * t / threads; i < count * (t + 1) / threads; ++i) work(i);
      } catch (...) {
        errors[t] = std::current_exception();
      }
    });
  for (std::thread& thread : pool) thread.join();
  for (const std::exception_ptr& error : errors)
    if (error) std::rethrow_exception(error);
}

}  // namespace velmora
