#pragma once
// What the poll thread learns from the game service and hands to the hub.
#include <cstdint>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "quillmere/wire/news.hpp"

namespace hub {

// The world-status document. Absent and null numbers are both "not given".
struct Status {
  std::optional<std::uint64_t> players;
  std::optional<std::uint64_t> capacity;
  bool maintenance = false;
};

// One news item of the news document.
using Story = quillmere::wire::Story;

// The world as the hub holds and the screen shows it.
struct Checking {
  bool operator==(const Checking&) const = default;
};
struct Online {
  std::uint64_t players = 0;
  std::uint64_t capacity = 0;
  std::uint64_t latency = 0;  // milliseconds the status request took
  bool operator==(const Online&) const = default;
};
struct Maintenance {
  bool operator==(const Maintenance&) const = default;
};
struct Unreachable {
  bool operator==(const Unreachable&) const = default;
};
using WorldState = std::variant<Checking, Online, Maintenance, Unreachable>;

// Messages from the poll thread. `News` always holds 1 to 16 validated stories.
struct World {
  WorldState state;
};
struct News {
  std::vector<Story> stories;
};
using Update = std::variant<World, News>;

}  // namespace hub
