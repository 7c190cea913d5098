#pragma once
// An earlier release of the data folder, as far as delta publishing needs it: its bundle index
// and any of its files rebuilt from its packs, for patches against them. The folder keeps the
// indexes of the last releases in releases/delta-history.json, newest first.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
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

// Puts `index` first in the history, keeping the newest releases_patched_from.
bool remember_index(const std::filesystem::path& data, const quillmere::delta::ArtifactRecord& index);

}  // namespace service::delta
