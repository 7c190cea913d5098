/*
 * Reads a launcher bundle's identity from its Info.plist and decides whether it can stand as a
 * given build. valid builds on version, so the folder and identifier checks run first and the
 * signature check last.
 */
#include "updates/bundles/identity.hpp"

#include <string>

#include "platform/decimal.hpp"
#include "platform/os/folder.hpp"
#include "updates/bundles/tools.hpp"

namespace updates::macos {
namespace {

namespace fs = std::filesystem;

bool regular_file(const fs::path& path) {
  // With the error_code a failed lookup gives false instead of an exception.
  std::error_code ec;
  return fs::is_regular_file(path, ec);
}

}  // namespace

fs::path build_icon(std::uint64_t build) {
  return fs::path("Contents/Resources") / ("Quillmere-" + std::to_string(build) + ".icns");
}

std::optional<std::uint64_t> version(const fs::path& bundle, const Settings& settings) {
  if (!os::real_folder(bundle) || !os::real_folder(bundle / "Contents")) return std::nullopt;
  if (plist(bundle, "CFBundleIdentifier") != settings.launcher_bundle_id) return std::nullopt;
  auto executable = plist(bundle, "CFBundleExecutable");
  if (executable != "KestrineLauncher" && executable != "QuillmereLauncher") return std::nullopt;
  auto number = plist(bundle, "CFBundleVersion");
  if (!number) return std::nullopt;
  return decimal::parse_u64(*number);
}

bool valid(const fs::path& bundle, std::uint64_t build, const Settings& settings) {
  // An empty version equals no build, so a bundle refused there stops here. The former executable
  // name passes version but not this line.
  return version(bundle, settings) == build && plist(bundle, "CFBundleExecutable") == "QuillmereLauncher" &&
         plist(bundle, "CFBundleDisplayName") == "Quillmere Launcher" && regular_file(bundle / launcher_executable) &&
         regular_file(bundle / build_icon(build)) && signed_bundle(bundle, settings);
}

}  // namespace updates::macos
