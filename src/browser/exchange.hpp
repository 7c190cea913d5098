#pragma once
// The two ticket calls to the game service: trading the one-time code for a GameTicket, and
// ending a ticket at log-out.
#include <cstdint>
#include <string_view>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "quillmere/wire/wire.hpp"

namespace browser {

// POST service_origin + "/api/auth/exchange" with {"code","port","verifier"}; the answer's first
// 1,024 bytes must be one GameTicket with a valid name and a 64-hex-digit ticket.
Result<quillmere::wire::GameTicket> exchange(const net::ServiceClient& client, std::string_view service_origin,
                                             std::string_view code, std::string_view verifier, std::uint16_t port);

// POST the client's service origin + "/api/auth/revoke" with the bearer ticket; only 204 succeeds.
Result<void> revoke(const net::ServiceClient& client, std::string_view ticket);

}  // namespace browser
