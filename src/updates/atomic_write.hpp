#pragma once
// The one way a file is written: a temporary name with the process tag, flushed to disk, then
// renamed over the final name, so a reader sees the old file or the whole new one.
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

#include "platform/result.hpp"

namespace updates {

// `path` with its extension replaced by ".<process tag>.part" (42.json -> 42.<pid>-<random>.part).
std::filesystem::path temp_path(const std::filesystem::path& path);

// A file being written under temp_path(path): created exclusively, filled piece by piece, and
// either committed over `path` or removed. Destroying it uncommitted removes the temp, so
// `path` is only ever replaced by a complete, flushed file.
class PendingFile {
 public:
  // Fails (and leaves nothing behind) when the temp cannot be created, e.g. a left-over one.
  static Result<PendingFile, std::error_code> create(const std::filesystem::path& path);

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();

  // Appends `bytes`. Writeback to the disk starts as the data accumulates, so the flush at
  // commit has little left to wait for.
  Result<void, std::error_code> write(std::span<const std::uint8_t> bytes);

  // `executable` gives mode 0700. Flushes data and metadata, closes, renames over `path` and
  // flushes its folder, so that the rename survives a crash too.
  // On failure the temp is removed and the first error returned.
  Result<void, std::error_code> commit(bool executable);

 private:
  PendingFile(std::filesystem::path path, std::filesystem::path temp, int fd);
  void discard();

  std::filesystem::path path_;
  std::filesystem::path temp_;
  int fd_ = -1;
  std::uint64_t written_ = 0;
  std::uint64_t writeback_from_ = 0;
};

// Writes `bytes` to `path`; `executable` gives mode 0700, else 0666 less the umask. A left-over
// temporary file of this process makes it fail without touching `path`.
Result<void, std::error_code> atomic_write(const std::filesystem::path& path,
                                           std::span<const std::uint8_t> bytes, bool executable);
Result<void, std::error_code> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                           bool executable);

}  // namespace updates
