#pragma once
// The game bundle "Quillmere.app" in the install root: installing the release's bundle, the
// check every game start must pass, and recognising a bundle the launcher may replace.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/net/http.hpp"
#include "platform/result.hpp"
#include "platform/settings.hpp"
#include "updates/artifact.hpp"
#include "updates/delta/delta_source.hpp"
#include "updates/manifest.hpp"

namespace updates::macos::game {

inline constexpr const char* bundle_name = "Quillmere.app";
inline constexpr const char* executable_in_bundle = "Contents/MacOS/quillmere";

// Fetches an artifact's bytes, reporting progress under `label`.
using Download = std::function<Result<std::vector<std::uint8_t>>(const Artifact& artifact, const char* label)>;

// The real download: the artifact from the service with the ticket, progress on `events`.
// With `root`, a download cut off is kept in the install root's fetched store and goes on from
// there the next time.
Download downloader(const net::ServiceClient& client, const std::string& ticket, const Events& events,
                    const std::optional<std::filesystem::path>& root = std::nullopt);

// The executable of an installed bundle of the release: the one in place when it passes
// verify_play, else the downloaded bundle (which must declare `game_sha256` as its
// QuillmereGameSHA256) with its Contents swapped in, or renamed into place when there is none.
// texts::game_folder_in_use when a Quillmere.app is there that the launcher does not manage;
// texts::check_permissions when it cannot be looked at or replaced.
// With `delta` and a release that names a bundle index, the bundle in place must also be current
// by the index, and a new one is built through the index first, the zip being the fallback.
Result<std::filesystem::path> prepare(const std::filesystem::path& root, const MacGame& mac_game,
                                      const std::string& game_sha256, const Download& download,
                                      const Settings& settings, delta::DeltaSource* delta = nullptr);

// The executable is Contents/MacOS/quillmere of a managed Quillmere.app with the expected size
// and digest, the bundle's names and icon are the game's and its signature holds; otherwise
// texts::verification_failed.
Result<void> verify_play(const std::filesystem::path& executable, const Artifact& expected, const Settings& settings);

// A real folder with a real Contents whose CFBundleIdentifier is the game's.
bool managed(const std::filesystem::path& bundle, const Settings& settings);

}  // namespace updates::macos::game
