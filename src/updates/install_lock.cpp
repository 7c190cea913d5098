#include "updates/install_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>

#include <cerrno>

#include "updates/leftovers.hpp"

namespace updates {

Result<InstallLock> InstallLock::take(const std::filesystem::path& folder, const char* text) {
  os::Fd fd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!fd) return fail(text);
  // flock, not fcntl: two jobs of one process exclude each other too.
  int rc;
  do {
    rc = ::flock(fd.get(), LOCK_EX);
  } while (rc != 0 && errno == EINTR);
  // Without the lock (a network home whose server keeps no locks) two launchers could swap
  // and clear each other's stages: refused, as a folder that cannot be opened is.
  if (rc != 0) return fail(text);
  return InstallLock(folder, std::move(fd));
}

void InstallLock::remove_stale_stages() const { updates::remove_stale_stages(folder_); }

void InstallLock::remove_stale_temporaries() const { updates::remove_stale_temporaries(folder_); }

}  // namespace updates
