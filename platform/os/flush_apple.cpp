#include <fcntl.h>
#include <unistd.h>

#include "platform/os/flush.hpp"

namespace os {

int flush_to_disk(int fd) {
  if (::fcntl(fd, F_FULLFSYNC) == 0) return 0;
  // File systems without it (network shares, some external drives) refuse F_FULLFSYNC;
  // fsync is the most they offer.
  return ::fsync(fd);
}

// macOS has no call that starts writeback without waiting; flush_to_disk does it all.
void start_writeback(int, std::uint64_t, std::uint64_t) {}

}  // namespace os
