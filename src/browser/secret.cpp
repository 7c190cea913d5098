/*
 * Draws a sign-in attempt's random hex strings and hashes the verifier; the hash covers the hex
 * text, not the 32 raw bytes.
 */
#include "browser/secret.hpp"

#include <array>
#include <cstdint>

#include "platform/crypto.hpp"

namespace browser {

std::optional<std::string> secret() {
  std::array<std::uint8_t, 32> bytes{};
  if (!crypto::random_bytes(bytes)) return std::nullopt;
  return crypto::hex(bytes);
}

std::string challenge(std::string_view verifier) {
  return crypto::base64url(crypto::sha256(crypto::bytes_of(verifier)));
}

}  // namespace browser
