#pragma once
// Small path questions shared by the bundle operations.
#include <filesystem>
#include <optional>

namespace updates::macos {

// Equal component by component ("." and repeated separators aside).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The same file on disk, or when that cannot be told, the same path.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// HOME/Applications; nothing when HOME is not set.
std::optional<std::filesystem::path> user_applications();

}  // namespace updates::macos
