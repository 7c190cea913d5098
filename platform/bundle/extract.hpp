#pragma once
// Zip extraction into a folder, refusing anything that would reach outside it.
#include <filesystem>

namespace bundle {

enum class Unzipped {
  done,
  bad_archive,   // not a zip, damaged (a wrong CRC too), or an entry that is refused
  disk_refused,  // a write below the folder failed: no space, quota or size limit, read-only, no permission, I/O
};

// Extracts every entry of the zip archive `archive` below `into` (an existing folder), keeping
// file modes. A bad archive is any archive error, including libarchive's warnings, and an entry
// that could reach outside the folder: an absolute path, a ".." component, a path through a
// symbolic link, a symbolic link whose target resolves outside the folder, a hard link, or a
// device, socket or pipe. Entries written before a failure stay; the caller removes the folder.
Unzipped extract_zip(const std::filesystem::path& archive, const std::filesystem::path& into);

}  // namespace bundle
