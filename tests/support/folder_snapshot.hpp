#pragma once
// A folder tree as text, to tell that an operation left it exactly as it was.
#include <filesystem>
#include <map>
#include <string>

namespace test_support {

// Every entry below the folder by relative path: its mode, then a link's target or a file's
// content. Throws when the folder cannot be read.
using Snapshot = std::map<std::string, std::string>;
Snapshot snapshot(const std::filesystem::path& folder);

}  // namespace test_support
