#pragma once
// HTTPS client for the game service: one pinned CA, https only, no redirects, 4xx/5xx returned as
// responses, whole-call, connect and stall time limits, streaming body reads.
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/result.hpp"
#include "platform/settings.hpp"

namespace net {

struct Request {
  std::string method = "GET";  // "GET" or "POST"
  std::string url;             // absolute; any scheme but https fails before connecting
  std::vector<std::pair<std::string, std::string>> headers;
  std::string body;            // sent for POST (may be empty)
  // Replaces the 120-second whole-call limit for this request.
  std::optional<std::chrono::milliseconds> timeout;
  // No whole-call limit: the request ends only when it stalls (Limits below), so a large file
  // on a slow but steady line arrives however long it takes.
  bool until_stalled = false;
};

// {"Authorization", "Bearer " + ticket}: the player's ticket on a call to the game service.
std::pair<std::string, std::string> bearer(std::string_view ticket);

// The client's time limits. Tests make them short; the launcher keeps these.
struct Limits {
  std::chrono::milliseconds whole_call{120'000};
  std::chrono::milliseconds connect{8'000};
  // A request that runs until it stalls ends once its rate (bytes a second, averaged over the
  // last few seconds) stayed below `stall_floor` for `stall_time` (whole seconds), whether it
  // waits for the answer or for its body.
  long stall_floor = 1'024;
  std::chrono::seconds stall_time{30};
};

enum class Failure {
  no_response,  // DNS, connect, TLS, time limit or refused scheme before a complete response head
  read_error,   // the head was received, then the body could not be read to its end
  stopped,      // the body sink asked to stop
};

// Receives the response's header lines (`on_header`, name and value, of the final answer only),
// its status once, then the body in chunks of at most 65,536 bytes as they arrive. Returning
// false stops the transfer (perform then fails with stopped) before another byte is taken.
struct BodySink {
  std::function<bool(long status)> on_status;
  std::function<bool(std::span<const std::uint8_t> chunk)> on_chunk;
  std::function<void(std::string_view name, std::string_view value)> on_header = {};
};

// Why a client cannot be made.
enum class SetupError {
  trust_root,  // the trust root is not one PEM certificate
  no_share,    // libcurl could not make the shared connection cache
};

// Appends as much of the chunk as keeps `body` within `limit` bytes; false once `body` holds
// `limit`, so that a sink returning it stops there and never keeps more.
bool append_up_to(std::string& body, std::span<const std::uint8_t> chunk, std::size_t limit);

class ServiceClient {
 public:
  static Result<ServiceClient, SetupError> create(const Settings& settings, const Limits& limits = {});

  const std::string& service_origin() const;

  // Runs one request to its end. The status of any answer (including 3xx, 4xx, 5xx) is a result.
  Result<long, Failure> perform(const Request& request, const BodySink& sink) const;

  // Convenience: the whole body, read until the stream ends or more than `cap` bytes arrived
  // (then stopped, after exactly cap + 1 bytes were taken).
  struct Answer {
    long status = 0;
    std::string body;
  };
  Result<Answer, Failure> fetch(const Request& request, std::size_t cap) const;

 private:
  struct Shared;
  std::shared_ptr<const Shared> shared_;
};

}  // namespace net
