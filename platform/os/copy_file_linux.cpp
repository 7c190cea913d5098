/*
 * Tries the cheapest way first, a clone of the blocks, and falls back to copying ranges;
 * share_file only adds a hard link.
 */
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/copy_file.hpp"

namespace os {

bool copy_whole_file(int in, int out, std::uint64_t size) {
  if (::ioctl(out, FICLONE, in) == 0) return true;  // the same blocks, on btrfs and xfs
  std::uint64_t left = size;
  while (left > 0) {
    ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, left, 0);
    if (n < 0 && errno == EINTR) continue;
    // Zero means `in` ended before `size` bytes were copied; without this check the loop would
    // never end.
    if (n <= 0) return false;
    left -= static_cast<std::uint64_t>(n);
  }
  return true;
}

bool share_file(const std::filesystem::path& from, const std::filesystem::path& to) {
  return ::linkat(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), 0) == 0;
}

}  // namespace os
