#pragma once
// scrypt password hashes: a fresh random salt per account, the cost kept beside the hash so it
// can be raised later.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace service {

struct PasswordHash {
  std::uint64_t n = 0, r = 0, p = 0;
  std::string salt;  // hex
  std::string hash;  // hex
};

// Cost of new hashes: 32 MiB of memory per hash.
inline constexpr std::uint64_t scrypt_n = 1u << 15, scrypt_r = 8, scrypt_p = 1;

// Nothing when the random source or scrypt fails.
std::optional<PasswordHash> hash_password(std::string_view password);
// False also for a stored record whose cost is out of range.
bool password_matches(const PasswordHash& stored, std::string_view password);

}  // namespace service
