#pragma once
// Folders: listings in a fixed order, for walks whose result must not depend on the order the
// file system happens to give, and whether a path is a folder of its own.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace os {

// The names of the folder's entries, sorted byte by byte; nothing when it cannot be listed to
// the end.
std::optional<std::vector<std::string>> sorted_names(const std::filesystem::path& folder);

// A folder entry as its listing gives it: the kind, when the file system tells (as lstat would,
// never through a link), saves a status call per entry on a walk through thousands.
struct FolderEntry {
  enum class Kind { folder, regular, link, unknown };
  std::string name;
  Kind kind = Kind::unknown;  // unknown: ask lstat (also for devices, pipes and sockets)
};

// The folder's entries, sorted by name byte by byte; nothing when it cannot be listed to the end.
std::optional<std::vector<FolderEntry>> sorted_entries(const std::filesystem::path& folder);

// The path itself, not following a symbolic link, is a directory.
bool real_folder(const std::filesystem::path& path);

}  // namespace os
