#pragma once
// The one way a file is written: a temporary name with the process id, flushed to disk, then
// renamed over the final name, so a reader sees the old file or the whole new one.
#include <cstdint>
#include <expected>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>

namespace updates {

// `path` with its extension replaced by ".<pid>.part" (42.json -> 42.<pid>.part).
std::filesystem::path temp_path(const std::filesystem::path& path);

// Writes `bytes` to `path`; `executable` gives mode 0700, else 0666 less the umask. A left-over
// temporary file of this process makes it fail without touching `path`.
std::expected<void, std::error_code> atomic_write(const std::filesystem::path& path,
                                                  std::span<const std::uint8_t> bytes, bool executable);
std::expected<void, std::error_code> atomic_write(const std::filesystem::path& path, std::string_view bytes,
                                                  bool executable);

}  // namespace updates
