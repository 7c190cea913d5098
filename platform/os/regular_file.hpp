#pragma once
// Reading files that someone else may have placed: under HOME, in the install root, inside a
// bundle. A FIFO or a device at such a path would block an ordinary open (or never end), so the
// open does not wait and anything but a regular file is refused before a byte is read.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <span>
#include <string>
#include <system_error>

#include "platform/os/fd.hpp"
#include "platform/result.hpp"

namespace os {

enum class Links { follow, refuse };

// A read-only descriptor of the regular file at `path`, in ordinary blocking mode. The error is
// the open's (no_such_file_or_directory for a missing file; a link with Links::refuse fails as
// the system says), or invalid_argument when the path holds something other than a regular file.
Result<Fd, std::error_code> open_regular(const std::filesystem::path& path, Links links = Links::follow);

// Up to `buffer.size()` bytes from `fd`, retrying interrupted reads; 0 at the end of the file.
Result<std::size_t, std::error_code> read_some(const Fd& fd, std::span<std::uint8_t> buffer);

// The SHA-256 (lower-case hex) of what is left to read from `fd`, read through `buffer`; nothing
// when a read fails or more than `limit` bytes come.
std::optional<std::string> sha256_of(const Fd& fd, std::span<std::uint8_t> buffer,
                                     std::uint64_t limit = std::numeric_limits<std::uint64_t>::max());

// The whole regular file; file_too_large when it holds more than `limit` bytes (a file that
// grows while it is read is not read past the limit).
Result<std::string, std::error_code> read_regular(const std::filesystem::path& path,
                                                  std::size_t limit = std::numeric_limits<std::size_t>::max(),
                                                  Links links = Links::follow);

}  // namespace os
