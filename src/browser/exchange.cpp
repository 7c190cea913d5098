/*
 * Trades the one-time code for a game ticket and revokes a ticket, each with one timed POST. Both
 * calls record the HTTP status through a sink callback and decide by it first, because a sink that
 * stops the transfer early makes perform report a failure even when the answer was usable.
 * Failures come back as sentences for the player.
 */
#include "browser/exchange.hpp"

#include <chrono>
#include <optional>
#include <string>

#include "platform/json.hpp"
#include "texts.hpp"

namespace browser {

namespace {

constexpr std::size_t answer_cap = 1024;
constexpr std::chrono::milliseconds exchange_limit{12'000};
constexpr std::chrono::milliseconds revoke_limit{8'000};

std::string exchange_body(std::string_view code, std::uint16_t port, std::string_view verifier) {
  json::Ordered body;
  body["code"] = std::string(code);
  body["port"] = port;
  body["verifier"] = std::string(verifier);
  return json::write(body);
}

}  // namespace

Result<quillmere::wire::GameTicket> exchange(const net::ServiceClient& client, std::string_view service_origin,
                                             std::string_view code, std::string_view verifier, std::uint16_t port) {
  net::Request request;
  request.method = "POST";
  // The origin is joined as it stands, so it must not end in a slash.
  request.url = std::string(service_origin) + "/api/auth/exchange";
  request.headers = {{"Content-Type", "application/json"}};
  request.body = exchange_body(code, port, verifier);
  request.timeout = exchange_limit;

  // Keep the status of any answer and the first 1,024 bytes of a 200 body; the rest is never read.
  std::optional<long> status;
  std::string body;
  net::BodySink sink{
      .on_status =
          [&](long s) {
            status = s;
            // Returning false for other statuses skips their bodies; the switch below needs just
            // the number.
            return s == 200;
          },
      .on_chunk = [&](std::span<const std::uint8_t> chunk) { return net::append_up_to(body, chunk, answer_cap); },
  };
  auto done = client.perform(request, sink);
  // No status means that no answer arrived at all, which differs from a service that answered with
  // an error.
  if (!status) return fail(texts::signin_unreachable);
  switch (*status) {
    case 200: break;
    case 400:
    case 401: return fail(texts::signin_expired);
    case 429: return fail(texts::too_many_attempts);
    default: return fail(texts::signin_unavailable);
  }
  // Failure::stopped is our own cap; a body that broke off before it cannot be a whole record.
  if (!done && done.error() != net::Failure::stopped) return fail(texts::signin_expired);
  // A body longer than the cap arrives here cut to 1,024 bytes and still has to parse as a whole
  // record.
  auto ticket = quillmere::wire::parse(body);
  // The name and ticket come from the network, so both are checked before a caller sees them.
  if (!ticket || !quillmere::wire::username_ok(ticket->username) || !quillmere::wire::ticket_ok(ticket->ticket))
    return fail(texts::signin_expired);
  return *std::move(ticket);
}

Result<void> revoke(const net::ServiceClient& client, std::string_view ticket) {
  net::Request request;
  request.method = "POST";
  request.url = client.service_origin() + "/api/auth/revoke";
  request.headers = {net::bearer(ticket)};
  request.timeout = revoke_limit;

  std::optional<long> status;
  net::BodySink sink{
      .on_status =
          [&](long s) {
            status = s;
            return true;
          },
      .on_chunk = [](std::span<const std::uint8_t>) { return false; },  // the body says nothing we use
  };
  (void)client.perform(request, sink);
  // An empty status also differs from 204, so a request that got no answer fails here too. The
  // result of perform is ignored because on_chunk stops the transfer at the first body bytes.
  if (status != 204) return fail(texts::log_out_in_browser);
  return {};
}

}  // namespace browser
