#include "quillmere/wire/release.hpp"

#include "platform/crypto.hpp"
#include "platform/json.hpp"

namespace quillmere::wire {

namespace {

constexpr const char* envelope_not_json = "the manifest is not valid JSON";
constexpr const char* not_an_envelope = "the manifest is not an envelope with a payload and a signature";
constexpr const char* signature_not_bytes = "the manifest signature is not a list of bytes";
constexpr const char* signature_refused = "the manifest signature does not verify with the release key";
constexpr const char* payload_not_json = "the manifest payload is not valid JSON";
constexpr const char* key_missing = "the release record lacks a required key";
constexpr const char* wrong_platform = "the release is not for macos-arm64";
constexpr const char* zero_counter = "the release revision and launcher build must not be 0";
constexpr const char* malformed_artifact = "the release names a malformed artifact";
constexpr const char* malformed_game_bundle = "the release names a malformed game bundle";

bool digest_digit(char c, DigestCase digits) {
  if ((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f')) return true;
  return digits == DigestCase::Any && c >= 'A' && c <= 'F';
}

// A file record with a 64-digit digest and a size within the artifact limit, or nothing.
std::optional<ArtifactRecord> artifact_from(const json::Value& value, DigestCase digits) {
  auto sha256 = json::string_field(value, "sha256");
  auto size = json::u64_field(value, "size");
  if (!sha256 || !size || sha256->size() != 64 || *size < 1 || *size > artifact_limit) return std::nullopt;
  for (char c : *sha256)
    if (!digest_digit(c, digits)) return std::nullopt;
  return ArtifactRecord{*sha256, *size};
}

// An optional artifact: absent and null are none; anything else must be well formed.
bool optional_artifact(const json::Value& record, const char* key, DigestCase digits,
                       std::optional<ArtifactRecord>& out) {
  const json::Value* value = json::optional_field(record, key);
  if (!value) return true;
  out = artifact_from(*value, digits);
  return out.has_value();
}

// Absent and null are none; otherwise both artifacts are required and well formed.
bool optional_mac_game(const json::Value& record, DigestCase digits, std::optional<MacGameRecord>& out) {
  const json::Value* value = json::optional_field(record, "mac_game");
  if (!value) return true;
  auto bundle = json::field(*value, "bundle");
  auto executable = json::field(*value, "executable");
  auto bundle_artifact = bundle ? artifact_from(**bundle, digits) : std::nullopt;
  auto executable_artifact = executable ? artifact_from(**executable, digits) : std::nullopt;
  if (!bundle_artifact || !executable_artifact) return false;
  out = MacGameRecord{*bundle_artifact, *executable_artifact};
  return optional_artifact(*value, "index", digits, out->index);
}

Result<ReleaseRecord> read_release(std::string_view payload, DigestCase digits) {
  auto record = json::parse(payload);
  if (!record) return fail(payload_not_json);
  auto version = json::string_field(*record, "version");
  auto platform = json::string_field(*record, "platform");
  auto revision = json::u64_field(*record, "revision");
  auto launcher_build = json::u64_field(*record, "launcher_build");
  auto game = json::field(*record, "game");
  auto launcher = json::field(*record, "launcher");
  if (!version || !platform || !revision || !launcher_build || !game || !launcher) return fail(key_missing);
  if (*platform != platform_tag) return fail(wrong_platform);
  if (*revision == 0 || *launcher_build == 0) return fail(zero_counter);
  auto game_artifact = artifact_from(**game, digits);
  auto launcher_artifact = artifact_from(**launcher, digits);
  if (!game_artifact || !launcher_artifact) return fail(malformed_artifact);
  ReleaseRecord release{*version, *platform, *revision, *launcher_build, *game_artifact, *launcher_artifact, {}, {}, {}};
  if (!optional_artifact(*record, "mac_bundle", digits, release.mac_bundle) ||
      !optional_artifact(*record, "mac_executable", digits, release.mac_executable))
    return fail(malformed_artifact);
  if (!optional_mac_game(*record, digits, release.mac_game)) return fail(malformed_game_bundle);
  return release;
}

}  // namespace

Result<Envelope> Envelope::parse(std::string_view bytes) {
  auto doc = json::parse(bytes);
  if (!doc) return fail(envelope_not_json);
  auto payload = json::string_field(*doc, "payload");
  auto signature = json::field(*doc, "signature");
  if (!payload || !signature || !(*signature)->is_array()) return fail(not_an_envelope);
  Envelope envelope{*payload, {}};
  envelope.signature.reserve((*signature)->size());
  for (const auto& element : **signature) {
    auto byte = json::as_u64(element);
    if (!byte || *byte > 255) return fail(signature_not_bytes);
    envelope.signature.push_back(static_cast<std::uint8_t>(*byte));
  }
  return envelope;
}

Result<ReleaseRecord> open_manifest(std::string_view bytes, const std::array<std::uint8_t, 32>& key,
                                    DigestCase digits) {
  auto envelope = Envelope::parse(bytes);
  if (!envelope) return fail(envelope.error());
  if (!crypto::ed25519_verify(key, crypto::bytes_of(envelope->payload), envelope->signature))
    return fail(signature_refused);
  return read_release(envelope->payload, digits);
}

}  // namespace quillmere::wire
