#include "service/bundle_builder.hpp"

#include "service/files.hpp"
#include "service/info_plist.hpp"

namespace service {
namespace {

namespace fs = std::filesystem;

constexpr const char* exists_already = "The bundle folder exists already.";
constexpr const char* unreadable_input = "The executable or icon cannot be read.";
constexpr const char* unwritable_bundle = "The bundle cannot be written.";

Result<void> lay_out(const fs::path& out, const fs::path& executable, const std::string& executable_name,
                     const fs::path& icon, const std::string& icon_name, const PlistStrings& info) {
  std::error_code ec;
  if (fs::exists(fs::symlink_status(out, ec))) return fail(exists_already);
  if (!fs::is_regular_file(executable, ec) || !fs::is_regular_file(icon, ec)) return fail(unreadable_input);
  auto xml = info_plist_xml(info);
  if (!xml) return fail(unwritable_bundle);
  fs::path contents = out / "Contents";
  bool ok = fs::create_directories(contents / "MacOS", ec) && fs::create_directories(contents / "Resources", ec);
  ok = ok && fs::copy_file(executable, contents / "MacOS" / executable_name, ec);
  ok = ok && fs::copy_file(icon, contents / "Resources" / icon_name, ec);
  if (ok) {
    fs::permissions(contents / "MacOS" / executable_name, fs::perms(0755), ec);
    ok = !ec;
    fs::permissions(contents / "Resources" / icon_name, fs::perms(0644), ec);
    ok = ok && !ec;
  }
  ok = ok && write_file_atomic(contents / "Info.plist", *xml);
  if (!ok) {
    fs::remove_all(out, ec);
    return fail(unwritable_bundle);
  }
  return {};
}

}  // namespace

Result<void> make_game_bundle(const fs::path& out, const GameBundleSpec& spec) {
  auto digest = file_digest(spec.executable);
  if (!digest) return fail(unreadable_input);
  PlistStrings info{
      {"CFBundleIdentifier", spec.bundle_id},
      {"CFBundleExecutable", game_executable_name},
      {"CFBundleName", "Quillmere"},
      {"CFBundleDisplayName", "Quillmere"},
      {"CFBundleIconFile", game_icon_name},
      {"CFBundlePackageType", "APPL"},
      {"CFBundleVersion", spec.version},
      {"CFBundleShortVersionString", spec.version},
      {"QuillmereGameSHA256", digest->sha256},
  };
  return lay_out(out, spec.executable, game_executable_name, spec.icon, game_icon_name, info);
}

Result<void> make_launcher_bundle(const fs::path& out, const LauncherBundleSpec& spec) {
  std::string build = std::to_string(spec.build);
  std::string icon_name = "Quillmere-" + build + ".icns";
  PlistStrings info{
      {"CFBundleIdentifier", spec.bundle_id},
      {"CFBundleExecutable", launcher_executable_name},
      {"CFBundleName", "Quillmere Launcher"},
      {"CFBundleDisplayName", "Quillmere Launcher"},
      {"CFBundleIconFile", icon_name},
      {"CFBundlePackageType", "APPL"},
      {"CFBundleVersion", build},
      {"CFBundleShortVersionString", build},
  };
  return lay_out(out, spec.executable, launcher_executable_name, spec.icon, icon_name, info);
}

fs::path bundle_executable(const fs::path& bundle, const std::string& name) {
  return bundle / "Contents" / "MacOS" / name;
}

fs::path launcher_build_icon(const fs::path& bundle, std::uint64_t build) {
  return bundle / "Contents" / "Resources" / ("Quillmere-" + std::to_string(build) + ".icns");
}

}  // namespace service
