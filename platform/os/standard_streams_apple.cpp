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
    // Inheriting a descriptor we do not have open would make the spawn fail.
    if (::fcntl(fd, F_GETFD) == -1) continue;
    if (posix_spawn_file_actions_addinherit_np(&actions, fd) != 0) return false;
  }
  return true;
}

}  // namespace os
