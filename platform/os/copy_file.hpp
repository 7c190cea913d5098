#pragma once
// Copies a whole file inside the kernel, sharing its blocks where the file system can: an
// update builds most of a new bundle from files the installed one already holds.
#include <cstdint>
#include <filesystem>

namespace os {

// Makes `out` (open for writing, empty) hold the `size` bytes of `in`; false when the system
// could not copy between these files, and then `out` may hold part of them.
bool copy_whole_file(int in, int out, std::uint64_t size);

// Puts the regular file `from` at `to` as well (a path that does not exist yet) without copying
// its bytes, where the system can: an APFS clone on macOS; on Linux, whose common file systems
// cannot clone, a second name for the same file, so a write to one shows in the other. Only for
// files nobody writes in place: an update replaces a bundle whole, never a file of it. `to` has
// from's content and permissions. False when it cannot be done (another volume, a file system
// without either), and nothing is at `to` then.
bool share_file(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace os
