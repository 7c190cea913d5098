#include "platform/os/standard_streams.hpp"

namespace os {

// Runs in the child after the dup2s onto 0-2.
bool keep_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t&) {
  return posix_spawn_file_actions_addclosefrom_np(&actions, 3) == 0;
}

}  // namespace os
