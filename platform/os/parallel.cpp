/*
 * Spreads work over threads and joins each one it started before returning, so what the threads
 * use by reference outlives them. When the system refuses a thread, the caller's own thread does
 * that work.
 */
#include "platform/os/parallel.hpp"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace os {

std::size_t file_workers() {
  // hardware_concurrency may answer 0 when it cannot tell; the clamp makes that 1.
  return std::clamp<std::size_t>(std::thread::hardware_concurrency(), 1, 8);
}

void for_each_index(std::size_t count, std::size_t workers,
                    const std::function<void(std::size_t, std::size_t)>& work) {
  // With count 0 the upper bound is still 1, so workers - 1 below cannot wrap.
  workers = std::clamp<std::size_t>(workers, 1, std::max<std::size_t>(count, 1));
  std::atomic<std::size_t> next{0};
  auto drain = [&](std::size_t worker) {
    for (std::size_t i; (i = next.fetch_add(1, std::memory_order_relaxed)) < count;) work(worker, i);
  };
  std::vector<std::thread> threads;
  threads.reserve(workers - 1);
  for (std::size_t w = 1; w < workers; ++w) {
    try {
      threads.emplace_back(drain, w);
    } catch (const std::system_error&) {
      break;  // no more threads to be had: the ones there (and this one) do it all
    }
  }
  drain(0);
  for (auto& t : threads) t.join();
}

void side_by_side(const std::function<void()>& first, const std::function<void()>& second) {
  std::thread other;
  try {
    other = std::thread(first);
  } catch (const std::system_error&) {
    first();
  }
  second();
  if (other.joinable()) other.join();
}

}  // namespace os
