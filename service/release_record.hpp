#pragma once
// The signed release manifest as the service publishes it: the release record carried as the
// `payload` string of an envelope, with the Ed25519 signature over the payload's bytes.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/result.hpp"
#include "service/signing_key.hpp"

namespace service {

inline constexpr const char* platform_tag = "macos-arm64";
inline constexpr std::size_t envelope_limit = 8192;
inline constexpr std::uint64_t artifact_limit = 134217728;

struct Artifact {
  std::string sha256;  // lower-case hex; also the file's name in the store
  std::uint64_t size = 0;
};

struct MacGame {
  Artifact bundle;      // zip holding Quillmere.app
  Artifact executable;  // Contents/MacOS/quillmere
};

struct ReleaseRecord {
  std::string version;
  std::uint64_t revision = 0;
  std::uint64_t launcher_build = 0;
  Artifact game;
  Artifact launcher;
  std::optional<Artifact> mac_bundle;
  std::optional<Artifact> mac_executable;
  std::optional<MacGame> mac_game;
};

// Compact JSON of the record, keys in their documented order, absent parts left out.
std::string payload_text(const ReleaseRecord& release);
std::string envelope_text(std::string_view payload, const Signature& signature);

// The release inside an envelope whose signature verifies under the key, with the platform tag,
// non-zero counters and well-formed artifacts; a message naming the problem otherwise.
std::expected<ReleaseRecord, std::string> read_envelope(std::string_view text, const PublicKey& key);

// Every artifact the release names (a file named twice is listed once).
std::vector<Artifact> artifacts_of(const ReleaseRecord& release);

}  // namespace service
