/*
 * Derives a file's temporary name from this process's own tag.
 */
#include "updates/atomic_write.hpp"

namespace updates {

std::filesystem::path temp_path(const std::filesystem::path& path) { return os::temp_path(path, os::process_tag()); }

}  // namespace updates
