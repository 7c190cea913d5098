#pragma once
// Identity of an installed launcher bundle: its build number, and whether it may run as a
// given build.
#include <cstdint>
#include <filesystem>
#include <optional>

#include "platform/settings.hpp"

namespace updates::macos {

inline constexpr const char* launcher_bundle_name = "Quillmere Launcher.app";
inline constexpr const char* former_bundle_name = "Kestrine Launcher.app";
inline constexpr const char* launcher_executable = "Contents/MacOS/QuillmereLauncher";

// Contents/Resources/Quillmere-<build>.icns, relative to the bundle.
std::filesystem::path build_icon(std::uint64_t build);

// The CFBundleVersion of a real launcher bundle folder (not a link, with a real Contents) of
// this build's bundle identifier, under the current or the former executable name.
std::optional<std::uint64_t> version(const std::filesystem::path& bundle, const Settings& settings);

// A launcher bundle of `build` under the current names, with its executable and build icon,
// whose signature holds. Checked in that order, stopping at the first failure.
bool valid(const std::filesystem::path& bundle, std::uint64_t build, const Settings& settings);

}  // namespace updates::macos
