#include <fcntl.h>
#include <unistd.h>

#include "platform/os/flush.hpp"

namespace os {

int flush_to_disk(int fd) { return ::fsync(fd); }

void start_writeback(int fd, std::uint64_t from, std::uint64_t length) {
  (void)::sync_file_range(fd, static_cast<off_t>(from), static_cast<off_t>(length), SYNC_FILE_RANGE_WRITE);
}

// Only the data, and without a journal commit or a cache flush each: syncfs does those once.
int flush_file_data(int fd) {
  return ::sync_file_range(fd, 0, 0, SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER);
}

int flush_folder_entries(int) { return 0; }

// Since Linux 5.8 it reports a writeback error of any file of the file system.
int flush_volume(int fd) { return ::syncfs(fd); }

}  // namespace os
