#pragma once
// The client of the update service and the reading of its answers: the status
// classification shared by the manifest fetch and every download, and body reads with a cap.
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>

#include "platform/net/http.hpp"
#include "platform/result.hpp"

namespace updates {

// texts::verification_failed when the trust root is not one PEM certificate.
Result<net::ServiceClient> client(const Settings& settings);

// Gets each chunk of a 200 body; an error text stops the read with that text.
using ChunkReader = std::function<Result<void>(std::span<const std::uint8_t>)>;

// Part of a body: asked for with a Range header, and only a 206 answer for exactly that range
// will do (another status, or a 206 of another range, is texts::release_unavailable).
struct ByteRange {
  std::uint64_t first = 0;
  std::uint64_t length = 0;
};

// GET `url` with the bearer ticket. No answer: texts::update_unreachable; 401/403:
// texts::session_expired_sign_in; any status but 200 (206 for a range):
// texts::release_unavailable; a body that breaks off: texts::download_interrupted.
// `until_stalled` lifts the whole-call limit: the GET ends only when it stalls (net::Limits).
Result<void> get(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                 const ChunkReader& reader, bool until_stalled = false, std::optional<ByteRange> range = std::nullopt);

// The same GET read whole; more than `cap` bytes (reading stops at cap + 1) is
// texts::verification_failed.
Result<std::string> get(const net::ServiceClient& client, const std::string& url, const std::string& ticket,
                        std::size_t cap);

}  // namespace updates
