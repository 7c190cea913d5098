#include <fcntl.h>
#include <unistd.h>

#include "platform/os/pipe.hpp"

namespace os {

// Atomic: no spawn on another thread can come between the pipe and its close-on-exec flag.
int cloexec_pipe(int ends[2]) { return ::pipe2(ends, O_CLOEXEC); }

}  // namespace os
