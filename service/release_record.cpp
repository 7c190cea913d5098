/*
 * Turns a release record into the signed text that launchers read, and back. payload_text writes
 * the record, the caller signs exactly those bytes, and envelope_text wraps them with the
 * signature. read_envelope takes such a text apart again with the public key.
 */
#include "service/release_record.hpp"

#include <algorithm>

#include "platform/json.hpp"
#include "quillmere/wire/artifact_record.hpp"

namespace service {

using quillmere::wire::artifact_json;

std::string payload_text(const ReleaseRecord& release) {
  json::Ordered out = json::Ordered::object();
  out["version"] = release.version;
  out["platform"] = release.platform;
  out["revision"] = release.revision;
  out["launcher_build"] = release.launcher_build;
  out["game"] = artifact_json(release.game);
  out["launcher"] = artifact_json(release.launcher);
  // Optional parts are left out altogether when absent, not written as null.
  if (release.mac_bundle) out["mac_bundle"] = artifact_json(*release.mac_bundle);
  if (release.mac_executable) out["mac_executable"] = artifact_json(*release.mac_executable);
  if (release.mac_game) {
    json::Ordered game = json::Ordered::object();
    game["bundle"] = artifact_json(release.mac_game->bundle);
    game["executable"] = artifact_json(release.mac_game->executable);
    if (release.mac_game->index) game["index"] = artifact_json(*release.mac_game->index);
    out["mac_game"] = std::move(game);
  }
  if (release.expires) out["expires"] = *release.expires;
  return json::write(out);
}

std::string envelope_text(std::string_view payload, const Signature& signature) {
  json::Ordered out = json::Ordered::object();
  // The payload goes in as a JSON string, not a nested object, so that parsing gives back the very
  // bytes that were signed.
  out["payload"] = std::string(payload);
  out["signature"] = json::Ordered::array();
  for (std::uint8_t byte : signature) out["signature"].push_back(byte);
  return json::write(out);
}

Result<ReleaseRecord, std::string> read_envelope(std::string_view text, const PublicKey& key) {
  auto release = quillmere::wire::open_manifest(text, key, hex::Case::lower);
  // rollback_problem takes a failure as nothing to compare with, while refresh stops on it.
  if (!release) return fail(std::string(quillmere::wire::describe(release.error())));
  return *release;
}

std::vector<Artifact> artifacts_of(const ReleaseRecord& release) {
  std::vector<Artifact> all{release.game, release.launcher};
  if (release.mac_bundle) all.push_back(*release.mac_bundle);
  if (release.mac_executable) all.push_back(*release.mac_executable);
  if (release.mac_game) {
    all.push_back(release.mac_game->bundle);
    all.push_back(release.mac_game->executable);
    if (release.mac_game->index) all.push_back(*release.mac_game->index);
  }
  std::vector<Artifact> unique;
  // The first of equal digests is kept, in order. A record made by publish names the game
  // executable twice, as game and under mac_game, yet it is listed once.
  for (const Artifact& a : all)
    if (std::none_of(unique.begin(), unique.end(), [&](const Artifact& u) { return u.sha256 == a.sha256; }))
      unique.push_back(a);
  return unique;
}

}  // namespace service
