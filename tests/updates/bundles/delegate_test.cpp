// Start-up hand-over: with the newest cached release, `delegate` starts the installed newer
// launcher (its bundle first, else its stand-alone copy) and says so; `installed` finds a
// bundle valid for a release, the user's folder first.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include "support/signing.hpp"
#include "platform/crypto.hpp"
#include "updates/artifact.hpp"
#include "updates/build_number.hpp"
#include "updates/delegate.hpp"
#include "updates/bundles/identity.hpp"
#include "upgrade_fixture.hpp"

namespace {

using namespace upgrade_test;
namespace macos = updates::macos;

nlohmann::ordered_json artifact_json(const updates::Artifact& a) { return {{"sha256", a.sha256}, {"size", a.size}}; }

// Each test installs bundles, caches a release and sets the running executable as needed, then
// checks what delegate returns and which program was started.
struct Delegate : testing::Test {
  World world;
  fs::path root = world.home / "Library/Application Support/Quillmere/installed/macos-arm64";

  void SetUp() override {
    // Builds 15, 16 and 17 in the tests stand for older, same and newer, which holds only while
    // this program is linked as build 16.
    ASSERT_EQ(updates::launcher_build(), 16u);
    fs::create_directories(root);
  }

  // Caches a signed release of `launcher`'s build; its stand-alone launcher is installed intact
  // when `standalone` is set. The path of that stand-alone launcher.
  fs::path cache(const LauncherBuild& launcher, bool standalone) {
    std::string program = reporting_program("standalone");
    updates::Artifact artifact{crypto::sha256_hex(program), program.size()};
    if (standalone) {
      write_text(root / artifact.sha256, program);
      ::chmod((root / artifact.sha256).c_str(), 0700);
    }
    // The release number is the build plus 40, so build 17 is cached as 57.json.
    auto payload = test_updates::release_payload(40 + launcher.build, launcher.build);
    payload["launcher"] = artifact_json(artifact);
    payload["mac_bundle"] = artifact_json(launcher.bundle);
    payload["mac_executable"] = artifact_json(launcher.executable);
    write_text(root / (std::to_string(40 + launcher.build) + ".json"), test_updates::signed_manifest(payload));
    // The path comes back even when nothing was written there, which lets a test claim to run from
    // a missing file.
    return root / artifact.sha256;
  }

  void running(const fs::path& executable) {
    // The path is captured by value because the host keeps the callback after this function has
    // returned.
    world.host.running_executable = [executable] { return std::optional<fs::path>(executable); };
  }
  bool delegate() { return updates::delegate(world.settings(), world.host); }
};

TEST_F(Delegate, NothingCachedNothingStarted) {
  EXPECT_FALSE(delegate());
}

// The bundle and the stand-alone copy are both intact, so the lower build number is what must keep
// them from starting.
TEST_F(Delegate, AnOlderBuildIsNeverStarted) {
  LauncherBuild b15{world.dir / "b15", 15};
  b15.install(world.user_apps);
  cache(b15, true);
  EXPECT_FALSE(delegate());
  EXPECT_FALSE(world.was_started(15));
  EXPECT_FALSE(world.was_started("standalone"));
}

// Starting the bundle here would start the running program again, and the intact stand-alone copy
// of the same build is no reason to move either.
TEST_F(Delegate, TheSameBuildRunningFromItsBundleStaysPut) {
  LauncherBuild b16{world.dir / "b16", 16};
  running(b16.install(world.user_apps) / macos::launcher_executable);
  cache(b16, true);
  EXPECT_FALSE(delegate());
  EXPECT_FALSE(world.was_started(16));
  EXPECT_FALSE(world.was_started("standalone"));
}

// The build numbers are equal, but the running path is the stand-alone copy, so the hand-over goes
// to the bundle in the system's folder.
TEST_F(Delegate, TheSameBuildsStandAloneCopyHandsOverToItsBundle) {
  LauncherBuild b16{world.dir / "b16", 16};
  b16.install(world.system_apps);
  running(cache(b16, true));
  EXPECT_TRUE(delegate());
  EXPECT_EQ(world.started(16), "build 16 \n");
}

// Differs from the previous test only in that the stand-alone file is never written, so the
// running path cannot be matched to a file on disk.
TEST_F(Delegate, AStandAloneCopyThatCannotBeResolvedIsNotWhereItRuns) {
  LauncherBuild b16{world.dir / "b16", 16};
  b16.install(world.system_apps);
  running(cache(b16, false));  // the same path, but nothing is there
  EXPECT_FALSE(delegate());
  EXPECT_FALSE(world.was_started(16));
}

TEST_F(Delegate, ANewerInstalledBundleIsStartedWithoutArguments) {
  LauncherBuild b17{world.dir / "b17", 17};
  b17.install(world.user_apps);
  cache(b17, true);
  EXPECT_TRUE(delegate());
  EXPECT_EQ(world.started(17), "build 17 \n");
  EXPECT_FALSE(world.was_started("standalone"));
}

// The newer bundle is intact but is also where the program runs from, so the hand-over has to skip
// it and fall back to the stand-alone copy.
TEST_F(Delegate, ANewerBuildWithoutItsBundleRunsStandAlone) {
  LauncherBuild b17{world.dir / "b17", 17};
  running(b17.install(world.user_apps) / macos::launcher_executable);  // the bundle is this program
  cache(b17, true);
  EXPECT_TRUE(delegate());
  EXPECT_EQ(world.started("standalone"), "build standalone \n");
  EXPECT_FALSE(world.was_started(17));
}

// Both ways are closed: the bundle's executable was changed after sealing, and no stand-alone copy
// was written.
TEST_F(Delegate, ANewerBuildWithNothingIntactInstalledIsNotStarted) {
  LauncherBuild b17{world.dir / "b17", 17};
  fs::path bundle = b17.install(world.user_apps);
  write_text(bundle / macos::launcher_executable, "#!/bin/sh\necho changed\n");
  cache(b17, false);
  EXPECT_FALSE(delegate());
}

// One release is checked against changing folders: no bundle, then both, then the user's one
// damaged, which makes the search go on to the system's.
TEST(Installed, TheUsersValidIntactBundleFirstThenTheSystems) {
  World world;
  LauncherBuild b17{world.dir / "b17", 17};
  auto release = release_with(b17);
  const Settings settings = world.settings();
  EXPECT_EQ(macos::installed(release, settings, world.host), std::nullopt);

  fs::path system = b17.install(world.system_apps) / macos::launcher_executable;
  fs::path user = b17.install(world.user_apps) / macos::launcher_executable;
  EXPECT_EQ(macos::installed(release, settings, world.host), user);

  write_text(user, "#!/bin/sh\necho changed\n");
  EXPECT_EQ(macos::installed(release, settings, world.host), system);

  // The system's bundle stays intact from here on, so each empty answer comes from the one thing
  // changed: build 18 asked for while 17 is installed, no executable record in the release, or no
  // HOME.
  auto another_build = release;
  another_build.launcher_build = 18;
  EXPECT_EQ(macos::installed(another_build, settings, world.host), std::nullopt);
  auto no_executable = release;
  no_executable.mac_executable.reset();
  EXPECT_EQ(macos::installed(no_executable, settings, world.host), std::nullopt);
  ::unsetenv("HOME");
  // Without HOME even the intact bundle in the system's folder is not reported.
  EXPECT_EQ(macos::installed(release, settings, world.host), std::nullopt);
}

}  // namespace
