#pragma once
// The network side of a delta update: whole artifacts (index, patches) and runs of blocks out
// of packs with one Range request each, every piece checked against its digest and written
// into the fetched store as it completes. Progress counts the bytes to fetch and is told at
// least every quarter second while bytes come (and by tick() when they do not), so a slow line
// still shows movement. Several requests may run at once on one Fetcher (in_flight.hpp).
#include <chrono>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "updates/artifact.hpp"
#include "updates/transfer_rate.hpp"
#include "updates/delta/cost.hpp"
#include "updates/delta/fetched_store.hpp"

namespace updates::delta {

using quillmere::delta::Block;

// Neighbouring blocks closer than this are fetched in one request, the gap with them.
inline constexpr std::uint64_t merge_gap = 16 << 10;
// A run longer than this is split: what a cut-off run had in flight is lost with it (measured:
// with 4 MiB runs a kill at a quarter of a first install cost 5.6 % more in all, 2 MiB keeps it
// under 3 %; the requests this adds cost nothing to measure over loopback).
inline constexpr std::uint64_t run_limit = 2u << 20;

// One Range request: blocks of one pack from `first` to first + length.
struct Run {
  std::uint32_t pack = 0;
  std::uint64_t first = 0;
  std::uint64_t length = 0;
  std::vector<std::uint32_t> blocks;  // in offset order
};

// The requests that fetch `wanted` (block numbers), merged per pack.
std::vector<Run> plan_runs(const std::vector<Block>& blocks, std::vector<std::uint32_t> wanted);

class Fetcher {
 public:
  // `label`: what the progress says (the head and index are fetched while the game is verified).
  Fetcher(const net::ServiceClient& client, const std::string& ticket, const Events& events, std::uint64_t total,
          const char* label = nullptr);

  // The whole artifact into memory (for the index; the caller bounds its size).
  Result<std::vector<std::uint8_t>> bytes(const Artifact& artifact);

  // The whole artifact into the store under its digest, streamed.
  Result<void> store(const Artifact& artifact, const FetchedStore& into);

  // The run's blocks into the store, each once its bytes are complete and verified.
  Result<void> run(const Run& run, const quillmere::delta::BundleIndex& index, const FetchedStore& into);

  // More bytes to fetch than the total it was made with (the index, once the head names it).
  void expect(std::uint64_t more);

  // Tells the progress again when it has not been told for a while, bytes or not.
  void tick();

  // How long the whole fetches (bytes()) took: what the line is like.
  const LineEstimate& line() const { return line_; }

 private:
  void count(std::uint64_t n);
  void tell(std::chrono::steady_clock::time_point now);  // with mutex_ held

  const net::ServiceClient& client_;
  const std::string& ticket_;
  const Events& events_;
  const char* label_;
  std::mutex mutex_;  // what follows; requests run on several threads
  std::uint64_t total_;
  std::uint64_t done_ = 0;
  std::uint64_t last_ = 0;
  std::chrono::steady_clock::time_point told_{};
  TransferRate rate_;
  LineEstimate line_;
};

}  // namespace updates::delta
