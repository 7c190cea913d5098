#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "platform/os/pipe.hpp"

namespace os {

// macOS has no pipe2. A spawn on another thread between the two calls could still catch the
// ends, but our children start with POSIX_SPAWN_CLOEXEC_DEFAULT and take nothing but 0-2.
int cloexec_pipe(int ends[2]) {
  if (::pipe(ends) != 0) return -1;
  if (::fcntl(ends[0], F_SETFD, FD_CLOEXEC) == 0 && ::fcntl(ends[1], F_SETFD, FD_CLOEXEC) == 0) return 0;
  int error = errno;
  ::close(ends[0]);
  ::close(ends[1]);
  errno = error;
  return -1;
}

}  // namespace os
