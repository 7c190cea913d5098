#include "browser/login.hpp"

#include <algorithm>
#include <optional>
#include <span>
#include <string>
#include <thread>
#include <vector>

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
// For the whole request, from its connection on: a peer that sends nothing, or a byte now and
// then, is answered 400 and dropped after this.
constexpr std::chrono::milliseconds request_budget{2'000};
constexpr std::size_t request_limit = 8192;
// Connections read side by side, so that silent ones cannot queue the browser's callback
// behind them; more wait in the system's backlog until one is done.
constexpr std::size_t connection_cap = 64;

// One connection whose request is being read.
struct Pending {
  net::Connection connection;
  std::string request;
  std::chrono::steady_clock::time_point deadline;
  bool ended = false;  // the input ended, failed or reached the limit
};

// Reads what has arrived; `ended` once nothing more can come or matter.
void read_some(Pending& pending) {
  char buffer[4096];
  const std::size_t room = std::min(sizeof buffer, request_limit - pending.request.size());
  auto n = pending.connection.read(std::span<char>(buffer, room));
  if (!n || *n == 0) {
    pending.ended = true;
    return;
  }
  pending.request.append(buffer, *n);
  if (pending.request.size() == request_limit) pending.ended = true;
}

void reject(Pending& pending) {
  respond(pending.connection, status_bad_request, texts::page_invalid_request);
  pending.connection.close();
}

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
  std::vector<Pending> pending;
  for (;;) {
    const auto now = std::chrono::steady_clock::now();
    if (now - started >= wait) return fail(texts::signin_timed_out);
    if (cancel_requested(cancel)) return fail(texts::signin_cancelled);
    if (browser.failed()) return fail(texts::no_browser);

    while (pending.size() < connection_cap) {
      auto connection = listener->accept();
      if (!connection) {
        if (connection.error() == net::Listener::AcceptError::failed) return fail(texts::signin_unreachable);
        break;
      }
      Pending next{std::move(*connection), {}, now + request_budget};
      if (!next.connection.set_time_limits(io_limit, io_limit)) {
        reject(next);
        continue;
      }
      pending.push_back(std::move(next));
    }
    if (pending.empty()) {
      std::this_thread::sleep_for(idle_sleep);
      continue;
    }

    std::vector<net::Connection*> connections;
    for (auto& p : pending) connections.push_back(&p.connection);
    const auto ready = net::readable(connections, idle_sleep);
    for (std::size_t i = 0; i < pending.size(); ++i)
      if (ready[i]) read_some(pending[i]);

    const auto checked = std::chrono::steady_clock::now();
    for (auto it = pending.begin(); it != pending.end();) {
      const bool judged = it->ended || head_complete(it->request);
      if (!judged && checked < it->deadline) {
        ++it;
        continue;
      }
      std::optional<std::string> code;
      if (judged) code = read_callback(it->request, *state, *port);
      if (!code) {
        reject(*it);
        it = pending.erase(it);
        continue;
      }
      // One good callback ends the wait: nobody else gets to talk to this port.
      listener->close();
      net::Connection browser_connection = std::move(it->connection);
      pending.clear();
      auto ticket = exchange(client, settings.service_origin, *code, *verifier, *port);
      if (ticket)
        respond(browser_connection, status_ok, texts::page_signed_in);
      else
        respond(browser_connection, status_bad_request, texts::page_signin_failed);
      browser_connection.close();
      return ticket;
    }
  }
}

}  // namespace browser
