/*
 * Turns a password into a storable scrypt record and checks a password against one. Both ways go
 * through derive, so its bounds on the cost hold for new and stored hashes alike. A check uses the
 * record's own cost and salt, so old records keep working when the default cost changes.
 */
#include "service/password.hpp"

#include <array>
#include <vector>

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include "platform/crypto.hpp"
#include "platform/hex.hpp"

namespace service {
namespace {

constexpr std::size_t hash_bytes = 32;
// OpenSSL refuses a cost that needs more: n = 2^20 with r = 8 is within derive's ranges but takes
// 128 * n * r = 1 GiB.
constexpr std::uint64_t max_memory = 256u << 20;

std::optional<std::vector<std::uint8_t>> from_hex(std::string_view text) {
  if (text.size() % 2) return std::nullopt;
  std::vector<std::uint8_t> out;
  for (std::size_t i = 0; i < text.size(); i += 2) {
    int value = 0;
    for (char c : text.substr(i, 2)) {
      int d = hex::is_digit(c, hex::Case::lower) ? hex::value(c) : -1;
      if (d < 0) return std::nullopt;
      value = value * 16 + d;
    }
    out.push_back(static_cast<std::uint8_t>(value));
  }
  return out;
}

// scrypt needs n to be a power of two, which n & (n - 1) shows: 32768 & 32767 is 0.
bool derive(std::string_view password, std::span<const std::uint8_t> salt, std::uint64_t n, std::uint64_t r,
            std::uint64_t p, std::span<std::uint8_t> out) {
  // Bounded so that a damaged accounts file cannot ask for unbounded memory or time.
  if (n < 2 || (n & (n - 1)) || n > (1u << 20) || r < 1 || r > 32 || p < 1 || p > 16) return false;
  return EVP_PBE_scrypt(password.data(), password.size(), salt.data(), salt.size(), n, r, p, max_memory, out.data(),
                        out.size()) == 1;
}

}  // namespace

std::optional<PasswordHash> hash_password(std::string_view password) {
  std::array<std::uint8_t, 16> salt{};
  std::array<std::uint8_t, hash_bytes> hash{};
  if (!crypto::random_bytes(salt) || !derive(password, salt, scrypt_n, scrypt_r, scrypt_p, hash)) return std::nullopt;
  return PasswordHash{scrypt_n, scrypt_r, scrypt_p, crypto::hex(salt), crypto::hex(hash)};
}

bool password_matches(const PasswordHash& stored, std::string_view password) {
  auto salt = from_hex(stored.salt);
  auto expected = from_hex(stored.hash);
  // The length is checked first because the comparison reads hash_bytes bytes from expected.
  if (!salt || !expected || expected->size() != hash_bytes) return false;
  std::array<std::uint8_t, hash_bytes> hash{};
  if (!derive(password, *salt, stored.n, stored.r, stored.p, hash)) return false;
  // Takes the same time wherever the first difference lies.
  return CRYPTO_memcmp(hash.data(), expected->data(), hash_bytes) == 0;
}

}  // namespace service
