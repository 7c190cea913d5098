#pragma once
// Small path questions shared by the bundle operations.
#include <filesystem>
#include <optional>

namespace updates::macos {

// The path itself, not following a symbolic link, is a directory.
bool real_folder(const std::filesystem::path& path);

// Equal component by component ("." and repeated separators aside).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// The same file on disk, or when that cannot be told, the same path.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// HOME/Applications; nothing when HOME is not set or empty.
std::optional<std::filesystem::path> user_applications();

}  // namespace updates::macos
