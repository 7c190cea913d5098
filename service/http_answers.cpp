/*
 * Writes the JSON, HTML and empty answers of the handlers and checks the ticket a request carries.
 * The three answer functions forbid caching, as answers may depend on who asks. authorized() has
 * already written the refusal when it returns false, so a handler must then return without
 * answering again.
 */
#include "service/http_answers.hpp"

#include "quillmere/wire/wire.hpp"

namespace service {
namespace {

void no_store(httplib::Response& res) { res.set_header("Cache-Control", "no-store"); }

}  // namespace

void json_answer(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  no_store(res);
  res.set_content(body, "application/json");
}

void html_answer(httplib::Response& res, int status, const std::string& body) {
  res.status = status;
  no_store(res);
  // The redirect to the launcher carries the one-time code: no referrer may leak it, and no other
  // site may frame the form.
  res.set_header("Referrer-Policy", "no-referrer");
  // Blocks scripts, images and other loads, leaving only inline styles; default-src does not
  // govern where forms are sent, so the form still works.
  res.set_header("Content-Security-Policy", "default-src 'none'; style-src 'unsafe-inline'; frame-ancestors 'none'");
  res.set_header("X-Content-Type-Options", "nosniff");
  res.set_content(body, "text/html; charset=utf-8");
}

void empty_answer(httplib::Response& res, int status) {
  res.status = status;
  no_store(res);
}

std::string bearer_ticket(const httplib::Request& req) {
  // A repeated header is refused, so there is no question which ticket counts.
  if (req.get_header_value_count("Authorization") != 1) return {};
  std::string value = req.get_header_value("Authorization");
  constexpr std::string_view scheme = "Bearer ";
  if (!value.starts_with(scheme)) return {};
  std::string ticket = value.substr(scheme.size());
  return quillmere::wire::ticket_ok(ticket) ? ticket : std::string();
}

bool authorized(Sessions& sessions, const httplib::Request& req, httplib::Response& res) {
  std::string ticket = bearer_ticket(req);
  // An absent or malformed ticket counts as Unknown without asking the sessions.
  TicketState state = ticket.empty() ? TicketState::Unknown : sessions.check(ticket);
  if (state == TicketState::Valid) return true;
  // Handled before the challenge header is set: the ticket may be good, so the client is not asked
  // for another.
  if (state == TicketState::Unavailable) {
    empty_answer(res, 503);
    return false;
  }
  res.set_header("WWW-Authenticate", "Bearer");
  empty_answer(res, state == TicketState::Ended ? 403 : 401);
  return false;
}

}  // namespace service
