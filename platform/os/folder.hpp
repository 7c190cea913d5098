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

// The path itself, not following a symbolic link, is a directory.
bool real_folder(const std::filesystem::path& path);

}  // namespace os
