#pragma once
// Builds the application bundles of a release from their executables and icon:
//   Quillmere.app           Contents/Info.plist, MacOS/quillmere, Resources/Quillmere.icns
//   Quillmere Launcher.app  Contents/Info.plist, MacOS/QuillmereLauncher, Resources/Quillmere-<build>.icns
// Bundles are built unsealed; `quillmere-release seal` seals them. The launcher's Info.plist comes
// from cmake/launcher_info.plist.in, as the Apple build's does.
#include <cstdint>
#include <filesystem>
#include <string>

#include "platform/result.hpp"

namespace service {

inline constexpr const char* game_bundle_name = "Quillmere.app";
inline constexpr const char* game_executable_name = "quillmere";
inline constexpr const char* game_icon_name = "Quillmere.icns";
inline constexpr const char* launcher_bundle_name = "Quillmere Launcher.app";
inline constexpr const char* launcher_executable_name = "QuillmereLauncher";

struct GameBundleParts {
  std::filesystem::path executable;
  std::filesystem::path icon;
  std::string version;    // CFBundleVersion
  std::string bundle_id;  // CFBundleIdentifier
};

struct LauncherBundleParts {
  std::filesystem::path executable;
  std::filesystem::path icon;
  std::uint64_t build = 0;  // CFBundleVersion, and the build icon's name
  std::string bundle_id;
};

// `out` must not exist yet. The game's Info.plist declares the executable's SHA-256 as
// QuillmereGameSHA256: the game build the release names.
Result<void, std::string> make_game_bundle(const std::filesystem::path& out, const GameBundleParts& parts);
Result<void, std::string> make_launcher_bundle(const std::filesystem::path& out, const LauncherBundleParts& parts);

// "Contents/MacOS/<name>" and "Contents/Resources/Quillmere-<build>.icns" of a bundle.
std::filesystem::path bundle_executable(const std::filesystem::path& bundle, const std::string& name);
std::filesystem::path launcher_build_icon(const std::filesystem::path& bundle, std::uint64_t build);

}  // namespace service
