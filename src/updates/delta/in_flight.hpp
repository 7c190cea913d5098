#pragma once
// Many requests of a delta update at once: on a line with a long round trip, one request after
// another leaves the line idle for a round trip each; several connections in flight keep it busy.
// Each request is one Fetcher call (its answer handling is the Fetcher's).
#include <cstddef>
#include <utility>
#include <vector>

#include "platform/result.hpp"
#include "updates/artifact.hpp"
#include "updates/delta/fetched_store.hpp"
#include "updates/delta/fetcher.hpp"

namespace updates::delta {

// Requests at once: enough to cover a home line's round trip with 2 MiB runs, few enough that
// the service sees a handful of connections per player.
inline constexpr std::size_t requests_in_flight = 4;

// Where a round trip is this short one connection keeps the line busy on its own; more would
// only add to what a cut-off update loses in the connections' buffers.
inline constexpr double short_round_trip = 0.005;

// Requests at once on a line whose round trip is `round_trip` seconds (0: not known).
std::size_t in_flight_for(double round_trip);

// The whole artifacts and the runs into the store, up to `in_flight` requests at once, the
// progress told at least every quarter second meanwhile. After a failure no new request starts;
// the error is the one of the first failing request in the order given (artifacts first).
// What one request gives: the Fetcher's answer, whatever its error type.
using Fetched = decltype(std::declval<Fetcher&>().run(std::declval<const Run&>(),
                                                      std::declval<const quillmere::delta::BundleIndex&>(),
                                                      std::declval<const FetchedStore&>()));

Fetched fetch_all(Fetcher& fetcher, const std::vector<Artifact>& whole, const std::vector<Run>& runs,
                       const quillmere::delta::BundleIndex& index, const FetchedStore& into,
                       std::size_t in_flight = requests_in_flight);

}  // namespace updates::delta
