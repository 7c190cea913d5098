#pragma once
// The user's home folder, the one place the updates read HOME.
#include <filesystem>
#include <optional>

namespace updates {

// HOME, or nothing when it is unset or empty: an empty HOME would put every path under the
// working folder instead.
std::optional<std::filesystem::path> home_folder();

}  // namespace updates
