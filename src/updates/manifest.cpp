#include "updates/manifest.hpp"

#include <fstream>

#include "platform/crypto.hpp"
#include "platform/json.hpp"
#include "texts.hpp"
#include "updates/client.hpp"

namespace updates {

namespace {

Result<Artifact> read_artifact(const json::Value& value) {
  auto sha256 = json::string_field(value, "sha256");
  auto size = json::u64_field(value, "size");
  if (!sha256 || !size) return fail(json::invalid);
  return Artifact{*sha256, *size};
}

Result<Artifact> artifact_field(const json::Value& object, const char* key) {
  auto value = json::field(object, key);
  if (!value) return fail(value.error());
  return read_artifact(**value);
}

// Absent or null is none; any other value must be a whole record.
Result<std::optional<Artifact>> optional_artifact(const json::Value& object, const char* key) {
  const json::Value* value = json::optional_field(object, key);
  if (!value) return std::optional<Artifact>{};
  auto artifact = read_artifact(*value);
  if (!artifact) return fail(artifact.error());
  return std::optional<Artifact>{*artifact};
}

Result<std::optional<MacGame>> optional_mac_game(const json::Value& object) {
  const json::Value* value = json::optional_field(object, "mac_game");
  if (!value) return std::optional<MacGame>{};
  auto bundle = artifact_field(*value, "bundle");
  auto executable = artifact_field(*value, "executable");
  if (!bundle || !executable) return fail(json::invalid);
  return std::optional<MacGame>{MacGame{*bundle, *executable}};
}

Result<Release> read_release(std::string_view text) {
  auto doc = json::parse(text);
  if (!doc) return fail(doc.error());
  Release r;
  auto version = json::string_field(*doc, "version");
  auto platform = json::string_field(*doc, "platform");
  auto revision = json::u64_field(*doc, "revision");
  auto launcher_build = json::u64_field(*doc, "launcher_build");
  auto game = artifact_field(*doc, "game");
  auto launcher = artifact_field(*doc, "launcher");
  auto mac_bundle = optional_artifact(*doc, "mac_bundle");
  auto mac_executable = optional_artifact(*doc, "mac_executable");
  auto mac_game = optional_mac_game(*doc);
  if (!version || !platform || !revision || !launcher_build || !game || !launcher || !mac_bundle || !mac_executable ||
      !mac_game)
    return fail(json::invalid);
  return Release{*version, *platform, *revision, *launcher_build, *game, *launcher, *mac_bundle, *mac_executable,
                 *mac_game};
}

bool hex_digit(char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool well_formed(const Artifact& a) {
  if (a.sha256.size() != 64) return false;
  for (char c : a.sha256)
    if (!hex_digit(c)) return false;
  return a.size >= 1 && a.size <= artifact_limit;
}

bool well_formed(const std::optional<Artifact>& a) { return !a || well_formed(*a); }

bool acceptable(const Release& r) {
  if (r.platform != platform_tag || r.revision == 0 || r.launcher_build == 0) return false;
  if (!well_formed(r.game) || !well_formed(r.launcher) || !well_formed(r.mac_bundle) ||
      !well_formed(r.mac_executable))
    return false;
  return !r.mac_game || (well_formed(r.mac_game->bundle) && well_formed(r.mac_game->executable));
}

// The file's bytes, or nothing when it cannot be read or holds more than `cap` bytes (a file
// that grew, or a link to a large one, is not read past the cap).
std::optional<std::string> read_capped(const std::filesystem::path& file, std::size_t cap) {
  std::ifstream in(file, std::ios::binary);
  if (!in) return std::nullopt;
  std::string bytes(cap + 1, '\0');
  in.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (in.bad()) return std::nullopt;
  auto n = static_cast<std::size_t>(in.gcount());
  if (n > cap) return std::nullopt;
  bytes.resize(n);
  return bytes;
}

}  // namespace

Result<Envelope> Envelope::parse(std::string_view bytes) {
  auto doc = json::parse(bytes);
  if (!doc) return fail(doc.error());
  auto payload = json::string_field(*doc, "payload");
  auto signature = json::field(*doc, "signature");
  if (!payload || !signature || !(*signature)->is_array()) return fail(json::invalid);
  Envelope envelope{*payload, {}};
  envelope.signature.reserve((*signature)->size());
  for (const auto& element : **signature) {
    auto byte = json::as_u64(element);
    if (!byte || *byte > 255) return fail(json::invalid);
    envelope.signature.push_back(static_cast<std::uint8_t>(*byte));
  }
  return envelope;
}

Result<Release> verify(std::string_view bytes, const Settings& settings) {
  auto envelope = Envelope::parse(bytes);
  if (!envelope) return fail(texts::verification_failed);
  if (!crypto::ed25519_verify(settings.release_key, crypto::bytes_of(envelope->payload), envelope->signature))
    return fail(texts::verification_failed);
  auto release = read_release(envelope->payload);
  if (!release || !acceptable(*release)) return fail(texts::verification_failed);
  return release;
}

std::optional<Release> latest(const std::filesystem::path& directory, const Settings& settings) {
  std::error_code ec;
  std::filesystem::directory_iterator it(directory, ec);
  if (ec) return std::nullopt;
  std::optional<Release> newest;
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) break;
    const auto& path = it->path();
    if (path.extension() != ".json") continue;
    std::error_code meta;
    auto status = std::filesystem::symlink_status(path, meta);
    if (meta) continue;
    if (std::filesystem::is_regular_file(status)) {
      auto length = std::filesystem::file_size(path, meta);
      if (meta || length > manifest_limit) continue;
    } else if (!std::filesystem::is_symlink(status) || !std::filesystem::is_regular_file(path, meta)) {
      continue;  // a FIFO or device would block or never end; a link's target is read with the cap
    }
    auto bytes = read_capped(path, manifest_limit);
    if (!bytes) continue;
    auto release = verify(*bytes, settings);
    if (!release) continue;
    if (!newest || release->revision >= newest->revision) newest = std::move(*release);
  }
  return newest;
}

bool is_rollback(const Release& fetched, const Release& cached) {
  return cached.revision > fetched.revision || cached.launcher_build > fetched.launcher_build;
}

std::filesystem::path cache_path(const std::filesystem::path& root, std::uint64_t revision) {
  return root / (std::to_string(revision) + ".json");
}

std::string manifest_url(const std::string& service_origin) {
  return service_origin + "/releases/" + platform_tag + ".json";
}

Result<std::string> fetch_manifest(const net::ServiceClient& client, const std::string& ticket) {
  return get(client, manifest_url(client.service_origin()), ticket, manifest_limit);
}

}  // namespace updates
