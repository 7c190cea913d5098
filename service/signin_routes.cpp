// The sign-in web site: login and register pages with their forms. A successful sign-in sends the
// browser to the launcher's loopback listener with a one-time code; everything else gets a page.
#include "quillmere/wire/wire.hpp"
#include "service/client_address.hpp"
#include "service/http_answers.hpp"
#include "service/routes.hpp"
#include "service/service_state.hpp"
#include "service/signin_pages.hpp"
#include "service/texts.hpp"

namespace service {
namespace {

constexpr std::size_t password_min = 8, password_max = 256;
constexpr const char* too_many_sign_ins = "Too many sign-in attempts. Wait a minute, then try again.";

std::size_t characters(const std::string& text) {
  return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
  }));
}

std::string field_or_empty(const Form& form, const char* name) {
  auto found = form.find(name);
  return found == form.end() ? std::string() : found->second;
}

void send_to_launcher(ServiceState& state, const SigninQuery& query, const std::string& username,
                      httplib::Response& res) {
  auto code = state.sessions.issue_code(username, query.port, query.challenge);
  if (!code) return html_answer(res, 503, notice_page(texts::site_unavailable));
  html_answer(res, 303, "");
  res.set_header("Location", callback_url(query, *code));
}

void show_page(SigninPage page, const httplib::Request& req, httplib::Response& res) {
  auto form = parse_form(query_of(req.target));
  auto query = form ? signin_query(*form) : std::nullopt;
  if (!query) return html_answer(res, 400, notice_page(texts::site_invalid_link));
  html_answer(res, 200, form_page(page, *query, "", ""));
}

void too_many(SigninPage page, const SigninQuery& query, const std::string& username, Admission turned,
              httplib::Response& res) {
  html_answer(res, 429, form_page(page, query, too_many_sign_ins, username));
  res.set_header("Retry-After", std::to_string(turned.retry_after.count()));
}

void log_in(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  auto form = parse_form(req.body);
  auto query = form ? signin_query(*form) : std::nullopt;
  if (!query) return html_answer(res, 400, notice_page(texts::site_invalid_link));
  std::string username = field_or_empty(*form, "username");
  const std::string address = address_key(client_address(req, state.trusted_proxies));
  // The account is counted together with the address, so guesses from elsewhere never slow its
  // owner; the address alone too, so one address cannot guess its way through many accounts.
  const std::string account_here = username + "\n" + address;
  // Turned away before any password work, so guessing costs the guesser time, not the service.
  // The attempt counts as failed until the password is found right.
  Admission admitted = state.logins_by_account.admit(account_here);
  if (admitted) {
    admitted = state.logins_by_address.admit(address);
    if (!admitted) state.logins_by_account.forgive(account_here);
  }
  if (!admitted) return too_many(SigninPage::Login, *query, username, admitted, res);
  Checked checked = state.accounts.check(username, field_or_empty(*form, "password"));
  if (checked == Checked::Match) state.logins_by_account.clear(account_here);
  if (checked == Checked::Failed) state.logins_by_account.forgive(account_here);
  if (checked != Checked::Mismatch) state.logins_by_address.forgive(address);
  switch (checked) {
    case Checked::Match: return send_to_launcher(state, *query, username, res);
    case Checked::Mismatch:
      return html_answer(res, 401, form_page(SigninPage::Login, *query, texts::site_wrong_password, username));
    case Checked::Failed: return html_answer(res, 503, notice_page(texts::site_unavailable));
  }
}

void register_account(ServiceState& state, const httplib::Request& req, httplib::Response& res) {
  auto form = parse_form(req.body);
  auto query = form ? signin_query(*form) : std::nullopt;
  if (!query) return html_answer(res, 400, notice_page(texts::site_invalid_link));
  std::string username = field_or_empty(*form, "username");
  std::string password = field_or_empty(*form, "password");
  auto again = [&](int status, const char* notice) {
    html_answer(res, status, form_page(SigninPage::Register, *query, notice, username));
  };
  if (!quillmere::wire::username_ok(username)) return again(400, texts::site_bad_username);
  std::size_t length = characters(password);
  if (length < password_min || length > password_max) return again(400, texts::site_bad_password);
  // Every try that gets as far as hashing counts, made or not: each costs the service a hash.
  const std::string address = address_key(client_address(req, state.trusted_proxies));
  if (Admission admitted = state.registrations.admit(address); !admitted)
    return too_many(SigninPage::Register, *query, username, admitted, res);
  switch (state.accounts.add(username, password)) {
    case Added::Ok: return send_to_launcher(state, *query, username, res);
    case Added::Taken: return again(409, texts::site_name_taken);
    case Added::Failed:
      state.registrations.forgive(address);
      return html_answer(res, 503, notice_page(texts::site_unavailable));
  }
}

}  // namespace

void add_signin_routes(httplib::Server& server, ServiceState& state) {
  server.Get("/login", [](const httplib::Request& req, httplib::Response& res) {
    show_page(SigninPage::Login, req, res);
  });
  server.Get("/register", [](const httplib::Request& req, httplib::Response& res) {
    show_page(SigninPage::Register, req, res);
  });
  server.Post("/login", [&state](const httplib::Request& req, httplib::Response& res) { log_in(state, req, res); });
  server.Post("/register", [&state](const httplib::Request& req, httplib::Response& res) {
    register_account(state, req, res);
  });
}

}  // namespace service
