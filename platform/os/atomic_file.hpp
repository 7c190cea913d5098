#pragma once
// The one way a file is written: under a temporary name of its own beside the final one,
// flushed to disk, then renamed over the final name, so a reader sees the old file or the whole
// new one. Every write picks a name no other write uses, so a temporary file left by a run that
// was killed never blocks a later one; sweeping such leftovers is the folder owner's.
#include <sys/types.h>

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/result.hpp"

namespace os {

// "<pid>-<8 hex digits>": the process id and a part drawn at random once per process, so a
// process id that comes round again (a fresh pid namespace, a reboot) never meets the names of
// an earlier run.
std::string process_tag();

// `path` with its extension replaced by "." + tag + ".part" (42.json -> 42.<tag>.part).
std::filesystem::path temp_path(const std::filesystem::path& path, std::string_view tag);

// A name of that form whose tag is "<pid>" or "<pid>-<hex>", as this and earlier writers made
// them.
bool is_temp_name(std::string_view name);

// Which leftovers a sweep removes: every temporary (only for a holder of the folder's lock,
// which makes each an orphan), or those whose process no longer runs.
enum class Leftovers { all, of_ended_processes };

// Removes the temporary files of this writer in `folder` (regular files only, nothing in
// subfolders, links never followed). Errors are ignored.
void remove_temporaries(const std::filesystem::path& folder, Leftovers which);

struct WriteOptions {
  mode_t mode = 0666;    // less the umask; a commit with `executable` gives exactly 0700
  bool durable = true;   // flush data, metadata and the folder; off for bytes that are checked
                         // again before every use and may simply be fetched again
};

// A file being written under a fresh temporary name: created exclusively, filled piece by piece,
// and either committed over its final name or removed. Destroying it uncommitted removes the
// temporary, so the final name is only ever replaced by a complete file.
class PendingFile {
 public:
  // Fails (and leaves nothing behind) when the temporary cannot be created.
  static Result<PendingFile, std::error_code> create(const std::filesystem::path& path, WriteOptions options = {});

  PendingFile(PendingFile&& other) noexcept;
  PendingFile& operator=(PendingFile&&) = delete;
  ~PendingFile();

  // Appends `bytes`. Writeback to the disk starts as the data accumulates, so the flush at
  // commit has little left to wait for.
  Result<void, std::error_code> write(std::span<const std::uint8_t> bytes);
  Result<void, std::error_code> write(std::string_view bytes);

  // The open temporary, for writers that fill it themselves (a copy, an archive library).
  int fd() const { return fd_; }
  const std::filesystem::path& temp() const { return temp_; }

  // `executable` gives mode 0700. Flushes data and metadata, closes, renames over the final
  // name and flushes its folder, so that the rename survives a crash too. On failure the
  // temporary is removed and the first error returned.
  Result<void, std::error_code> commit(bool executable = false);
  // The same, renamed to `path` instead (in the same folder): a name known only once the bytes
  // are, such as their digest.
  Result<void, std::error_code> commit_as(const std::filesystem::path& path, bool executable = false);

 private:
  PendingFile(std::filesystem::path path, std::filesystem::path temp, int fd, bool durable);
  void discard();

  std::filesystem::path path_;
  std::filesystem::path temp_;
  int fd_ = -1;
  bool durable_ = true;
  std::uint64_t written_ = 0;
  std::uint64_t writeback_from_ = 0;
};

// Writes `bytes` to `path` through a PendingFile.
Result<void, std::error_code> atomic_write(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                                           bool executable, WriteOptions options = {});
Result<void, std::error_code> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                           bool executable, WriteOptions options = {});

}  // namespace os
