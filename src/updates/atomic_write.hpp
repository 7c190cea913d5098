#pragma once
// The install root's files are written through the one atomic writer of the platform layer.
#include <filesystem>

#include "platform/os/atomic_file.hpp"

namespace updates {

using os::atomic_write;
using os::PendingFile;

// `path` with its extension replaced by ".<process tag>.part", the form of the temporary names
// this launcher and earlier ones wrote (each write now adds a count of its own to the tag).
std::filesystem::path temp_path(const std::filesystem::path& path);

}  // namespace updates
