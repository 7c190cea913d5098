#pragma once
// The signed release manifest between the game service and the launcher: an envelope whose
// `payload` string holds the release record as JSON, with the Ed25519 signature over the
// payload's bytes. The service writes it and checks its own; the launcher verifies what it
// fetches. Both read it here, so both hold a manifest to the same rules.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/hex.hpp"
#include "platform/result.hpp"

namespace quillmere::wire {

inline constexpr const char* platform_tag = "macos-arm64";
inline constexpr std::size_t manifest_limit = 8'192;
inline constexpr std::uint64_t artifact_limit = 134'217'728;  // 128 MiB

// One file of a release, named by its digest.
struct ArtifactRecord {
  std::string sha256;  // 64 hex digits as the manifest wrote them
  std::uint64_t size = 0;
  bool operator==(const ArtifactRecord&) const = default;
};

struct MacGameRecord {
  ArtifactRecord bundle;      // zip holding Quillmere.app
  ArtifactRecord executable;  // its Contents/MacOS/quillmere
  // The bundle index of delta updates (quillmere/delta/bundle_index.hpp); readers that do not
  // know it ignore the key and keep using the zip.
  std::optional<ArtifactRecord> index = std::nullopt;
  bool operator==(const MacGameRecord&) const = default;
};

struct ReleaseRecord {
  std::string version;
  std::string platform = platform_tag;
  std::uint64_t revision = 0;
  std::uint64_t launcher_build = 0;
  ArtifactRecord game;
  ArtifactRecord launcher;
  std::optional<ArtifactRecord> mac_bundle;
  std::optional<ArtifactRecord> mac_executable;
  std::optional<MacGameRecord> mac_game;
  // UTC seconds since the epoch after which the release information is out of date: the
  // release tool signs it again before then. Readers that do not know the key ignore it; a
  // record without it never goes out of date.
  std::optional<std::uint64_t> expires = std::nullopt;
  bool operator==(const ReleaseRecord&) const = default;
};

// The first problem found in a manifest.
enum class ManifestError {
  envelope_not_json,
  not_an_envelope,
  signature_not_bytes,
  signature_refused,
  payload_not_json,
  key_missing,
  wrong_platform,
  zero_counter,
  malformed_artifact,
  malformed_game_bundle,
  malformed_expiry,
};

// The problem in a few words, for the service's log; the launcher shows its own text.
const char* describe(ManifestError error);

template <typename T>
using ManifestResult = Result<T, ManifestError>;

// The manifest document: the release record as JSON text and its signature bytes.
struct Envelope {
  std::string payload;
  std::vector<std::uint8_t> signature;

  static ManifestResult<Envelope> parse(std::string_view bytes);
};

// The release in a manifest whose envelope is well formed, whose signature verifies under `key`
// over the payload as sent, and whose record keeps every rule: the platform tag, non-zero
// revision and launcher build, and every artifact present a 64-digit digest of 1 to
// 134,217,728 bytes. Otherwise the first problem found. `digits` are the digest letters taken:
// upper-case hex is a valid manifest for the launcher (its downloads then never match); the
// service names its stored files in lower case only.
ManifestResult<ReleaseRecord> open_manifest(std::string_view bytes, const std::array<std::uint8_t, 32>& key,
                                            hex::Case digits);

}  // namespace quillmere::wire
