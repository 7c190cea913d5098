#pragma once
// How each file of the new bundle is made: cloned from an installed file with its digest,
// patched from an installed file with a patch's base digest, or put together from chunks, those
// found in the installed file at the same path taken from there and the rest from blocks.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "quillmere/delta/bundle_index.hpp"
#include "updates/delta/installed_bundle.hpp"

namespace updates::delta {

enum class Way { Link, Clone, Patch, Chunks };

struct FilePlan {
  Way way = Way::Chunks;
  std::filesystem::path source;  // Clone: the file; Patch: its base; Chunks: installed file or empty
  const quillmere::delta::Patch* patch = nullptr;
  std::vector<std::optional<std::uint64_t>> local;  // Chunks: offset of each chunk in `source`
};

struct Plan {
  std::vector<FilePlan> files;         // one per index entry
  std::vector<std::uint32_t> blocks;   // the blocks the chunks and patches need, each once
  std::vector<const quillmere::delta::Patch*> patches;  // those fetched whole (not in a patch pack)
  std::uint64_t reused_bytes = 0;
};

Plan make_plan(const quillmere::delta::BundleIndex& index, const InstalledBundle& installed);

}  // namespace updates::delta
