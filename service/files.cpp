/*
 * Wraps the platform's file calls for the service and turns their failures into an empty optional
 * or false, so callers learn that a call failed but not why.
 */
#include "service/files.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <vector>

#include "platform/os/regular_file.hpp"
#include "platform/os/atomic_file.hpp"

namespace service {

std::optional<std::string> read_file(const std::filesystem::path& path, std::size_t limit) {
  auto bytes = os::read_regular(path, limit);
  if (!bytes) return std::nullopt;
  return std::move(*bytes);
}

bool write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
  return os::atomic_write(path, bytes, false, {.mode = 0644}).has_value();
}

std::optional<FileDigest> file_digest(const std::filesystem::path& path) {
  auto fd = os::open_regular(path);
  if (!fd) return std::nullopt;
  // One buffer of 65536 bytes serves the whole read, so memory use does not grow with the file.
  std::vector<std::uint8_t> buffer(1 << 16);
  auto sha256 = os::sha256_of(*fd, buffer);
  // The size is what was read, where the digest ended.
  const off_t size = sha256 ? ::lseek(fd->get(), 0, SEEK_CUR) : -1;
  // A failed digest and a failed lseek both arrive here as -1.
  if (size < 0) return std::nullopt;
  return FileDigest{std::move(*sha256), static_cast<std::uint64_t>(size)};
}

}  // namespace service
