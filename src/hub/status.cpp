/*
 * Reads the status document and judges it in two steps. parse_status() finds the three values by
 * key or by position and refuses wrong types; judge() then decides whether the numbers make sense.
 * A missing number therefore parses, but ends as Unreachable unless maintenance is set.
 */
#include "hub/documents.hpp"

#include "platform/json.hpp"

namespace hub {
namespace {

// A number that may be absent or null; anything else but an unsigned integer is an error.
bool read_count(const json::Value* value, std::optional<std::uint64_t>& out) {
  if (value == nullptr || value->is_null()) return true;
  auto number = json::as_u64(*value);
  if (!number) return false;
  out = *number;
  return true;
}

// Unlike a count, a null flag is an error; only an absent one keeps the default.
bool read_flag(const json::Value* value, bool& out) {
  if (value == nullptr) return true;
  if (!value->is_boolean()) return false;
  out = value->get<bool>();
  return true;
}

const json::Value* member(const json::Value& object, const char* key) {
  auto it = object.find(key);
  return it == object.end() ? nullptr : &*it;
}

// A short array leaves its tail absent: [12, 100] has no maintenance value.
const json::Value* element(const json::Value& array, std::size_t index) {
  return index < array.size() ? &array[index] : nullptr;
}

}  // namespace

std::optional<Status> parse_status(std::string_view bytes) {
  auto document = json::parse(bytes);
  if (!document) return std::nullopt;
  const json::Value* players = nullptr;
  const json::Value* capacity = nullptr;
  const json::Value* maintenance = nullptr;
  if (document->is_object()) {
    players = member(*document, "players");
    capacity = member(*document, "capacity");
    maintenance = member(*document, "maintenance");
  } else if (document->is_array() && document->size() <= 3) {
    players = element(*document, 0);
    capacity = element(*document, 1);
    maintenance = element(*document, 2);
  } else {
    return std::nullopt;
  }
  Status status;
  if (!read_count(players, status.players) || !read_count(capacity, status.capacity) ||
      !read_flag(maintenance, status.maintenance)) {
    return std::nullopt;
  }
  return status;
}

WorldState judge(const Status& status, std::uint64_t latency) {
  // Tested first, so maintenance holds even without usable numbers.
  if (status.maintenance) return Maintenance{};
  if (!status.players || !status.capacity) return Unreachable{};
  const std::uint64_t players = *status.players;
  const std::uint64_t capacity = *status.capacity;
  // A full world is still online: 100 of 100 passes, while 101 of 100 or a capacity of 0 or 1000
  // does not.
  if (capacity == 0 || capacity > 999 || players > capacity) return Unreachable{};
  return Online{players, capacity, latency};
}

}  // namespace hub
