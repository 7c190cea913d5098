#pragma once
// What the fuzz targets share: a check that turns a broken promise into a crash the fuzzer
// reports, signing with the build tree's development keys, and a scratch folder of the process.
#include <array>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>

namespace fuzz {

// Prints `what` and aborts when `holds` is false.
void require(bool holds, const char* what);

// The input bytes as text.
inline std::string_view text_of(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

// Ed25519 signature (64 bytes) of `message` with the private key in a PEM file of the build tree.
std::string sign(std::string_view message, const char* key_path);

// The 32-byte Ed25519 private seed and public key of such a PEM file.
std::array<std::uint8_t, 32> private_seed(const char* key_path);
std::array<std::uint8_t, 32> public_key(const char* key_path);

// A folder of this process below the temporary folder, emptied on every call.
const std::filesystem::path& fresh_scratch();

// The symbolic link's target, followed from the link's own folder through every link on the
// way, lies inside `root` (a canonical path). Dangling targets count: the last missing part is
// placed where the existing part leads.
bool link_ends_inside(const std::filesystem::path& root, const std::filesystem::path& link);

// Every symbolic link below `folder` ends inside it.
bool links_end_inside(const std::filesystem::path& folder);

// Every byte sequence is valid UTF-8.
bool valid_utf8(std::string_view text);

}  // namespace fuzz
