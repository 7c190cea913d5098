#pragma once
// What a child started with posix_spawn keeps of our descriptors: 0, 1 and 2, as the file
// actions left them, and nothing else, whatever another library opened without close-on-exec.
#include <spawn.h>

namespace os {

// Adds to `actions` and `attr` what closes every other descriptor in the child; call it after
// the other file actions. False when that cannot be arranged.
bool keep_only_standard_streams(posix_spawn_file_actions_t& actions, posix_spawnattr_t& attr);

}  // namespace os
