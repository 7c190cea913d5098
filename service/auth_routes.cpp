// The ticket exchange (one-time code + PKCE verifier for a ticket) and the revoke call.
#include <algorithm>
#include <optional>

#include "platform/json.hpp"
#include "quillmere/wire/wire.hpp"
#include "service/client_address.hpp"
#include "service/form.hpp"
#include "service/http_answers.hpp"
#include "service/routes.hpp"
#include "service/service_state.hpp"

namespace service {
namespace {

// Turns the JSON body and bearer tickets of three HTTP routes into calls on the shared sessions
// object, and its answers into status codes. An exchange body is parsed whole into one value
// before a code is tried, so the sessions get only a port and verifier that passed the range
// checks. The handlers keep nothing between requests; what lasts lives in the ServiceState they
// hold by reference.
struct ExchangeRequest {
  std::string code;
  std::uint16_t port = 0;
  std::string verifier;
};

// A PKCE verifier: 43 to 128 unreserved characters.
bool verifier_ok(const std::string& v) {
  return v.size() >= 43 && v.size() <= 128 && std::all_of(v.begin(), v.end(), unreserved);
}

std::optional<ExchangeRequest> parse_exchange(const std::string& body) {
  auto doc = json::parse(body);
  if (!doc) return std::nullopt;
  auto code = json::string_field(*doc, "code");
  auto port = json::u64_field(*doc, "port");
  auto verifier = json::string_field(*doc, "verifier");
  // The range is checked on the 64-bit value, before the cast below cuts it to 16 bits: 65537
  // would otherwise pass as port 1.
  if (!code || !port || !verifier || *port < 1 || *port > 65535 || !verifier_ok(*verifier)) return std::nullopt;
  return ExchangeRequest{*code, static_cast<std::uint16_t>(*port), *verifier};
}

void error_answer(httplib::Response& res, int status, const char* error) {
  json::Ordered body = json::Ordered::object();
  body["error"] = error;
  json_answer(res, status, json::write(body));
}

void too_many(httplib::Response& res, std::chrono::seconds retry_after) {
  error_answer(res, 429, "too many attempts");
  res.set_header("Retry-After", std::to_string(retry_after.count()));
}

}  // namespace

// The handlers capture `state` by reference, so it must outlive the server they are added to.
void add_auth_routes(httplib::Server& server, ServiceState& state) {
  server.Post("/api/auth/exchange", [&state](const httplib::Request& req, httplib::Response& res) {
    // Attempts are counted under this key, not the raw address, so two IPv6 addresses of one /64
    // share a limit.
    const std::string client = address_key(client_address(req, state.trusted_proxies));
    auto request = parse_exchange(req.body);
    if (!request) {
      // A malformed body goes to the sessions as well, so a client that is over its limit gets 429
      // here and not 400.
      Admission admitted = state.sessions.refuse(client);
      return admitted ? error_answer(res, 400, "malformed request") : too_many(res, admitted.retry_after);
    }
    ExchangeResult result = state.sessions.exchange(client, request->code, request->port, request->verifier);
    switch (result.outcome) {
      case Exchange::Granted:
        return json_answer(res, 200, quillmere::wire::to_json({result.ticket.username, result.ticket.ticket}));
      case Exchange::Refused: return error_answer(res, 401, "code not valid");
      case Exchange::TooMany: return too_many(res, result.retry_after);
      case Exchange::Failed: return error_answer(res, 500, "no ticket could be made");
    }
  });

  // Whether a bearer ticket is valid, for a proxy that checks tickets before it serves files
  // itself: 204, or 401, 403 or 503 as a release request would be answered.
  server.Get("/api/auth/check", [&state](const httplib::Request& req, httplib::Response& res) {
    // Nothing is written here when the ticket is turned down: authorized has to have filled in the
    // refusal in `res` itself.
    if (authorized(state.sessions, req, res)) empty_answer(res, 204);
  });

  server.Post("/api/auth/revoke", [&state](const httplib::Request& req, httplib::Response& res) {
    std::string ticket = bearer_ticket(req);
    // A request without a bearer ticket is answered like an unknown one, 401, without asking the
    // sessions.
    TicketState before = ticket.empty() ? TicketState::Unknown : state.sessions.revoke(ticket);
    switch (before) {
      case TicketState::Valid: return empty_answer(res, 204);
      case TicketState::Ended: return empty_answer(res, 403);
      case TicketState::Unknown: return empty_answer(res, 401);
      case TicketState::Unavailable: return empty_answer(res, 503);
    }
  });
}

}  // namespace service
