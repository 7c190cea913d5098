#pragma once
// Small path questions shared by the bundle operations.
#include <filesystem>
#include <optional>

namespace updates::macos {

// Equal component by component ("." and repeated separators aside).
bool same_path(const std::filesystem::path& a, const std::filesystem::path& b);

// Both paths lead, through every link and relative part, to the same file; false when either
// cannot be resolved, so that a launcher unsure where it runs from is never taken for the copy
// asked about.
bool same_file(const std::filesystem::path& a, const std::filesystem::path& b);

// HOME/Applications; nothing when HOME is not set or empty.
std::optional<std::filesystem::path> user_applications();

}  // namespace updates::macos
