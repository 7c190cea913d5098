#pragma once
// Publishing a release into a service data folder: every file stored under its digest, then the
// manifest envelope signed with the release key over the exact payload bytes.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "platform/result.hpp"
#include "service/release_record.hpp"
#include "service/signing_key.hpp"

namespace service {

inline constexpr std::uint64_t default_lifetime_days = 14;
inline constexpr std::uint64_t seconds_per_day = 86'400;

struct PublishRequest {
  std::filesystem::path data;
  std::filesystem::path game_bundle;                     // a sealed Quillmere.app
  std::filesystem::path launcher;                        // the stand-alone launcher executable
  std::optional<std::filesystem::path> launcher_bundle;  // a sealed Quillmere Launcher.app
  std::string version;
  std::uint64_t revision = 0;
  std::uint64_t launcher_build = 0;
  SigningKey key;
  // Publishes a lower revision or launcher build than the published release, for a deliberate
  // reset: launchers that hold the published one refuse it.
  bool allow_rollback = false;
  // Also publish the bundle index of delta updates (mac_game.index) with its packs and patches.
  bool delta_index = true;
  // The manifest expires this many days from now: launchers refuse it a day after that, so it
  // must be refreshed (signed again) before then.
  std::uint64_t lifetime_days = default_lifetime_days;
};

// The published release, or a message naming the problem, which says that the previous release
// is still served: every file is written before the manifest, whose write is the one moment of
// publishing. A release that launchers holding the published one would refuse as a rollback is
// a problem too.
Result<ReleaseRecord, std::string> publish(const PublishRequest& request);

// Signs the published manifest again with `expires` `lifetime_days` from now; every other value
// (the counters, the files) stays. The refreshed release, or a message naming the problem (the
// manifest served is unchanged then).
Result<ReleaseRecord, std::string> refresh(const std::filesystem::path& data, const SigningKey& key,
                                           std::uint64_t lifetime_days);

// Copies a file into the data folder's store under its digest (kept if already there).
Result<Artifact, std::string> store_artifact(const std::filesystem::path& data, const std::filesystem::path& file);

}  // namespace service
