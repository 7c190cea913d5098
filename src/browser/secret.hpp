#pragma once
// The random values of one sign-in attempt and the PKCE challenge derived from the verifier.
#include <optional>
#include <string>
#include <string_view>

namespace browser {

// 32 bytes of the operating system's secure random source as 64 lower-case hex digits;
// nothing when the random source fails.
std::optional<std::string> secret();

// base64url (no padding) of SHA-256 over the verifier's ASCII bytes: 43 characters.
std::string challenge(std::string_view verifier);

}  // namespace browser
