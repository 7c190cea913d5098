#include "service/release_record.hpp"

#include <algorithm>

#include "platform/crypto.hpp"
#include "platform/json.hpp"

namespace service {
namespace {

json::Ordered artifact_json(const Artifact& a) {
  json::Ordered out = json::Ordered::object();
  out["sha256"] = a.sha256;
  out["size"] = a.size;
  return out;
}

std::optional<Artifact> artifact_from(const json::Value& value) {
  auto sha = json::string_field(value, "sha256");
  auto size = json::u64_field(value, "size");
  if (!sha || !size) return std::nullopt;
  bool hex = sha->size() == 64 && std::all_of(sha->begin(), sha->end(), [](char c) {
               return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
             });
  if (!hex || *size < 1 || *size > artifact_limit) return std::nullopt;
  return Artifact{*sha, *size};
}

// An optional artifact: absent and null are "none"; anything else must be well-formed.
bool optional_artifact(const json::Value& record, const char* key, std::optional<Artifact>& out) {
  const json::Value* value = json::optional_field(record, key);
  if (!value) return true;
  out = artifact_from(*value);
  return out.has_value();
}

}  // namespace

std::string payload_text(const ReleaseRecord& release) {
  json::Ordered out = json::Ordered::object();
  out["version"] = release.version;
  out["platform"] = platform_tag;
  out["revision"] = release.revision;
  out["launcher_build"] = release.launcher_build;
  out["game"] = artifact_json(release.game);
  out["launcher"] = artifact_json(release.launcher);
  if (release.mac_bundle) out["mac_bundle"] = artifact_json(*release.mac_bundle);
  if (release.mac_executable) out["mac_executable"] = artifact_json(*release.mac_executable);
  if (release.mac_game) {
    json::Ordered game = json::Ordered::object();
    game["bundle"] = artifact_json(release.mac_game->bundle);
    game["executable"] = artifact_json(release.mac_game->executable);
    out["mac_game"] = std::move(game);
  }
  return json::write(out);
}

std::string envelope_text(std::string_view payload, const Signature& signature) {
  json::Ordered out = json::Ordered::object();
  out["payload"] = std::string(payload);
  out["signature"] = json::Ordered::array();
  for (std::uint8_t byte : signature) out["signature"].push_back(byte);
  return json::write(out);
}

std::expected<ReleaseRecord, std::string> read_envelope(std::string_view text, const PublicKey& key) {
  using Error = std::unexpected<std::string>;
  auto doc = json::parse(text);
  if (!doc) return Error("the manifest is not valid JSON");
  auto payload = json::string_field(*doc, "payload");
  auto signature_value = json::field(*doc, "signature");
  if (!payload || !signature_value || !(*signature_value)->is_array())
    return Error("the manifest is not an envelope with a payload and a signature");
  std::vector<std::uint8_t> signature;
  for (const json::Value& byte : **signature_value) {
    auto value = json::as_u64(byte);
    if (!value || *value > 255) return Error("the manifest signature is not a list of bytes");
    signature.push_back(static_cast<std::uint8_t>(*value));
  }
  if (!crypto::ed25519_verify(key, crypto::bytes_of(*payload), signature))
    return Error("the manifest signature does not verify with the release key");

  auto record = json::parse(*payload);
  if (!record) return Error("the manifest payload is not valid JSON");
  ReleaseRecord release;
  auto version = json::string_field(*record, "version");
  auto platform = json::string_field(*record, "platform");
  auto revision = json::u64_field(*record, "revision");
  auto build = json::u64_field(*record, "launcher_build");
  auto game = json::field(*record, "game");
  auto launcher = json::field(*record, "launcher");
  if (!version || !platform || !revision || !build || !game || !launcher)
    return Error("the release record lacks a required key");
  if (*platform != platform_tag) return Error("the release is not for " + std::string(platform_tag));
  if (*revision == 0 || *build == 0) return Error("the release revision and launcher build must not be 0");
  auto game_artifact = artifact_from(**game);
  auto launcher_artifact = artifact_from(**launcher);
  if (!game_artifact || !launcher_artifact) return Error("the release names a malformed artifact");
  release.version = *version;
  release.revision = *revision;
  release.launcher_build = *build;
  release.game = *game_artifact;
  release.launcher = *launcher_artifact;
  if (!optional_artifact(*record, "mac_bundle", release.mac_bundle) ||
      !optional_artifact(*record, "mac_executable", release.mac_executable))
    return Error("the release names a malformed artifact");
  if (const json::Value* mac_game = json::optional_field(*record, "mac_game")) {
    auto bundle = json::field(*mac_game, "bundle");
    auto executable = json::field(*mac_game, "executable");
    auto bundle_artifact = bundle ? artifact_from(**bundle) : std::nullopt;
    auto executable_artifact = executable ? artifact_from(**executable) : std::nullopt;
    if (!bundle_artifact || !executable_artifact) return Error("the release names a malformed game bundle");
    release.mac_game = MacGame{*bundle_artifact, *executable_artifact};
  }
  return release;
}

std::vector<Artifact> artifacts_of(const ReleaseRecord& release) {
  std::vector<Artifact> all{release.game, release.launcher};
  if (release.mac_bundle) all.push_back(*release.mac_bundle);
  if (release.mac_executable) all.push_back(*release.mac_executable);
  if (release.mac_game) {
    all.push_back(release.mac_game->bundle);
    all.push_back(release.mac_game->executable);
  }
  std::vector<Artifact> unique;
  for (const Artifact& a : all)
    if (std::none_of(unique.begin(), unique.end(), [&](const Artifact& u) { return u.sha256 == a.sha256; }))
      unique.push_back(a);
  return unique;
}

}  // namespace service
