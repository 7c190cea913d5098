#pragma once
// The signed release manifest: its records, the signature check, the rollback rule and the cache
// of accepted manifests in the install root.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "platform/settings.hpp"
#include "quillmere/wire/release.hpp"
#include "updates/artifact.hpp"

namespace updates {

using quillmere::wire::manifest_limit;
using quillmere::wire::platform_tag;

// The records as the manifest's reader returns them; the service writes the same ones.
using MacGame = quillmere::wire::MacGameRecord;
using Release = quillmere::wire::ReleaseRecord;

// The manifest document: the release record as JSON text and its Ed25519 signature.
using Envelope = quillmere::wire::Envelope;

// The release in the bytes when the envelope is well formed, signed with `release_key` over the
// payload as sent, and every rule of an accepted release holds. texts::verification_failed
// otherwise.
Result<Release> verify(std::string_view bytes, const Settings& settings);

// The newest verified release among the *.json files of `directory` of at most 8,192 bytes;
// nothing when there is none. Never fails: unreadable or invalid files count as absent.
std::optional<Release> latest(const std::filesystem::path& directory, const Settings& settings);

// A fetched release older than the cached one in revision or in launcher build is refused.
bool is_rollback(const Release& fetched, const Release& cached);

// How far a player's clock may be behind before a release is out of date: a day.
inline constexpr std::uint64_t clock_allowance = 86'400;

// The release's `expires` passed more than the clock allowance before `now` (UTC seconds since
// the epoch). A release without `expires` is never out of date.
bool out_of_date(const Release& release, std::uint64_t now);

// The system clock in UTC seconds since the epoch.
std::uint64_t utc_seconds();

// root/<revision>.json
std::filesystem::path cache_path(const std::filesystem::path& root, std::uint64_t revision);

// origin + "/releases/macos-arm64.json"
std::string manifest_url(const std::string& service_origin);

// The manifest GET with the bearer ticket, classified and capped at 8,192 bytes.
Result<std::string> fetch_manifest(const net::ServiceClient& client, const std::string& ticket);

}  // namespace updates
