// The launcher upgrade: an installed valid bundle is started as it is; otherwise the release's
// bundle is installed in the first Applications folder that takes it, fresh or by exchanging
// Contents, and started with "--resume" and the ticket; a failure leaves each folder whole.
#include <unistd.h>

#include <set>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "texts.hpp"
#include "updates/bundles/identity.hpp"
#include "updates/start.hpp"
#include "upgrade_fixture.hpp"

namespace {

using namespace upgrade_test;
namespace macos = updates::macos;

const std::string resumed_17 = "build 17 --resume\n" + quillmere::wire::to_json(player) + "\n";

std::vector<std::string> entries_of(const fs::path& folder) {
  std::vector<std::string> out;
  std::error_code ec;
  for (const auto& entry : fs::directory_iterator(folder, ec)) out.push_back(entry.path().filename());
  return out;
}

// "empty", "old" or "new" when the folder holds nothing or exactly one whole bundle of the
// old or the new build, under either name; anything else is described.
std::string state_of(const fs::path& folder, const fs::path& old_app, const fs::path& new_app) {
  auto names = entries_of(folder);
  if (names.empty()) return "empty";
  if (names.size() != 1) return "several entries: " + testing::PrintToString(names);
  auto content = snapshot(folder / names[0]);
  if (content == snapshot(old_app)) return "old";
  if (content == snapshot(new_app)) return "new";
  return "a broken bundle " + names[0];
}

struct Upgrade : testing::Test {
  World world;
  ArtifactServer server;
  LauncherBuild b15{world.dir / "b15", 15};
  LauncherBuild b17{world.dir / "b17", 17};
  updates::Release release = release_with(b17);

  void SetUp() override { server.serve(b17.zip); }
  Result<void> run() { return upgrade(world, server, release); }
  Settings settings() const { return world.settings(); }
  fs::path user_bundle() const { return world.user_apps / "Quillmere Launcher.app"; }
};

TEST_F(Upgrade, AValidInstalledBundleIsStartedWithoutADownload) {
  b17.install(world.system_apps);
  ASSERT_TRUE(run());
  EXPECT_EQ(world.started(17), resumed_17);
  EXPECT_EQ(server.requests(), 0);
  EXPECT_FALSE(fs::exists(world.user_apps));
}

TEST_F(Upgrade, AFreshInstallGoesToTheUsersFolderMadeForIt) {
  ASSERT_TRUE(run());
  EXPECT_EQ(world.started(17), resumed_17);
  EXPECT_EQ(server.requests(), 1);
  EXPECT_EQ(state_of(world.user_apps, b15.app, b17.app), "new");
  EXPECT_TRUE(macos::valid(user_bundle(), 17, settings()));
}

TEST_F(Upgrade, TheFormerBundleIsReplacedInPlaceUnderTheNewName) {
  b15.install(world.user_apps, "Kestrine Launcher.app");
  ASSERT_TRUE(run());
  EXPECT_EQ(world.started(17), resumed_17);
  EXPECT_EQ(entries_of(world.user_apps), std::vector<std::string>{"Quillmere Launcher.app"});
  EXPECT_EQ(state_of(world.user_apps, b15.app, b17.app), "new");
  EXPECT_TRUE(macos::valid(user_bundle(), 17, settings()));
}

TEST_F(Upgrade, TheRunningBundlesFolderComesFirstWhenItIsThisBuild) {
  LauncherBuild b16{world.dir / "b16", 16};
  fs::path own_folder = world.dir / "Own Apps";
  fs::path running = b16.install(own_folder) / macos::launcher_executable;
  world.host.running_executable = [running] { return std::optional<fs::path>(running); };
  ASSERT_TRUE(run());
  EXPECT_EQ(world.started(17), resumed_17);
  EXPECT_EQ(state_of(own_folder, b16.app, b17.app), "new");
  EXPECT_FALSE(fs::exists(world.user_apps));
}

TEST_F(Upgrade, AFolderWithANewerLauncherIsSkippedForTheNext) {
  LauncherBuild b18{world.dir / "b18", 18};
  b18.install(world.user_apps);
  b15.install(world.system_apps);
  ASSERT_TRUE(run());
  EXPECT_EQ(world.started(17), resumed_17);
  EXPECT_EQ(state_of(world.user_apps, b18.app, b17.app), "old");
  EXPECT_EQ(state_of(world.system_apps, b15.app, b17.app), "new");

  fs::remove_all(world.system_apps);
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::app_update_pending);
  EXPECT_EQ(state_of(world.user_apps, b18.app, b17.app), "old");
}

TEST_F(Upgrade, ANewBundleThatIsNotValidStopsEverything) {
  LauncherBuild broken{world.dir / "broken", 17};
  fs::rename(broken.app / macos::build_icon(17), broken.app / macos::build_icon(16));
  broken.reseal();
  server.serve(broken.zip);
  release.mac_bundle = broken.bundle;

  b15.install(world.user_apps);
  b15.install(world.system_apps);
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::verification_failed);
  EXPECT_EQ(state_of(world.user_apps, b15.app, b17.app), "old");
  EXPECT_EQ(state_of(world.system_apps, b15.app, b17.app), "old");
  EXPECT_EQ(server.requests(), 1);
}

TEST_F(Upgrade, WhenTheNewLauncherCannotStartTheFreshInstallIsTakenBack) {
  LauncherBuild unstartable{world.dir / "unstartable", 17, "#!/nonexistent/interpreter\n"};
  server.serve(unstartable.zip);
  release = release_with(unstartable);
  fs::create_directories(world.user_apps);
  auto result = run();
  ASSERT_FALSE(result);
  EXPECT_STREQ(result.error(), texts::could_not_start);
  EXPECT_TRUE(entries_of(world.user_apps).empty());
}

TEST_F(Upgrade, ReleasesWithoutTheBundleRecordsAreRefused) {
  auto no_executable = release;
  no_executable.mac_executable.reset();
  auto no_bundle = release;
  no_bundle.mac_bundle.reset();
  for (const auto& r : {no_executable, no_bundle}) {
    auto result = upgrade(world, server, r);
    ASSERT_FALSE(result);
    EXPECT_STREQ(result.error(), texts::verification_failed);
  }
  EXPECT_EQ(server.requests(), 0);
}

TEST_F(Upgrade, StagesLeftByEndedRunsAreClearedFromTheFolder) {
  // A launcher that had this process id was killed while it installed here: its stage holds
  // read-only folders from the archive.
  const fs::path stage = world.user_apps / (".quillmere-update-" + std::to_string(::getpid()));
  b15.install(stage);
  fs::permissions(stage / "Quillmere Launcher.app/Contents", fs::perms::owner_read | fs::perms::owner_exec);
  ASSERT_TRUE(run());
  EXPECT_EQ(world.started(17), resumed_17);
  EXPECT_EQ(state_of(world.user_apps, b15.app, b17.app), "new");
}

// Each rename of an install, or the start, fails in turn (the undo renames too): whatever
// happens, the folder holds the old bundle or the new one, whole, exactly what it held before
// when the undo went through, and never loses the old build: when its Contents cannot be put
// back they stay in their staging folder beside the new bundle.
struct Failure {
  std::set<int> renames;  // the calls of rename that fail, counted from 1
  bool start = false;
  bool as_before = true;
};

bool is_stage(const std::string& name) { return name.starts_with(".quillmere-update-"); }

void install_with_failures(bool former_bundle, const Failure& failure) {
  World world;
  ArtifactServer server;
  LauncherBuild b15{world.dir / "b15", 15};
  LauncherBuild b17{world.dir / "b17", 17};
  server.serve(b17.zip);
  fs::create_directories(world.user_apps);
  if (former_bundle) b15.install(world.user_apps, "Kestrine Launcher.app");
  const auto before = snapshot(world.user_apps);

  int calls = 0;
  auto real_rename = world.host.rename;
  world.host.rename = [&](const fs::path& from, const fs::path& to, unsigned flags) -> Result<void, macos::ToolError> {
    if (failure.renames.contains(++calls)) return fail(macos::ToolError::refused);
    return real_rename(from, to, flags);
  };
  world.host.start = [&](const fs::path& program, const std::vector<std::string>& arguments,
                         const quillmere::wire::GameTicket& ticket) -> Result<void> {
    if (failure.start) return fail(texts::could_not_start);
    return updates::start(program, arguments, ticket);
  };

  auto result = upgrade(world, server, release_with(b17));
  EXPECT_FALSE(result);
  std::vector<std::string> bundles, kept;  // the launcher in the folder; what stages still hold
  for (const auto& name : entries_of(world.user_apps)) {
    if (!is_stage(name)) {
      bundles.push_back(name);
      continue;
    }
    auto content = snapshot(world.user_apps / name / "Quillmere Launcher.app");
    kept.push_back(content == snapshot(b15.app) ? "old" : "something else");
  }
  ASSERT_LE(bundles.size(), 1u) << testing::PrintToString(bundles);
  const std::string state = bundles.empty() ? "empty"
                            : snapshot(world.user_apps / bundles[0]) == snapshot(b15.app) ? "old"
                            : snapshot(world.user_apps / bundles[0]) == snapshot(b17.app) ? "new"
                                                                                          : "a broken bundle";
  EXPECT_THAT(state, testing::AnyOf(former_bundle ? "old" : "empty", "new"));
  if (former_bundle && state != "old") {
    EXPECT_EQ(kept, std::vector<std::string>{"old"}) << "the old build is lost";
  } else {
    EXPECT_TRUE(kept.empty()) << testing::PrintToString(kept);
  }
  if (failure.as_before) {
    EXPECT_EQ(snapshot(world.user_apps), before);
  }
  EXPECT_FALSE(world.was_started(17));
}

TEST(UpgradeFailures, ReplacingTheFormerBundle) {
  // Renames: 1 former name to new name, 2 Contents swap; undo: 3 swap back, 4 back to the former name.
  const Failure failures[] = {{{1}},           {{2}},           {{}, true},
                              {{3}, true, false}, {{4}, true, false}, {{3, 4}, true, false}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(testing::PrintToString(failure.renames) + (failure.start ? " and the start" : ""));
    install_with_failures(true, failure);
  }
}

TEST(UpgradeFailures, AFreshInstall) {
  // Renames: 1 into place; undo: 2 back into the stage.
  const Failure failures[] = {{{1}}, {{}, true}, {{2}, true, false}};
  for (const auto& failure : failures) {
    SCOPED_TRACE(testing::PrintToString(failure.renames) + (failure.start ? " and the start" : ""));
    install_with_failures(false, failure);
  }
}

}  // namespace
