#include "browser/login.hpp"

#include <optional>
#include <string>
#include <thread>

#include "browser/callback.hpp"
#include "browser/exchange.hpp"
#include "browser/open_browser.hpp"
#include "browser/respond.hpp"
#include "browser/secret.hpp"
#include "browser/signin_url.hpp"
#include "platform/net/listener.hpp"
#include "texts.hpp"

namespace browser {

namespace {

constexpr std::chrono::milliseconds full_wait{300'000};
constexpr std::chrono::milliseconds idle_sleep{50};
constexpr std::chrono::milliseconds io_limit{2'000};
// For the whole request: with only the per-read limit, a peer sending a byte every 1.9 seconds
// would hold the one connection (and with it cancel and the time-out) for as long as it liked.
constexpr std::chrono::milliseconds request_budget{2'000};
constexpr std::size_t request_limit = 8192;

bool cancel_requested(Cancel& cancel) {
  return std::holds_alternative<std::monostate>(cancel.try_recv());
}

}  // namespace

Result<quillmere::wire::GameTicket> login(const net::ServiceClient& client, const Settings& settings,
                                          bool create_account, Cancel& cancel) {
  return login(client, settings, create_account, cancel, full_wait);
}

Result<quillmere::wire::GameTicket> login(const net::ServiceClient& client, const Settings& settings,
                                          bool create_account, Cancel& cancel, std::chrono::milliseconds wait) {
  auto listener = net::Listener::bind_loopback();
  if (!listener) return fail(texts::no_local_port);
  auto port = listener->port();
  if (!listener->set_nonblocking() || !port) return fail(texts::signin_unreachable);

  auto verifier = secret();
  if (!verifier) return fail(texts::unable_to_start_signin);
  auto state = secret();
  if (!state) return fail(texts::unable_to_start_signin);

  std::string url = signin_url(settings.signin_origin, create_account, *port, *state, challenge(*verifier));
  BrowserCommand browser(settings.browser_command, url);
  if (browser.failed()) return fail(texts::no_browser);

  const auto started = std::chrono::steady_clock::now();
  for (;;) {
    if (std::chrono::steady_clock::now() - started >= wait) return fail(texts::signin_timed_out);
    if (cancel_requested(cancel)) return fail(texts::signin_cancelled);
    if (browser.failed()) return fail(texts::no_browser);

    auto connection = listener->accept();
    if (!connection) {
      if (connection.error() == net::Listener::AcceptError::failed) return fail(texts::signin_unreachable);
      std::this_thread::sleep_for(idle_sleep);
      continue;
    }

    std::optional<std::string> code;
    if (connection->set_time_limits(io_limit, io_limit)) {
      connection->set_read_deadline(std::chrono::steady_clock::now() + request_budget);
      net::LineReader reader(*connection, request_limit);
      code = read_callback(reader, *state, *port);
    }
    if (!code) {
      respond(*connection, status_bad_request, texts::page_invalid_request);
      connection->close();
      continue;
    }

    // One good callback ends the wait: nobody else gets to talk to this port.
    listener->close();
    auto ticket = exchange(client, settings.service_origin, *code, *verifier, *port);
    if (ticket)
      respond(*connection, status_ok, texts::page_signed_in);
    else
      respond(*connection, status_bad_request, texts::page_signin_failed);
    connection->close();
    return ticket;
  }
}

}  // namespace browser
