#include <fcntl.h>
#include <unistd.h>

#include "platform/os/flush.hpp"

namespace os {

int flush_to_disk(int fd) { return ::fsync(fd); }

void start_writeback(int fd, std::uint64_t from, std::uint64_t length) {
  (void)::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

}  // namespace os
