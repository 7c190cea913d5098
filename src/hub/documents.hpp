#pragma once
// The two service documents: strict parsing and the news validation rules.
#include <optional>
#include <string_view>
#include <vector>

#include "hub/world.hpp"

namespace hub {

// The status document, as an object or as the array [players, capacity, maintenance].
// Nothing on any parse error (wrong type, negative or fractional number, duplicate key,
// trailing data).
std::optional<Status> parse_status(std::string_view bytes);

// The world state a parsed status stands for, with the latency of its request.
WorldState judge(const Status& status, std::uint64_t latency);

// A news document that passes every rule, unchanged; nothing when any story breaks one.
std::optional<std::vector<Story>> feed(std::string_view bytes);

}  // namespace hub
