#pragma once
// Build settings: chosen per deployment, compiled in by build_settings(); tests pass their own.
#include <array>
#include <cstdint>
#include <string>

struct Settings {
  std::string service_origin;            // https://host[:port], no path, no trailing slash
  std::string signin_origin;             // origin of the sign-in web site
  std::string trust_root;                // PEM text of the one trusted CA certificate
  std::array<std::uint8_t, 32> release_key{};       // Ed25519 public key of release manifests
  std::array<std::uint8_t, 32> code_signing_key{};  // Ed25519 public key of bundle seals
  std::string launcher_bundle_id;
  std::string game_bundle_id;
  std::string browser_command;           // opens a URL; only its exit status is read
  std::string team_id;                   // macOS: the Apple Team ID whose certificate signs the launcher and the game
  std::uint64_t min_revision = 0;        // lowest release revision accepted, cache or none; 0: no floor
};

// The values compiled into this build.
const Settings& build_settings();

// 64 hex digits to 32 bytes; false when the text is not exactly that.
bool parse_key_hex(const std::string& hex, std::array<std::uint8_t, 32>& out);
