#pragma once
// An earlier release of the data folder, as far as delta publishing needs it: its bundle index
// and any of its files rebuilt from its packs, for patches against them. The folder keeps the
// indexes of the last releases in releases/delta-history.json, newest first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quillmere/delta/bundle_index.hpp"

namespace service::delta {

inline constexpr std::size_t releases_patched_from = 3;

struct EarlierRelease {
  std::filesystem::path data;
  quillmere::delta::BundleIndex index;

  // The content of one of its files, checked against its digest; nothing when its packs are
  // gone or do not hold it.
  std::optional<std::vector<std::uint8_t>> rebuild(const quillmere::delta::Entry& entry) const;
};

// The earlier releases still readable, newest first (at most releases_patched_from).
std::vector<EarlierRelease> earlier_releases(const std::filesystem::path& data);

// Rewrites the history for the manifest about to be published with `payload`, before it is:
// `index` (when the release has one) goes first, marked with the payload's digest, and the
// newest releases_patched_from are kept. Until a manifest with that payload is what the folder
// serves, the entry does not count: a publish that fails after this write leaves no index of an
// unpublished release for the next one to patch from; the next write confirms or drops it.
bool remember_index(const std::filesystem::path& data, const std::optional<quillmere::delta::ArtifactRecord>& index,
                    std::string_view payload);

}  // namespace service::delta
