/*
 * Flushes a folder through a read-only descriptor opened just for that.
 */
#include "platform/os/flush.hpp"

#include <fcntl.h>

#include "platform/os/fd.hpp"

namespace os {

void flush_folder(const std::filesystem::path& folder) {
  // A bare file name has an empty parent_path(), meaning the current folder.
  const char* name = folder.empty() ? "." : folder.c_str();
  Fd fd(::open(name, O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (fd) (void)flush_to_disk(fd.get());
}

}  // namespace os
