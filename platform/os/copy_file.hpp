#pragma once
// Copies a whole file inside the kernel, sharing its blocks where the file system can: an
// update builds most of a new bundle from files the installed one already holds.
#include <cstdint>

namespace os {

// Makes `out` (open for writing, empty) hold the `size` bytes of `in`; false when the system
// could not copy between these files, and then `out` may hold part of them.
bool copy_whole_file(int in, int out, std::uint64_t size);

}  // namespace os
