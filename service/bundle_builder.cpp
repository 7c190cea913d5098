/*
 * Lays out application bundles on disk: a Contents folder with an executable, an icon and an
 * Info.plist. The two make functions differ in how they get the plist text, one from a list of
 * keys and one from an embedded template, and both hand it to lay_out, which does the writing.
 * Failures come back as fixed messages. A bundle is either complete or, after a failed step,
 * removed again as far as the file system allows.
 */
#include "service/bundle_builder.hpp"

#include <cstddef>
#include <cstdint>

#include "service/files.hpp"
#include "service/info_plist.hpp"

namespace service {

namespace embedded {
// cmake/launcher_info.plist.in, the template the Apple build makes its Info.plist from.
extern const std::uint8_t launcher_info_plist[];
extern const std::size_t launcher_info_plist_size;
}  // namespace embedded

namespace {

namespace fs = std::filesystem;

constexpr const char* exists_already = "The bundle folder exists already.";
constexpr const char* unreadable_input = "The executable or icon cannot be read.";
constexpr const char* unwritable_bundle = "The bundle cannot be written.";
constexpr const char* bad_bundle_id = "A bundle identifier holds only letters, digits, '-' and '.'.";

// Compares plain ASCII ranges, so the locale plays no part. The template filling relies on this
// check: without '@' an identifier cannot bring a placeholder back, and without '<' or '&' it
// needs no XML escaping.
bool bundle_id_ok(const std::string& id) {
  if (id.empty()) return false;
  for (char c : id)
    if (!(c >= 'a' && c <= 'z') && !(c >= 'A' && c <= 'Z') && !(c >= '0' && c <= '9') && c != '-' && c != '.') return false;
  return true;
}

// The shared template with its two placeholders filled in; the values need no escaping.
std::string launcher_info_plist(const std::string& build, const std::string& bundle_id) {
  // The length is passed along because the embedded bytes are an array with its own size, not a
  // string that must end in a zero.
  std::string text(reinterpret_cast<const char*>(embedded::launcher_info_plist), embedded::launcher_info_plist_size);
  // Each search starts again at the beginning of the text, so every occurrence is replaced. A
  // value that held its own placeholder would keep this loop running forever; digits and a checked
  // identifier cannot.
  for (const auto& [name, value] : {std::pair<std::string, std::string>{"@LAUNCHER_BUILD@", build},
                                    {"@LAUNCHER_BUNDLE_ID@", bundle_id}})
    for (std::size_t at; (at = text.find(name)) != std::string::npos;) text.replace(at, name.size(), value);
  return text;
}

// Checks the inputs before it creates anything, then runs each step only if the one before it
// worked. `xml` is empty when the caller could not produce a plist, which is reported as an
// unwritable bundle.
Result<void, std::string> lay_out(const fs::path& out, const fs::path& executable, const std::string& executable_name,
                     const fs::path& icon, const std::string& icon_name, const std::optional<std::string>& xml) {
  std::error_code ec;
  // symlink_status looks at the link itself, so a dangling symbolic link at `out` counts as
  // existing too.
  if (fs::exists(fs::symlink_status(out, ec))) return fail(exists_already);
  if (!fs::is_regular_file(executable, ec) || !fs::is_regular_file(icon, ec)) return fail(unreadable_input);
  if (!xml) return fail(unwritable_bundle);
  fs::path contents = out / "Contents";
  // create_directories returns true only when it made a folder, which holds here because `out` was
  // just found absent.
  bool ok = fs::create_directories(contents / "MacOS", ec) && fs::create_directories(contents / "Resources", ec);
  ok = ok && fs::copy_file(executable, contents / "MacOS" / executable_name, ec);
  ok = ok && fs::copy_file(icon, contents / "Resources" / icon_name, ec);
  if (ok) {
    fs::permissions(contents / "MacOS" / executable_name, fs::perms(0755), ec);
    // The next permissions call resets `ec`, so the first result has to be taken before it.
    ok = !ec;
    fs::permissions(contents / "Resources" / icon_name, fs::perms(0644), ec);
    ok = ok && !ec;
  }
  ok = ok && write_file_atomic(contents / "Info.plist", *xml);
  if (!ok) {
    // Removing the whole folder is right only because `out` did not exist when this function
    // began: what is in it was put there by the steps above.
    fs::remove_all(out, ec);
    return fail(unwritable_bundle);
  }
  return {};
}

}  // namespace

Result<void, std::string> make_game_bundle(const fs::path& out, const GameBundleParts& parts) {
  // The digest is taken from the source executable, before it is copied, because the plist that
  // declares it is an argument of lay_out.
  auto digest = file_digest(parts.executable);
  if (!digest) return fail(unreadable_input);
  PlistStrings info{
      {"CFBundleIdentifier", parts.bundle_id},
      {"CFBundleExecutable", game_executable_name},
      {"CFBundleName", "Quillmere"},
      {"CFBundleDisplayName", "Quillmere"},
      {"CFBundleIconFile", game_icon_name},
      {"CFBundlePackageType", "APPL"},
      {"CFBundleVersion", parts.version},
      {"CFBundleShortVersionString", parts.version},
      {"QuillmereGameSHA256", digest->sha256},
  };
  return lay_out(out, parts.executable, game_executable_name, parts.icon, game_icon_name, info_plist_xml(info));
}

Result<void, std::string> make_launcher_bundle(const fs::path& out, const LauncherBundleParts& parts) {
  // Must come before the template is filled in, which depends on the identifier's characters.
  if (!bundle_id_ok(parts.bundle_id)) return fail(bad_bundle_id);
  std::string build = std::to_string(parts.build);
  // The build number is part of the icon's file name: build 42 gives Quillmere-42.icns.
  // launcher_build_icon puts the same name together, so the two must change as one.
  std::string icon_name = "Quillmere-" + build + ".icns";
  return lay_out(out, parts.executable, launcher_executable_name, parts.icon, icon_name,
                 launcher_info_plist(build, parts.bundle_id));
}

fs::path bundle_executable(const fs::path& bundle, const std::string& name) {
  return bundle / "Contents" / "MacOS" / name;
}

fs::path launcher_build_icon(const fs::path& bundle, std::uint64_t build) {
  return bundle / "Contents" / "Resources" / ("Quillmere-" + std::to_string(build) + ".icns");
}

}  // namespace service
