#pragma once
// A tree of new files on the disk itself before a rename makes it the installed one: a bundle
// unpacked or assembled in a stage, just before its swap.
#include <filesystem>

namespace os {

// Every regular file below `root` (links not followed) has its data flushed, on several threads,
// and so has every folder where the system needs that; then one flush of the whole file system
// (macOS: F_FULLFSYNC, the drive's cache too) covers what is left. False when the tree cannot be
// read or a flush fails.
bool make_durable(const std::filesystem::path& root);

}  // namespace os
