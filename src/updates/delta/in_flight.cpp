/*
 * Spreads a list of requests over a few threads that all call one Fetcher. Each worker takes the
 * next index from a shared counter, whole artifacts before runs, until the list ends or a request
 * fails. The calling thread ticks the progress until the last worker is through, then joins them
 * and picks the error.
 */
#include "updates/delta/in_flight.hpp"

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <thread>

namespace updates::delta {

std::size_t in_flight_for(double round_trip) {
  // 0.003 gives 1; 0.005, or 0 for not known, gives 4.
  return round_trip > 0 && round_trip < short_round_trip ? 1 : requests_in_flight;
}

Fetched fetch_all(Fetcher& fetcher, const std::vector<Artifact>& whole, const std::vector<Run>& runs,
                       const quillmere::delta::BundleIndex& index, const FetchedStore& into, std::size_t in_flight) {
  const std::size_t count = whole.size() + runs.size();
  if (count == 0) return {};
  std::vector<std::optional<Fetched>> failed(count);
  std::atomic<std::size_t> next{0};
  std::atomic<bool> stop{false};
  std::mutex mutex;
  std::condition_variable done;
  // Set before a thread starts, since workers count it down: in_flight 4 with 2 requests gives 2.
  std::size_t running = std::min(std::max<std::size_t>(in_flight, 1), count);
  auto work = [&] {
    for (std::size_t i; !stop.load() && (i = next.fetch_add(1)) < count;) {
      Fetched fetched = i < whole.size() ? fetcher.store(whole[i], into) : fetcher.run(runs[i - whole.size()], index, into);
      if (!fetched) {
        // An index goes to one worker, so its slot needs no lock; slots are read after the joins.
        failed[i] = std::move(fetched);
        stop = true;
      }
    }
    std::lock_guard lock(mutex);
    if (--running == 0) done.notify_one();
  };
  std::vector<std::thread> threads;
  for (std::size_t t = running; t > 0; --t) threads.emplace_back(work);
  // This thread keeps the bar and the speed moving while the answers take their time.
  {
    std::unique_lock lock(mutex);
    while (!done.wait_for(lock, std::chrono::milliseconds(250), [&] { return running == 0; })) {
      lock.unlock();
      fetcher.tick();
      lock.lock();
    }
  }
  for (auto& t : threads) t.join();
  for (auto& error : failed)
    if (error) return std::move(*error);
  return {};
}

}  // namespace updates::delta
