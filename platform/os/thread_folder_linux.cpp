#include <sched.h>
#include <unistd.h>

#include "platform/os/thread_folder.hpp"

namespace os {

// The thread stops sharing its file-system context (current folder, root, umask) with the
// process; fchdir then moves only its own.
int enter_folder_alone(int folder) {
  if (::unshare(CLONE_FS) != 0) return -1;
  return ::fchdir(folder);
}

}  // namespace os
