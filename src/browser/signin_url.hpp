#pragma once
// The address of the sign-in page the browser is sent to.
#include <cstdint>
#include <string>
#include <string_view>

namespace browser {

// signin_origin + "/login" (or "/register" when creating an account) + "?port=…&state=…&
// code_challenge=…". Every value is digits, hex or base64url, so nothing needs escaping.
std::string signin_url(std::string_view signin_origin, bool create_account, std::uint16_t port,
                       std::string_view state, std::string_view challenge);

}  // namespace browser
