#pragma once
// The bundle seal: our Linux form of a deep, strict code signature.
//
// Contents/_CodeSignature/Seal.json lists every file and symbolic link of the bundle (relative
// path, kind, mode, SHA-256 or link target); Seal.sig is the Ed25519 signature of the exact
// bytes of Seal.json. Directories are implied by their entries; the _CodeSignature folder itself
// is not listed and may hold nothing but those two files.
#include <array>
#include <cstdint>
#include <filesystem>

#include "platform/result.hpp"

namespace bundle::seal {

enum class Error {
  unreadable,    // the bundle cannot be read
  unsealable,    // it holds an entry that a seal cannot describe
  unwritable,    // the seal cannot be written
  unusable_key,  // the signing key cannot be used
};

// The error in a sentence, for the release tool's log.
const char* describe(Error error);

// Seals the bundle with the Ed25519 private key (its 32-byte seed), replacing an older seal.
// Fails (unsealable) for anything a seal cannot describe: an empty directory, a device, a socket
// or pipe, a symbolic link that points outside the bundle, or a name that is not UTF-8.
Result<void, Error> write(const std::filesystem::path& bundle_dir, const std::array<std::uint8_t, 32>& private_key);

// True exactly when the signature verifies under the public key, every listed entry is present
// and identical (kind, mode, content or target), and nothing else is in the bundle.
bool verify(const std::filesystem::path& bundle_dir, const std::array<std::uint8_t, 32>& public_key);

}  // namespace bundle::seal
