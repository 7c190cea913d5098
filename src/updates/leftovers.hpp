#pragma once
// The names of the staging folders and temporary files an install step writes, and their removal
// once the run that wrote them has ended without cleaning up (killed, or closed mid-install).
#include <filesystem>
#include <string>

namespace updates {

// "<pid>-<8 hex digits>": the process id, as the install root's names carry it, and a part
// drawn at random once per process, so a process id that comes round again (a fresh pid
// namespace, a reboot) never meets the names of an earlier run.
std::string process_tag();

// Removes every staging folder in `folder`: an entry named ".quillmere-update-" + a process id,
// optionally followed by "-" and a hexadecimal part. Only for the holder of the folder's
// InstallLock, which makes every such folder an orphan.
void remove_stale_stages(const std::filesystem::path& folder);

// Removes every temporary file of atomic_write in `folder`: a regular file whose name ends in
// "." + a process id, optionally "-" and a hexadecimal part, then ".part". Nothing else, and
// nothing in subfolders. Only for the holder of the folder's InstallLock.
void remove_stale_temporaries(const std::filesystem::path& folder);

// Removes `path` and everything below it, giving each folder write permission first so that a
// read-only folder unpacked from an archive goes too. Symbolic links are removed, never
// followed. Errors are ignored.
void remove_tree(const std::filesystem::path& path);

}  // namespace updates
