#include <fcntl.h>
#include <unistd.h>

#include "platform/os/standard_streams.hpp"

namespace os {

// With POSIX_SPAWN_CLOEXEC_DEFAULT the child gets only the descriptors the file actions name:
// those they open or dup2 onto, and those marked to be inherited.
bool keep_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attr) {
  short flags = 0;
  if (posix_spawnattr_getflags(&attr, &flags) != 0) return false;
  if (posix_spawnattr_setflags(&attr, static_cast<short>(flags | POSIX_SPAWN_CLOEXEC_DEFAULT)) != 0) return false;
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    // As on Linux, a stream we do not have open (inheriting it would fail the spawn) or one
    // marked close-on-exec (a pipe end that landed on 0-2) is not passed on.
    int flags = ::fcntl(fd, F_GETFD);
    if (flags == -1 || (flags & FD_CLOEXEC) != 0) continue;
    if (posix_spawn_file_actions_addinherit_np(&actions, fd) != 0) return false;
  }
  return true;
}

}  // namespace os
