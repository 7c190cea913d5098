#pragma once
// One installer at a time in a folder: an advisory lock (flock) on the folder itself, held by the
// job that installs there. Launchers of one player wait for each other in the install root, and
// anyone's launchers in a shared Applications folder; whoever holds the lock knows that the
// staging folders and temporary files it finds there belong to no live launcher.
#include <filesystem>
#include <utility>

#include "platform/os/fd.hpp"
#include "platform/result.hpp"

namespace updates {

class InstallLock {
 public:
  // Waits until no other holder is left, then takes the lock. Fails with `text` when the folder
  // cannot be opened or locked (a file system without advisory locks, a network home whose
  // server refuses them): in the install root "Check permissions and free space.", in an
  // Applications folder "App update pending. Check Applications permissions.", which moves on
  // to the next folder.
  static Result<InstallLock> take(const std::filesystem::path& folder, const char* text);

  // Leftovers of runs that ended mid-install (see leftovers.hpp); only while the lock is held.
  void remove_stale_stages() const;
  void remove_stale_temporaries() const;

 private:
  InstallLock(std::filesystem::path folder, os::Fd fd) : folder_(std::move(folder)), fd_(std::move(fd)) {}

  std::filesystem::path folder_;
  // Holds the lock. Close-on-exec, so a started launcher never keeps it.
  os::Fd fd_;
};

}  // namespace updates
