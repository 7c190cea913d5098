/*
 * Cuts each file into chunks, gathers the chunks not seen before in an open block in memory, and
 * appends each full block, compressed, to a temporary pack file that becomes an artifact once it
 * is large enough. A chunk names its block, and a block its pack, by the position that one will
 * take in its list, so both lists must grow in the order things were opened. The lists are
 * complete only after finish(), which must follow the last add_file().
 */
#include "service/delta/pack_writer.hpp"

#include <fcntl.h>
#include <unistd.h>

#include "platform/crypto.hpp"
#include "platform/os/write_all.hpp"
#include "quillmere/delta/chunker.hpp"
#include "quillmere/delta/zstd_frames.hpp"
#include "service/data_folder.hpp"
#include "service/publish.hpp"

namespace service::delta {
namespace {

namespace fs = std::filesystem;

using os::write_all;

}  // namespace

PackWriter::PackWriter(fs::path data) : data_(std::move(data)) {}

// Drops a pack abandoned halfway; after a successful finish() there is no descriptor and no
// temporary file left to drop.
PackWriter::~PackWriter() {
  if (pack_fd_ >= 0) ::close(pack_fd_);
  std::error_code ec;
  if (!pack_temp_.empty()) fs::remove(pack_temp_, ec);
}

Result<std::vector<Chunk>, std::string> PackWriter::add_file(std::span<const std::uint8_t> bytes) {
  std::vector<Chunk> chunks;
  for (std::uint32_t length : quillmere::delta::chunk_lengths(bytes)) {
    auto piece = bytes.first(length);
    bytes = bytes.subspan(length);
    std::string sha = quillmere::delta::chunk_id(piece);
    // A chunk met before, in this file or an earlier one, reuses its recorded place and adds no
    // bytes.
    if (auto found = seen_.find(sha); found != seen_.end()) {
      chunks.push_back(found->second);
      continue;
    }
    if (open_block_.size() + length > quillmere::delta::block_raw_limit)
      TRY(close_block());
    // The open block will get the number blocks_.size(), and its length so far is the chunk's
    // offset: with 3 closed blocks and 5000 bytes gathered, that is block 3, offset 5000.
    Chunk chunk{sha, length, static_cast<std::uint32_t>(blocks_.size()), static_cast<std::uint32_t>(open_block_.size())};
    open_block_.insert(open_block_.end(), piece.begin(), piece.end());
    seen_.emplace(sha, chunk);
    chunks.push_back(std::move(chunk));
    if (open_block_.size() >= block_target)
      TRY(close_block());
  }
  return chunks;
}

Result<void, std::string> PackWriter::close_block() {
  if (open_block_.empty()) return {};
  if (pack_fd_ < 0) {
    pack_temp_ = DataFolder{data_}.artifacts() / (".pack-" + std::to_string(::getpid()));
    pack_fd_ = ::open(pack_temp_.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (pack_fd_ < 0) return fail("cannot write " + pack_temp_.string());
    pack_length_ = 0;
  }
  auto stored = quillmere::delta::compress(open_block_, block_level);
  if (stored.empty() || !write_all(pack_fd_, stored)) return fail("cannot write " + pack_temp_.string());
  // The offset is the pack length before this block is counted, and the digest covers the
  // compressed bytes.
  blocks_.push_back(Block{static_cast<std::uint32_t>(packs_.size()), pack_length_,
                          static_cast<std::uint32_t>(stored.size()), static_cast<std::uint32_t>(open_block_.size()),
                          crypto::sha256_hex(stored)});
  pack_length_ += stored.size();
  open_block_.clear();
  if (pack_length_ >= pack_target) return close_pack();
  return {};
}

Result<void, std::string> PackWriter::close_pack() {
  if (pack_fd_ < 0) return {};
  bool ok = ::fsync(pack_fd_) == 0;
  // Closes even when the fsync failed, so the descriptor is not leaked.
  ok = ::close(pack_fd_) == 0 && ok;
  pack_fd_ = -1;
  if (!ok) return fail("cannot write " + pack_temp_.string());
  auto stored = store_artifact(data_, pack_temp_);
  std::error_code ec;
  fs::remove(pack_temp_, ec);
  pack_temp_.clear();
  packs_.push_back(TRY(std::move(stored)));
  return {};
}

Result<void, std::string> PackWriter::finish() {
  // The block goes first, since it may still open a pack; if it also fills that pack, close_pack()
  // finds nothing to do.
  TRY(close_block());
  return close_pack();
}

}  // namespace service::delta
