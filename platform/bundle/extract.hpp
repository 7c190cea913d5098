#pragma once
// Zip extraction into a folder, refusing anything that would reach outside it.
#include <filesystem>

namespace bundle {

// Extracts every entry of the zip archive `archive` below `into` (an existing folder), keeping
// file modes. False on any archive error, and for an entry that could reach outside the folder:
// an absolute path, a ".." component, a path through a symbolic link, a symbolic link whose
// target resolves outside the folder, a hard link, or a device, socket or pipe. Entries written
// before a failure stay; the caller removes the folder.
bool extract_zip(const std::filesystem::path& archive, const std::filesystem::path& into);

}  // namespace bundle
