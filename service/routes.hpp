#pragma once
// The service's requests, grouped by what they serve.
namespace httplib {
class Server;
}

namespace service {

struct ServiceState;

// GET /releases/macos-arm64.json and /releases/<sha256>.bin, for a valid bearer ticket.
void add_release_routes(httplib::Server& server, ServiceState& state);
// POST /api/auth/exchange and /api/auth/revoke; GET /api/auth/check (a ticket check for a proxy).
void add_auth_routes(httplib::Server& server, ServiceState& state);
// GET /status and /news from their files.
void add_hub_routes(httplib::Server& server, ServiceState& state);
// GET and POST /login and /register.
void add_signin_routes(httplib::Server& server, ServiceState& state);

}  // namespace service
