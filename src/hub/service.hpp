#pragma once
// The hub's two requests to the game service.
#include <optional>
#include <string>
#include <string_view>

#include "hub/world.hpp"
#include "platform/net/http.hpp"

namespace hub {

// The 200 body of `service_origin/path`, of at most 16,384 bytes (a longer one is rejected,
// never truncated); nothing on any failure, any other status or after 5 seconds.
std::optional<std::string> get(const net::ServiceClient& client, std::string_view path);

// The world status, timed with the monotonic clock from the request to its last body byte.
WorldState check(const net::ServiceClient& client);

}  // namespace hub
