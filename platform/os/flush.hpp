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

// The parts of making a tree durable (durable.hpp): a file's data written out and waited for,
// a folder's entries, and then, once, everything else the file system holding `fd` has pending.
// Each 0, or -1 with errno. Linux: sync_file_range per file, nothing per folder, syncfs at the
// end. macOS: fsync per file and folder (to the drive), F_FULLFSYNC at the end (through the
// drive's cache, for all of them at once).
int flush_file_data(int fd);
int flush_folder_entries(int fd);
int flush_volume(int fd);

// Starts writing `length` bytes from offset `from` to the disk without waiting for them; only
// a hint, which flush_to_disk does not rely on.
void start_writeback(int fd, std::uint64_t from, std::uint64_t length);

}  // namespace os
