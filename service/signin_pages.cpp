/*
 * Checks the launcher's sign-in query and turns it into HTML pages and the callback address.
 * signin_query is the gate: the other functions take a SigninQuery as already checked and put its
 * state into URLs without percent-encoding. Each form carries the query in hidden fields, and its
 * link to the other page carries it in the address, so a failed attempt or a switch between login
 * and registration keeps the port, state and challenge.
 */
#include "service/signin_pages.hpp"

#include <algorithm>

#include "service/texts.hpp"

namespace service {
namespace {

// Accepts 1 to 65535 in plain decimal. Refusing a leading zero rules out port 0 and second
// spellings such as 080. Five digits reach 99999 at most, so value cannot overflow before the
// range check, which then stops 65536.
std::optional<std::uint16_t> port_number(const std::string& text) {
  if (text.empty() || text.size() > 5 || text[0] == '0') return std::nullopt;
  unsigned value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + static_cast<unsigned>(c - '0');
  }
  if (value > 65535) return std::nullopt;
  return static_cast<std::uint16_t>(value);
}

// The pointer leads into the form and is valid only as long as the form is; null means the field
// is missing.
const std::string* field(const Form& fields, const char* name) {
  auto found = fields.find(name);
  return found == fields.end() ? nullptr : &found->second;
}

std::string query_text(const SigninQuery& q) {
  return "port=" + std::to_string(q.port) + "&state=" + q.state + "&code_challenge=" + q.challenge;
}

constexpr const char* style =
    "body{background:#081b2a;color:#fff4da;font:18px system-ui,sans-serif;margin:0;padding:12vh 5vw;"
    "text-align:center}h1{font-family:Georgia,serif;color:#ffda86;font-weight:normal}"
    "form{display:inline-block;text-align:left;background:#0f2a40;padding:24px 32px;border-radius:12px;"
    "border:1px solid #35577a}label{display:block;margin:14px 0 6px}"
    "input{font:inherit;width:18em;padding:6px 8px;border-radius:6px;border:1px solid #35577a;"
    "background:#f8f1df;color:#081b2a}button{font:inherit;margin-top:20px;padding:8px 20px;border:0;"
    "border-radius:6px;background:#ffda86;color:#081b2a;cursor:pointer}"
    ".notice{color:#ff9c86}a{color:#9cd2ff}";

// The title is escaped here, but body is inserted as finished markup, so callers must escape the
// text they put into it.
std::string page(std::string_view title, std::string_view body) {
  std::string out =
      "<!doctype html><html lang=en><head><meta charset=utf-8>"
      "<meta name=viewport content='width=device-width'><title>";
  out += html_escape(title);
  out += "</title><style>";
  out += style;
  out += "</style></head><body><h1>";
  out += html_escape(title);
  out += "</h1>";
  out += body;
  out += "</body></html>";
  return out;
}

}  // namespace

std::optional<SigninQuery> signin_query(const Form& fields) {
  const std::string* port = field(fields, "port");
  const std::string* state = field(fields, "state");
  const std::string* challenge = field(fields, "code_challenge");
  if (!port || !state || !challenge) return std::nullopt;
  auto number = port_number(*port);
  if (!number || state->empty() || state->size() > 256 || !std::all_of(state->begin(), state->end(), unreserved))
    return std::nullopt;
  // A SHA-256 has 256 bits, and at 6 bits a character that takes 43 characters without padding.
  // Dot and tilde may stand in a URL but are not in the base64url alphabet.
  bool challenge_ok = challenge->size() == 43 && std::all_of(challenge->begin(), challenge->end(), [](char c) {
                        return unreserved(c) && c != '.' && c != '~';
                      });
  if (!challenge_ok) return std::nullopt;
  return SigninQuery{*number, *state, *challenge};
}

std::string form_page(SigninPage kind, const SigninQuery& query, std::string_view notice, std::string_view username) {
  bool login = kind == SigninPage::Login;
  std::string body;
  if (!notice.empty()) body += "<p class=notice role=alert>" + html_escape(notice) + "</p>";
  body += std::string("<form method=post action='") + (login ? "/login" : "/register") + "'>";
  body += "<input type=hidden name=port value='" + std::to_string(query.port) + "'>";
  // The attributes are in single quotes, which html_escape also replaces, so a value cannot end
  // its attribute early.
  body += "<input type=hidden name=state value='" + html_escape(query.state) + "'>";
  body += "<input type=hidden name=code_challenge value='" + html_escape(query.challenge) + "'>";
  body += std::string("<label for=username>") + texts::site_username_label + "</label>";
  // The length and pattern limits only guide the browser; register_account checks what is actually
  // submitted.
  body += "<input id=username name=username required maxlength=20 pattern='[A-Za-z0-9_]{1,20}' "
          "autocomplete=username autocapitalize=none spellcheck=false autofocus value='" +
          html_escape(username) + "'>";
  body += std::string("<label for=password>") + texts::site_password_label + "</label>";
  // The minimum length is given only when registering, where a new password is chosen.
  body += std::string("<input id=password name=password type=password required maxlength=256 ") +
          (login ? "autocomplete=current-password" : "minlength=8 autocomplete=new-password") + ">";
  body += std::string("<div><button id=submit type=submit>") +
          (login ? texts::site_login_button : texts::site_register_button) + "</button></div></form>";
  // Escaping turns the ampersands between the parameters into entities, which the browser decodes
  // again before it follows the link.
  body += std::string("<p><a id=switch href='") + (login ? "/register?" : "/login?") + html_escape(query_text(query)) +
          "'>" + (login ? texts::site_to_register : texts::site_to_login) + "</a></p>";
  return page(login ? texts::site_login_heading : texts::site_register_heading, body);
}

std::string notice_page(std::string_view notice) {
  return page("Quillmere", "<p class=notice role=alert>" + html_escape(notice) + "</p>");
}

// Nothing is encoded here: the state passed signin_query, and a code from issue_code consists of
// hex digits.
std::string callback_url(const SigninQuery& query, const std::string& code) {
  return "http://127.0.0.1:" + std::to_string(query.port) + "/callback?code=" + code + "&state=" + query.state;
}

// Covers both kinds of quote, so the result fits element text and quoted attributes alike. Going
// byte by byte leaves UTF-8 intact, since its multi-byte sequences contain no ASCII bytes.
std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      case '\'': out += "&#39;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace service
