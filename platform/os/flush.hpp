#pragma once
// Getting written data onto the disk itself, where a write promises to survive a crash or a
// power loss: atomic writes, the bundle seal, the swap of a bundle's Contents.
#include <cstdint>
#include <filesystem>

namespace os {

// Flushes the file's data and metadata as fsync does: 0, or -1 with errno. On macOS fsync
// leaves them in the drive's own cache; this asks the drive to write them out.
int flush_to_disk(int fd);

// Flushes the folder itself, so that a rename into it is not lost with the next crash. Errors
// are ignored: some file systems cannot flush a folder, and the rename has happened either way.
void flush_folder(const std::filesystem::path& folder);

// Starts writing `length` bytes from offset `from` to the disk without waiting for them; only
// a hint, which flush_to_disk does not rely on.
void start_writeback(int fd, std::uint64_t from, std::uint64_t length);

}  // namespace os
