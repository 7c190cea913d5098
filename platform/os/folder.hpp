#pragma once
// Folder listings in a fixed order, for walks whose result must not depend on the order the
// file system happens to give.
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace os {

// The names of the folder's entries, sorted byte by byte; nothing when it cannot be listed to
// the end.
std::optional<std::vector<std::string>> sorted_names(const std::filesystem::path& folder);

}  // namespace os
