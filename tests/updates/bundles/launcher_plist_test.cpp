// The launcher's Info.plist: the Apple build renders it with CMake from the same template the
// release tool fills for development bundles. Both must give the same file, and the launcher's
// own identity checks must accept it.
#include <gtest/gtest.h>

#include "bundles.hpp"
#include "platform/os/process.hpp"
#include "updates/bundles/identity.hpp"
#include "updates/bundles/tools.hpp"

namespace bundle_test {
namespace {

namespace macos = updates::macos;

// Runs the Apple build's rendering step; its exit status.
int render_with_cmake(const std::string& build, const std::string& bundle_id, const fs::path& out) {
  return os::run(CMAKE_COMMAND, {"-DLAUNCHER_BUILD=" + build, "-DLAUNCHER_BUNDLE_ID=" + bundle_id,
                                 "-DLAUNCHER_INFO_PLIST=" + out.string(), "-P", LAUNCHER_INFO_PLIST_SCRIPT})
      .value_or(-1);
}

TEST(LauncherInfoPlist, TheAppleBuildAndTheReleaseToolWriteTheSameFile) {
  TempDir dir;
  fs::path app = launcher_bundle(dir / "dev", 17);
  fs::path mac = dir / "mac/Info.plist";
  ASSERT_EQ(render_with_cmake("17", settings().launcher_bundle_id, mac), 0);
  EXPECT_EQ(read_bytes(mac), read_bytes(app / "Contents/Info.plist"));

  EXPECT_EQ(macos::version(app, settings()), 17u);
  EXPECT_TRUE(macos::valid(app, 17, settings()));
  const std::pair<const char*, const char*> keys[] = {
      {"CFBundleIdentifier", settings().launcher_bundle_id.c_str()},
      {"CFBundleExecutable", "QuillmereLauncher"},
      {"CFBundleDisplayName", "Quillmere Launcher"},
      {"CFBundleVersion", "17"},
      {"CFBundleIconFile", "Quillmere-17.icns"},
      {"CFBundlePackageType", "APPL"},
      {"LSMinimumSystemVersion", "13.0"},
      {"NSHighResolutionCapable", "true"},
  };
  for (auto [key, value] : keys) EXPECT_EQ(macos::plist(app, key), value) << key;
}

TEST(LauncherInfoPlist, CMakeRefusesWhatWouldNotBeAnIdentifierOrABuild) {
  TempDir dir;
  const std::pair<const char*, const char*> bad[] = {
      {"17", "com.example.<launcher>"}, {"17", "com.example launcher"}, {"17", ""}, {"17.1", "com.example.launcher"},
      {"", "com.example.launcher"}};
  for (auto [build, id] : bad) {
    EXPECT_NE(render_with_cmake(build, id, dir / "Info.plist"), 0) << build << " " << id;
    EXPECT_FALSE(fs::exists(dir / "Info.plist")) << build << " " << id;
  }
}

}  // namespace
}  // namespace bundle_test
