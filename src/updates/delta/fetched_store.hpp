#pragma once
// What a delta update has fetched, kept in one folder of the install root
// (".quillmere-delta") under the digests of the bytes, until the install succeeds. A run cut
// anywhere resumes with what is there: every whole piece was verified when it took its name
// (atomic writes) and is verified again before it is trusted, and a piece cut off on the way
// is kept as "<digest>.partial", the bytes that arrived, to be asked for from there on.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/os/fd.hpp"
#include "platform/result.hpp"
#include "updates/delta/errors.hpp"

namespace updates::delta {

class FetchedStore {
 public:
  explicit FetchedStore(const std::filesystem::path& root);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path path(const std::string& sha256) const { return folder_ / sha256; }
  std::filesystem::path partial_path(const std::string& sha256) const { return folder_ / (sha256 + ".partial"); }

  // A regular file of that digest and size is there (only the name and size are looked at).
  bool has(const std::string& sha256, std::uint64_t size) const;

  // A file of that digest and size is there and its bytes have that digest. Whatever else is at
  // the name (a piece damaged since, a link, a FIFO) is removed, so that it is fetched again.
  bool verified(const std::string& sha256, std::uint64_t size) const;

  // The file's bytes when they have this digest.
  std::optional<std::vector<std::uint8_t>> read(const std::string& sha256, std::uint64_t size) const;

  // Keeps verified bytes under their digest: written under a temporary name, then renamed, so a
  // name only ever holds whole bytes. Not flushed one by one (a fetch writes thousands): after
  // a power cut a name may hold garbage, which verified() and read() refuse, and the same run
  // fetches it again.
  Result<void> put(const std::string& sha256, std::span<const std::uint8_t> bytes) const;

  // The partial file of a piece, opened for reading and appending (made when there is none);
  // what was there and is not a regular file goes first. Never more than `size` bytes are kept:
  // a longer one starts again.
  Result<os::Fd, Error> open_partial(const std::string& sha256, std::uint64_t size) const;
  // The partial file, now whole and verified, takes the piece's name.
  Result<void, Error> adopt_partial(const std::string& sha256) const;
  void drop_partial(const std::string& sha256) const;
  // The bytes kept of a piece cut off on the way (fewer than `size`), or none.
  std::vector<std::uint8_t> partial(const std::string& sha256, std::uint64_t size) const;
  // Bytes that arrived of a piece cut off on the way, kept for the next request.
  void keep_partial(const std::string& sha256, std::span<const std::uint8_t> bytes) const;

  // Creates the folder; when something else is at its name (a file, a FIFO, a link, a folder
  // the launcher cannot use), that is removed (never followed) and the folder made again.
  // Error::disk when it cannot be.
  Result<void, Error> open() const;

  // Removes everything in the folder that `keep` does not name (partial files are kept along
  // with their pieces' names, and the whole zip's): what an older update left, and
  // temporaries of runs that were cut off.
  void prune(const std::set<std::string>& keep) const;

  // After an install: the folder and everything in it.
  void forget() const;

 private:
  std::filesystem::path folder_;
};

// Removes what is at `path` without following a link there: a file, a link, a FIFO, or a folder
// with everything in it (made readable first where it was not).
void remove_entry(const std::filesystem::path& path);

}  // namespace updates::delta
