/*
 * Takes a release manifest from raw bytes to a typed record, stopping at the first problem.
 * open_manifest splits the envelope, verifies the signature over the payload string, and only then
 * lets read_release parse that string as JSON of its own. The digests in the record, required or
 * optional, all go through artifact_from, so one choice of hex case holds for the whole release.
 */
#include "quillmere/wire/release.hpp"

#include "platform/crypto.hpp"
#include "platform/hex.hpp"
#include "platform/json.hpp"
#include "quillmere/wire/artifact_record.hpp"

namespace quillmere::wire {

namespace {

using enum ManifestError;

// A file record with a 64-digit digest and a size within the artifact limit, or nothing.
std::optional<ArtifactRecord> artifact_from(const json::Value& value, hex::Case digits) {
  return read_artifact(value, artifact_limit, digits);
}

// An optional artifact: absent and null are none; anything else must be well formed.
bool optional_artifact(const json::Value& record, const char* key, hex::Case digits,
                       std::optional<ArtifactRecord>& out) {
  const json::Value* value = json::optional_field(record, key);
  if (!value) return true;
  out = artifact_from(*value, digits);
  return out.has_value();
}

// Absent and null are none; otherwise both artifacts are required and well formed.
bool optional_mac_game(const json::Value& record, hex::Case digits, std::optional<MacGameRecord>& out) {
  const json::Value* value = json::optional_field(record, "mac_game");
  if (!value) return true;
  auto bundle = json::field(*value, "bundle");
  auto executable = json::field(*value, "executable");
  // The field lookup gives an optional pointer, hence the two stars. A missing key becomes an
  // empty artifact and fails the same test below as a malformed one.
  auto bundle_artifact = bundle ? artifact_from(**bundle, digits) : std::nullopt;
  auto executable_artifact = executable ? artifact_from(**executable, digits) : std::nullopt;
  if (!bundle_artifact || !executable_artifact) return false;
  out = MacGameRecord{*bundle_artifact, *executable_artifact};
  // `out` is already filled when a bad index makes this false, so the caller must drop the record,
  // as read_release does.
  return optional_artifact(*value, "index", digits, out->index);
}

ManifestResult<ReleaseRecord> read_release(std::string_view payload, hex::Case digits) {
  auto record = json::parse(payload);
  if (!record) return fail(payload_not_json);
  auto version = json::string_field(*record, "version");
  auto platform = json::string_field(*record, "platform");
  auto revision = json::u64_field(*record, "revision");
  auto launcher_build = json::u64_field(*record, "launcher_build");
  auto game = json::field(*record, "game");
  auto launcher = json::field(*record, "launcher");
  // This asks only whether each field could be read: a revision of 0 passes here and is refused
  // below as zero_counter.
  if (!version || !platform || !revision || !launcher_build || !game || !launcher) return fail(key_missing);
  if (*platform != platform_tag) return fail(wrong_platform);
  if (*revision == 0 || *launcher_build == 0) return fail(zero_counter);
  auto game_artifact = artifact_from(**game, digits);
  auto launcher_artifact = artifact_from(**launcher, digits);
  if (!game_artifact || !launcher_artifact) return fail(malformed_artifact);
  // The values go in by position, so they must follow the field order of ReleaseRecord. The three
  // empty ones are the Mac fields filled below; `expires` keeps its default of none.
  ReleaseRecord release{*version, *platform, *revision, *launcher_build, *game_artifact, *launcher_artifact, {}, {}, {}};
  if (!optional_artifact(*record, "mac_bundle", digits, release.mac_bundle) ||
      !optional_artifact(*record, "mac_executable", digits, release.mac_executable))
    return fail(malformed_artifact);
  if (!optional_mac_game(*record, digits, release.mac_game)) return fail(malformed_game_bundle);
  // Absent and null are none; anything else must be a whole number of seconds.
  if (const json::Value* expires = json::optional_field(*record, "expires")) {
    auto seconds = json::as_u64(*expires);
    if (!seconds) return fail(malformed_expiry);
    // The time is only stored, not compared with the clock, so a release already out of date still
    // opens and the caller has to judge it.
    release.expires = *seconds;
  }
  return release;
}

}  // namespace

const char* describe(ManifestError error) {
  // There is no default case, so a compiler that warns about unhandled enumerators points out a
  // new error without a text.
  switch (error) {
    case envelope_not_json: return "the manifest is not valid JSON";
    case not_an_envelope: return "the manifest is not an envelope with a payload and a signature";
    case signature_not_bytes: return "the manifest signature is not a list of bytes";
    case signature_refused: return "the manifest signature does not verify with the release key";
    case payload_not_json: return "the manifest payload is not valid JSON";
    case key_missing: return "the release record lacks a required key";
    case wrong_platform: return "the release is not for macos-arm64";
    case zero_counter: return "the release revision and launcher build must not be 0";
    case malformed_artifact: return "the release names a malformed artifact";
    case malformed_game_bundle: return "the release names a malformed game bundle";
    case malformed_expiry: return "the release's expires is not a number of seconds";
  }
  return "the manifest is not valid";
}

ManifestResult<Envelope> Envelope::parse(std::string_view bytes) {
  auto doc = json::parse(bytes);
  if (!doc) return fail(envelope_not_json);
  auto payload = json::string_field(*doc, "payload");
  auto signature = json::field(*doc, "signature");
  if (!payload || !signature || !(*signature)->is_array()) return fail(not_an_envelope);
  Envelope envelope{*payload, {}};
  envelope.signature.reserve((*signature)->size());
  for (const auto& element : **signature) {
    auto byte = json::as_u64(element);
    // The range is tested before the cast: 255 is kept, while 256 would otherwise wrap to 0.
    if (!byte || *byte > 255) return fail(signature_not_bytes);
    envelope.signature.push_back(static_cast<std::uint8_t>(*byte));
  }
  return envelope;
}

ManifestResult<ReleaseRecord> open_manifest(std::string_view bytes, const std::array<std::uint8_t, 32>& key,
                                            hex::Case digits) {
  auto envelope = Envelope::parse(bytes);
  TRY(envelope);
  // The check covers the payload string exactly as taken from the envelope; writing the JSON anew
  // could change spacing or key order and so the signed bytes.
  if (!crypto::ed25519_verify(key, crypto::bytes_of(envelope->payload), envelope->signature))
    return fail(signature_refused);
  return read_release(envelope->payload, digits);
}

}  // namespace quillmere::wire
