#pragma once
// SHA-256, Ed25519 verification, base64url and secure random bytes on OpenSSL.
#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace crypto {

// 64 lower-case hex digits of SHA-256.
std::string sha256_hex(std::span<const std::uint8_t> bytes);
std::string sha256_hex(std::string_view bytes);
std::array<std::uint8_t, 32> sha256(std::span<const std::uint8_t> bytes);

// Incremental SHA-256, for hashing data as it arrives.
class Sha256 {
 public:
  Sha256();
  ~Sha256();
  Sha256(const Sha256&) = delete;
  Sha256& operator=(const Sha256&) = delete;
  void update(std::span<const std::uint8_t> bytes);
  std::string hex();  // finishes the digest; call once

 private:
  void* ctx_;
};

// RFC 8032 Ed25519. A signature of any length but 64 bytes fails.
bool ed25519_verify(const std::array<std::uint8_t, 32>& public_key, std::span<const std::uint8_t> message,
                    std::span<const std::uint8_t> signature);

// Base64 with the URL-safe alphabet, no padding.
std::string base64url(std::span<const std::uint8_t> bytes);

// The operating system's secure random source; false when it fails.
bool random_bytes(std::span<std::uint8_t> out);

// Lower-case hex of bytes.
std::string hex(std::span<const std::uint8_t> bytes);

inline std::span<const std::uint8_t> bytes_of(std::string_view s) {
  return {reinterpret_cast<const std::uint8_t*>(s.data()), s.size()};
}

}  // namespace crypto
