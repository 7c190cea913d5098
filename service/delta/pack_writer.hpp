#pragma once
// Writes the chunks of a release into packs: each distinct chunk once, neighbouring chunks
// together in one zstd frame (a block) of about `block_target` bytes, blocks one after another
// in pack files of about `pack_target` bytes, each pack then stored as an artifact.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/result.hpp"
#include "quillmere/delta/bundle_index.hpp"

namespace service::delta {

using quillmere::delta::Block;
using quillmere::delta::Chunk;

// Measured (README, "Delta updates"): frames over runs of neighbouring chunks cost less than
// one frame per chunk, and about this size keeps a changed chunk from costing much around it.
inline constexpr std::size_t block_target = 128 << 10;
inline constexpr std::uint64_t pack_target = 32u << 20;
inline constexpr int block_level = 12;

class PackWriter {
 public:
  explicit PackWriter(std::filesystem::path data);
  ~PackWriter();
  PackWriter(const PackWriter&) = delete;
  PackWriter& operator=(const PackWriter&) = delete;

  // The chunks of one file, stored unless already there.
  Result<std::vector<Chunk>, std::string> add_file(std::span<const std::uint8_t> bytes);

  // Closes the last block and pack; the packs and blocks for the index.
  Result<void, std::string> finish();
  const std::vector<quillmere::delta::ArtifactRecord>& packs() const { return packs_; }
  const std::vector<Block>& blocks() const { return blocks_; }

 private:
  Result<void, std::string> close_block();
  Result<void, std::string> close_pack();

  std::filesystem::path data_;
  std::unordered_map<std::string, Chunk> seen_;
  std::vector<std::uint8_t> open_block_;
  int pack_fd_ = -1;
  std::filesystem::path pack_temp_;
  std::uint64_t pack_length_ = 0;
  std::vector<quillmere::delta::ArtifactRecord> packs_;
  std::vector<Block> blocks_;
};

}  // namespace service::delta
