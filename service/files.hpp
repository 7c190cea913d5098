#pragma once
// Small file helpers of the service and its tools.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace service {

// The whole file when it is a regular file of at most `limit` bytes.
std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t limit);

// Writes beside the target under a temporary name, flushes to disk and renames over the target,
// so a reader sees the old file or the new one, never a part.
bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes);

// SHA-256 (lower-case hex) and size of a file, read in chunks.
struct FileDigest {
  std::string sha256;
  std::uint64_t size = 0;
};
std::optional<FileDigest> file_digest(const std::filesystem::path& path);

}  // namespace service
