/*
 * Chooses for each index entry the way that fetches least, trying a link, a whole installed file,
 * a patch and then chunks. What has to be fetched is gathered on the way, each block and each
 * whole patch once. The plan keeps pointers to the index's patches, so the index must outlive it
 * unchanged.
 */
#include "updates/delta/plan.hpp"

#include <set>
#include <unordered_map>

#include "platform/crypto.hpp"
#include "quillmere/delta/chunker.hpp"

namespace updates::delta {
namespace {

using quillmere::delta::Entry;

// Offsets of the installed file's chunks by digest.
std::unordered_map<std::string, std::uint64_t> chunks_of(const std::filesystem::path& file) {
  std::unordered_map<std::string, std::uint64_t> found;
  auto mapped = MappedFile::open(file);
  if (!mapped) return found;
  auto bytes = mapped->bytes();
  std::uint64_t at = 0;
  for (std::uint32_t length : quillmere::delta::chunk_lengths(bytes)) {
    // A repeated chunk keeps its first offset: lengths 100, 50, 100 with equal first and last give
    // offsets 0 and 100.
    found.try_emplace(quillmere::delta::chunk_id(bytes.subspan(at, length)), at);
    at += length;
  }
  return found;
}

}  // namespace

Plan make_plan(const quillmere::delta::BundleIndex& index, const InstalledBundle& installed) {
  Plan plan;
  std::set<std::uint32_t> blocks;
  std::set<std::string> patches;
  for (const Entry& entry : index.entries) {
    FilePlan file;
    if (entry.link) {
      file.way = Way::Link;
    } else if (auto same = installed.with_digest(entry.sha256)) {
      file.way = Way::Clone;
      file.source = *same;
      plan.reused_bytes += entry.size;
    } else {
      // The first patch whose base is installed wins. Entries sharing a patch digest add it to
      // plan.patches once, so compare digests there, not pointers.
      for (const auto& patch : entry.patches)
        if (auto base = installed.with_digest(patch.base)) {
          file.way = Way::Patch;
          file.source = *base;
          file.patch = &patch;
          // In a patch pack it is a block, fetched in a range with its neighbours.
          if (patch.block)
            blocks.insert(*patch.block);
          else if (patches.insert(patch.patch.sha256).second)
            plan.patches.push_back(&patch);
          break;
        }
      if (file.way != Way::Patch) {
        file.way = Way::Chunks;
        std::unordered_map<std::string, std::uint64_t> local;
        // With no file at this path the map stays empty and every chunk comes from a block.
        if (auto old = installed.at(entry.path)) {
          local = chunks_of(*old);
          file.source = *old;
        }
        for (const auto& chunk : entry.chunks) {
          auto found = local.find(chunk.id);
          if (found != local.end()) {
            // One element per chunk, in the entry's order; an empty one means the chunk comes from
            // its block.
            file.local.push_back(found->second);
            plan.reused_bytes += chunk.length;
          } else {
            file.local.push_back(std::nullopt);
            blocks.insert(chunk.block);
          }
        }
      }
    }
    plan.files.push_back(std::move(file));
  }
  // The set leaves the block numbers ascending and without repeats.
  plan.blocks.assign(blocks.begin(), blocks.end());
  return plan;
}

}  // namespace updates::delta
