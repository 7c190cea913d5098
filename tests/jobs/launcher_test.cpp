// The launcher replacement step of the update sequence: which releases install a new launcher
// (as a bundle, or as the stand-alone executable restarted with "--resume") and which go on to
// the game.
#include <sys/stat.h>

#include "job_fixture.hpp"
#include "quillmere/wire/wire.hpp"
#include "texts.hpp"

namespace jobs_test {
namespace {

using Lines = std::vector<std::string>;

const std::string checking = "Progress Checking for updates";
const std::string to_the_game[] = {"Progress Verifying game files", "Progress Downloading Quillmere", "Ready"};

Lines concat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}
const Lines game_lines(std::begin(to_the_game), std::end(to_the_game));

class LauncherJob : public JobTest {
 protected:
  // The published release with a stand-alone launcher that records its hand-off.
  service::ReleaseRecord with_launcher(std::uint64_t build) {
    auto r = release();
    r.launcher_build = build;
    r.launcher = store_text("standalone", handoff_script("standalone launcher"));
    return r;
  }
  static void with_bundle(service::ReleaseRecord& r, const LauncherBundle& bundle) {
    r.mac_bundle = bundle.zip;
    r.mac_executable = bundle.executable;
  }
  fs::path standalone(const service::ReleaseRecord& r) const { return home.root() / r.launcher.sha256; }
  fs::path applications_bundle() const { return home.path() / "Applications/Quillmere Launcher.app"; }
  std::string ticket_line() const { return quillmere::wire::to_json({player, ticket}); }
};

// Releases whose job ends in Quit, handing the ticket over to a new launcher.
struct HandoffCase {
  const char* name;
  std::uint64_t release_build;
  std::optional<std::uint64_t> bundle_build;  // the release's launcher bundle, if it has one
  bool as_cached_copy;  // the job runs as the cached stand-alone launcher, reached through a detour
  Lines trace;
  bool to_bundle;  // hands over to the bundle in Applications, else to the stand-alone launcher
};
void PrintTo(const HandoffCase& c, std::ostream* out) { *out << c.name; }

const std::string installing_app[] = {"Progress Installing Quillmere Launcher", "Progress Downloading launcher app",
                                      "Progress Installing launcher app"};
const Lines app_lines(std::begin(installing_app), std::end(installing_app));
const Lines restarting = {"Progress Updating launcher", "Progress Restarting launcher"};

const HandoffCase handoff_cases[] = {
    {"NewerBuildWithoutBundleInstallsTheExecutableAndRestartsIt", 17, std::nullopt, false,
     concat({{checking}, restarting, {"Quit"}}), false},
    {"NewerBuildInstallsItsBundleAndHandsOverToIt", 17, 17, false, concat({{checking}, app_lines, {"Quit"}}), true},
    {"FailedBundleUpgradeIsANoticeThenTheExecutableTakesOver", 17, 16, false,
     concat({{checking}, app_lines, {std::string("Notice ") + texts::verification_failed}, restarting, {"Quit"}}),
     false},
    {"SameBuildRunningAsTheCachedCopyUpgradesToTheBundle", 16, 16, true, concat({{checking}, app_lines, {"Quit"}}),
     true},
};

class HandingOver : public LauncherJob, public ::testing::WithParamInterface<HandoffCase> {};

TEST_P(HandingOver, InstallsTheNewLauncherAndGivesItTheTicket) {
  const HandoffCase& c = GetParam();
  auto r = with_launcher(c.release_build);
  if (c.bundle_build) {
    const bool right_build = *c.bundle_build == c.release_build;
    with_bundle(r, launcher_bundle(*c.bundle_build,
                                   handoff_script(right_build ? "bundle launcher" : "bundle of the wrong build")));
  }
  serve(r);
  std::vector<updates::Event> events;
  if (c.as_cached_copy) {
    fs::create_directories(home.root());
    fs::copy_file(data.root / "artifacts" / r.launcher.sha256, standalone(r));
    // Reached through a link and a detour, it is still the cached copy.
    fs::create_directory_symlink(home.root(), home.path() / "root-link");
    const fs::path roundabout = home.path() / "Library" / ".." / "root-link" / "." / r.launcher.sha256;
    events = job(resume(), settings, [&] { return std::optional(roundabout); });
  } else {
    events = job(resume(), settings);
  }
  ASSERT_EQ(trace(events), c.trace);

  EXPECT_EQ(read_text(home.root() / "3.json"), manifest());
  EXPECT_FALSE(fs::exists(home.root() / "Quillmere.app"));
  // The job installs the stand-alone launcher only to hand over to it.
  EXPECT_EQ(fs::exists(standalone(r)), !c.to_bundle || c.as_cached_copy);
  EXPECT_EQ(fs::exists(applications_bundle()), c.to_bundle);
  if (!c.to_bundle) {
    struct stat st {};
    ASSERT_EQ(::stat(standalone(r).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0700u);
  }

  auto handoff = wait_for_handoff(home.path());
  ASSERT_TRUE(handoff);
  EXPECT_EQ(handoff->program, c.to_bundle ? (applications_bundle() / "Contents/MacOS/QuillmereLauncher").string()
                                          : standalone(r).string());
  EXPECT_EQ(handoff->arguments, "--resume");
  EXPECT_EQ(handoff->line, ticket_line());
}

INSTANTIATE_TEST_SUITE_P(LauncherJob, HandingOver, ::testing::ValuesIn(handoff_cases),
                         [](const ::testing::TestParamInfo<HandoffCase>& info) { return info.param.name; });

TEST_F(LauncherJob, SameBuildFromTheInstalledBundleGoesStraightToTheGame) {
  auto r = with_launcher(16);
  with_bundle(r, launcher_bundle(16, handoff_script("bundle launcher")));
  serve(r);
  // This test program stands for the launcher inside its bundle: it is not the cached copy.
  auto events = job(resume(), settings);
  EXPECT_EQ(trace(events), concat({{checking}, game_lines}));
  EXPECT_FALSE(fs::exists(standalone(r)));
  EXPECT_FALSE(fs::exists(home.path() / "Applications"));
}

TEST_F(LauncherJob, SameBuildFromAChangedCachedCopyGoesToTheGame) {
  auto r = with_launcher(16);
  with_bundle(r, launcher_bundle(16, handoff_script("bundle launcher")));
  serve(r);
  std::string changed = read_text(data.root / "artifacts" / r.launcher.sha256);
  changed.back() ^= 1;
  write_text(standalone(r), changed);
  auto events = job(resume(), settings, [&] { return std::optional(standalone(r)); });
  EXPECT_EQ(trace(events), concat({{checking}, game_lines}));
  EXPECT_FALSE(fs::exists(home.path() / "Applications"));
}

TEST_F(LauncherJob, SameBuildWithFailingUpgradeFromTheCachedCopyGoesOnToTheGame) {
  auto r = with_launcher(16);
  with_bundle(r, launcher_bundle(15, handoff_script("bundle of the wrong build")));
  serve(r);
  fs::create_directories(home.root());
  fs::copy_file(data.root / "artifacts" / r.launcher.sha256, standalone(r));
  auto events = job(resume(), settings, [&] { return std::optional(standalone(r)); });
  EXPECT_EQ(trace(events), concat({{checking, "Progress Installing Quillmere Launcher", "Progress Downloading launcher app",
                                    "Progress Installing launcher app",
                                    std::string("Notice ") + texts::verification_failed},
                                   game_lines}));
}

TEST_F(LauncherJob, OlderBuildNeverTouchesTheLauncher) {
  auto r = with_launcher(15);
  with_bundle(r, launcher_bundle(15, handoff_script("bundle launcher")));
  serve(r);
  // Even when running as an intact cached copy of the release's launcher.
  fs::create_directories(home.root());
  fs::copy_file(data.root / "artifacts" / r.launcher.sha256, standalone(r));
  auto events = job(resume(), settings, [&] { return std::optional(standalone(r)); });
  EXPECT_EQ(trace(events), concat({{checking}, game_lines}));
  EXPECT_FALSE(fs::exists(home.path() / "Applications"));
  EXPECT_FALSE(fs::exists(home.path() / "handoff"));
}

}  // namespace
}  // namespace jobs_test
