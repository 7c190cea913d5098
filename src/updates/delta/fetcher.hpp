#pragma once
// The network side of a delta update: whole artifacts (index, patches) and runs of blocks out
// of packs with one Range request each, every piece checked against its digest and written
// into the fetched store as it completes. Progress counts the bytes to fetch and is told at
// least every quarter second while bytes come (and by tick() when they do not), so a slow line
// still shows movement. Several requests may run at once on one Fetcher (in_flight.hpp).
//
// Every request runs until it stalls, never under the whole-call limit. What arrives of a piece
// before an answer breaks off is kept (a partial file in the store) and the next request for it
// asks with a Range from where it stopped. A 206 must be for exactly the range asked for or its
// start (a shorter one: the rest is asked for); a 206 for another range, or a 200 to a range
// request, is a server without working ranges, and the transfer stops before its body is read.
#include <chrono>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <span>
#include <string_view>
#include <utility>
#include <string>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"
#include "updates/artifact.hpp"
#include "updates/transfer_rate.hpp"
#include "updates/delta/cost.hpp"
#include "updates/delta/errors.hpp"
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

// What a reader of an answer's body does with each chunk: keeps it, or stops the answer.
using Reader = std::function<Result<void, Error>(std::span<const std::uint8_t>)>;

// GET of `length` bytes of `url` from `first` (with a Range when first > 0 or `ranged`), asking
// again for the rest after a short 206; each byte handed to `read` once, in order, and never a
// byte past the range. The number of bytes that arrived comes with the error too, in `got`.
Result<void, Error> get_range(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                              std::uint64_t first, std::uint64_t length, bool ranged, const Reader& read,
                              std::uint64_t* got = nullptr);

// A Content-Range value "bytes A-B/N" (N may be "*"): A and B, when that is its form.
std::optional<std::pair<std::uint64_t, std::uint64_t>> content_range(std::string_view value);

class Fetcher {
 public:
  // `label`: what the progress says (the head and index are fetched while the game is verified).
  Fetcher(const net::ServiceClient& client, const std::string& ticket, const Events& events, std::uint64_t total,
          const char* label = nullptr);

  // The whole artifact into memory (for the head; the caller bounds its size). Bytes that are
  // not the artifact's are `wrong`.
  Result<std::vector<std::uint8_t>, Error> bytes(const Artifact& artifact, Error wrong = Error::wrong_piece);

  // The whole artifact into the store under its digest, streamed, resumed from its partial
  // file. Bytes that are not the artifact's are fetched again once, then `wrong`.
  Result<void, Error> store(const Artifact& artifact, const FetchedStore& into, Error wrong = Error::wrong_piece);

  // The run's blocks into the store, each once its bytes are complete and verified; a block
  // cut off on the way is kept as a partial file, and a run starts after the partial bytes of
  // its first block.
  Result<void, Error> run(const Run& run, const quillmere::delta::BundleIndex& index, const FetchedStore& into);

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
