/*
 * Builds the sign-in address by plain appending, so signin_origin must not end in a slash, or the
 * path would start with two.
 */
#include "browser/signin_url.hpp"

namespace browser {

std::string signin_url(std::string_view signin_origin, bool create_account, std::uint16_t port,
                       std::string_view state, std::string_view challenge) {
  std::string url(signin_origin);
  url += create_account ? "/register" : "/login";
  url += "?port=";
  url += std::to_string(port);
  url += "&state=";
  url += state;
  url += "&code_challenge=";
  url += challenge;
  return url;
}

}  // namespace browser
