/*
 * Repeats write() until the span is empty, dropping after each call the bytes the system took.
 */
#include "platform/os/write_all.hpp"

#include <unistd.h>

#include <cerrno>

namespace os {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return false;
    if (n == 0) {
      // A write that returns 0 sets no errno, and callers are promised one.
      errno = EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(n));
  }
  return true;
}

bool write_all(int fd, std::string_view bytes) {
  return write_all(fd, {reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

}  // namespace os
