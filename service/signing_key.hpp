#pragma once
// Ed25519 keys of the release tools: PEM files as the openssl tool writes them (PKCS#8 private
// keys, SubjectPublicKeyInfo public keys).
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>

#include "platform/result.hpp"

namespace service {

using PublicKey = std::array<std::uint8_t, 32>;
using Signature = std::array<std::uint8_t, 64>;

struct SigningKey {
  std::array<std::uint8_t, 32> seed{};  // the raw private key
  PublicKey public_key{};
};

Result<SigningKey, std::string> load_signing_key(const std::filesystem::path& pem);
// The public key of a PEM file holding either a private or a public Ed25519 key.
Result<PublicKey, std::string> load_public_key(const std::filesystem::path& pem);
Result<SigningKey, std::string> generate_signing_key();

// The 64-byte Ed25519 signature of the message.
Result<Signature, std::string> sign(const SigningKey& key, std::span<const std::uint8_t> message);

// Writes NAME.key (private, mode 0600), NAME.pub (PEM) and NAME.pub.hex (64 hex digits) into the
// folder; never overwrites an existing file.
Result<void, std::string> write_key_pair(const SigningKey& key, const std::filesystem::path& folder,
                                         const std::string& name);

}  // namespace service
