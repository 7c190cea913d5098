#pragma once
// What a delta update has fetched, kept in one folder of the install root
// (".quillmere-delta") under the digests of the bytes, until the install succeeds. A run cut
// anywhere resumes with what is there: every file in it was complete and verified when it took
// its name (atomic writes), and is verified again before it is used.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "platform/result.hpp"

namespace updates::delta {

class FetchedStore {
 public:
  explicit FetchedStore(const std::filesystem::path& root);

  const std::filesystem::path& folder() const { return folder_; }
  std::filesystem::path path(const std::string& sha256) const { return folder_ / sha256; }

  // A file of that digest and size is there (its content is checked where it is used).
  bool has(const std::string& sha256, std::uint64_t size) const;

  // The file's bytes when they have this digest.
  std::optional<std::vector<std::uint8_t>> read(const std::string& sha256, std::uint64_t size) const;

  // Keeps verified bytes under their digest: written under a temporary name, then renamed, so a
  // name only ever holds whole bytes. Not flushed one by one (a fetch writes thousands): after
  // a power cut a name may hold garbage, which read() refuses and the next run fetches again.
  Result<void> put(const std::string& sha256, std::span<const std::uint8_t> bytes) const;

  // Creates the folder; texts::check_permissions when it cannot be.
  Result<void> open() const;

  // Removes everything in the folder that `keep` does not name: what an older update left,
  // and temporaries of runs that were cut off.
  void prune(const std::set<std::string>& keep) const;

  // After an install: the folder and everything in it.
  void forget() const;

 private:
  std::filesystem::path folder_;
};

}  // namespace updates::delta
