#pragma once
// The sign-in web site: the query the launcher opens it with, its HTML pages, and the redirect
// back to the launcher's loopback listener.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "service/form.hpp"

namespace service {

// The launcher's "port", "state" and "code_challenge" (URL-safe base64 of a SHA-256: 43
// characters). The state is echoed back into a URL, so only URL-safe characters are taken.
struct SigninQuery {
  std::uint16_t port = 0;
  std::string state;
  std::string challenge;
};

std::optional<SigninQuery> signin_query(const Form& fields);

enum class SigninPage { Login, Register };

// The page with its form; `notice` (may be empty) explains why the player sees it again.
std::string form_page(SigninPage page, const SigninQuery& query, std::string_view notice, std::string_view username);
// A page that only says something, for requests without a valid sign-in query.
std::string notice_page(std::string_view notice);

// http://127.0.0.1:<port>/callback?code=<code>&state=<state>
std::string callback_url(const SigninQuery& query, const std::string& code);

std::string html_escape(std::string_view text);

}  // namespace service
