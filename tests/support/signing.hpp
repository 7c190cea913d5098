#pragma once
// Test manifests signed with the development release key.
#include <array>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "platform/settings.hpp"

namespace test_updates {

// Ed25519 over `message` with the private key in the PEM file `key_path`.
std::string sign(const std::string& message, const std::string& key_path);
std::array<std::uint8_t, 32> public_key(const std::string& key_path);

// {"payload": payload, "signature": [bytes...]}
std::string envelope(const std::string& payload, const std::string& signature);

// A valid release payload for tests to alter; digests are lower-case and sizes small.
nlohmann::ordered_json release_payload(std::uint64_t revision = 7, std::uint64_t launcher_build = 16);

// The payload serialised and signed with the development release key.
std::string signed_manifest(const nlohmann::ordered_json& payload);

// Settings that trust the development CA and release key, for a service at `origin`.
Settings dev_settings(const std::string& origin = "https://127.0.0.1:1");

}  // namespace test_updates
