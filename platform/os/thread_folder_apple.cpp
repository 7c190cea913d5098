#include "platform/os/thread_folder.hpp"

// libpthread has had it since macOS 10.12; not every SDK declares it.
extern "C" int pthread_fchdir_np(int fd);

namespace os {

int enter_folder_alone(int folder) { return pthread_fchdir_np(folder); }

}  // namespace os
