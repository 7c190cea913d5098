#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include "platform/os/flush.hpp"

namespace os {

int flush_to_disk(int fd) {
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
  // File systems without it (network shares, some external drives) refuse F_FULLFSYNC as not
  // supported; fsync is the most they offer. Any other error, EIO above all, is the flush failing.
  if (errno != ENOTSUP && errno != EINVAL) return -1;
  return ::fsync(fd);
}

// macOS has no call that starts writeback without waiting; flush_to_disk does it all.
void start_writeback(int, std::uint64_t, std::uint64_t) {}

// fsync hands a file's data and metadata to the drive, which may still hold them in its cache:
// the one F_FULLFSYNC after all of them empties that cache for every file at once.
int flush_file_data(int fd) { return ::fsync(fd); }

int flush_folder_entries(int fd) { return ::fsync(fd); }

int flush_volume(int fd) { return flush_to_disk(fd); }

}  // namespace os
