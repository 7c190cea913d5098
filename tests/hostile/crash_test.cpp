// Crash consistency: the update job is killed (SIGKILL) just before each of its file-system steps
// in turn (extracting, swapping or renaming bundles, installing the launcher, writing the manifest
// cache), and then the next update runs. After every kill the game bundle and the launcher
// bundle are each absent, old or new as a whole, never a mix; cached files are whole; and the
// next run completes with the new release in place.
#include <sys/stat.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <algorithm>
#include <functional>
#include <optional>
#include <sstream>

#include <nlohmann/json.hpp>

#include "dev_paths.hpp"
#include "support/hostile_server.hpp"
#include "job_home.hpp"
#include "release_files.hpp"
#include "platform/os/process.hpp"
#include "syscall_steps.hpp"

extern char** environ;

namespace hostile {
namespace {

const fs::path install_root = "Library/Application Support/Quillmere/installed/macos-arm64";
const fs::path game_app = install_root / "Quillmere.app";
const fs::path launcher_app = "Applications/Quillmere Launcher.app";
const fs::path former_app = "Applications/Kestrine Launcher.app";

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

void release_tool(const std::vector<std::string>& args) {
  ASSERT_EQ(os::run(QUILLMERE_RELEASE_BIN, args), 0) << "quillmere-release " << args[0];
}

fs::path script(const fs::path& path, const std::string& body) {
  write_text(path, "#!/bin/sh\n" + body);
  ::chmod(path.c_str(), 0755);
  return path;
}

// What a bundle folder holds compared with its two whole forms.
std::string state_of(const fs::path& bundle, const Listing& old_form, const Listing& new_form) {
  std::error_code ec;
  if (!fs::exists(fs::symlink_status(bundle, ec))) return "absent";
  Listing now = listing(bundle);
  if (now == new_form) return "new";
  if (now == old_form) return "old";
  return "a mix";
}

// Staging folders and temporary files that a killed job could not remove. The next run clears
// those in the install root; any at all are counted for the report.
bool leftovers(const fs::path& home) {
  for (const auto& entry : fs::recursive_directory_iterator(home)) {
    const std::string name = entry.path().filename().string();
    if (name.starts_with(".quillmere-update-") || name.ends_with(".part")) return true;
  }
  return false;
}

// The environment of the job: this one with HOME replaced; a traced job runs without the leak
// check, which needs ptrace for itself.
std::vector<std::string> environment(const fs::path& home, bool traced) {
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    std::string entry = *e;
    if (entry.starts_with("HOME=") || (traced && entry.starts_with("ASAN_OPTIONS="))) continue;
    env.push_back(entry);
  }
  env.push_back("HOME=" + home.string());
  if (traced) env.push_back("ASAN_OPTIONS=detect_leaks=0");
  return env;
}

void copy_tree(const fs::path& from, const fs::path& to) {
  fs::create_directories(to);
  fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
}

// Releases made once for all scenarios: two game builds, launcher bundles of builds 16 and 17
// and a stand-alone launcher, published as data folders of four releases.
struct Releases {
  TempDir dir;
  fs::path data1, data2, data3, data4;  // rev 1 game v1; rev 2 game v2; rev 3 build 17 alone; rev 4 with a bundle
  fs::path bundle16;                    // a launcher bundle of build 16, to be found installed

  Releases() {
    const fs::path icon = dir / "icon.icns";
    write_text(icon, "icns");
    const fs::path launcher = script(dir / "launcher", "cat > /dev/null\n");  // takes the ticket and ends
    for (const char* v : {"1", "2"}) {
      fs::path app = dir / ("game" + std::string(v)) / "Quillmere.app";
      fs::create_directories(app.parent_path());
      release_tool({"bundle", "game", "--executable", script(dir / ("game" + std::string(v) + ".sh"), "echo game " + std::string(v) + "\n").string(),
                    "--icon", icon.string(), "--version", std::string(v) + ".0", "--out", app.string()});
      release_tool({"seal", app.string(), "--key", dev::bundle_private});
    }
    for (int build : {16, 17}) {
      fs::path app = dir / ("launcher" + std::to_string(build)) / "Quillmere Launcher.app";
      fs::create_directories(app.parent_path());
      release_tool({"bundle", "launcher", "--executable", launcher.string(), "--icon", icon.string(), "--build",
                    std::to_string(build), "--out", app.string()});
      release_tool({"seal", app.string(), "--key", dev::bundle_private});
    }
    bundle16 = dir / "launcher16/Quillmere Launcher.app";
    auto publish = [&](const fs::path& data, const char* game, int revision, int build, bool with_bundle) {
      std::vector<std::string> args = {"publish", "--data", data.string(), "--game-bundle",
                                       (dir / game / "Quillmere.app").string(), "--launcher", launcher.string(),
                                       "--version", std::to_string(revision) + ".0", "--revision",
                                       std::to_string(revision), "--launcher-build", std::to_string(build)};
      if (with_bundle) args.insert(args.end(), {"--launcher-bundle", (dir / "launcher17/Quillmere Launcher.app").string()});
      release_tool(args);
    };
    publish(data1 = dir / "data1", "game1", 1, 16, false);
    publish(data2 = dir / "data2", "game2", 2, 16, false);
    publish(data3 = dir / "data3", "game1", 3, 17, false);
    publish(data4 = dir / "data4", "game1", 4, 17, true);
  }
};

class CrashTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { releases = new Releases; }
  static void TearDownTestSuite() { delete releases; }

  // Runs the job to its end in `home` against the release in `data`.
  static std::string update(const fs::path& home, const Server& server) {
    return run_untraced({CRASH_JOB, server.origin()}, environment(home, false)).output;
  }

  // A HOME that has taken release 1 (game v1), plus whatever `extra` adds.
  void make_old_home(const std::function<void(const fs::path&)>& extra = {}) {
    Server first(files_of(releases->data1));
    if (with_first_release) {
      ASSERT_EQ(update(old_home.path(), first), "Ready");
    }
    if (extra) extra(old_home.path());
  }

  // Kills the job before step 1, 2, ... until a run completes; after each kill, `check` looks at
  // the HOME, then the next update must end as `ending` and leave the HOME as `final_check` wants.
  void kill_at_every_step(const fs::path& data, const std::string& ending,
                          const std::function<void(const fs::path&)>& check,
                          const std::function<void(const fs::path&)>& final_check, bool ranges = false) {
    Server server(files_of(data, ranges));
    int steps = 0, left_behind = 0;
    for (int k = 1; !HasFailure(); ++k) {
      SCOPED_TRACE("killed before step " + std::to_string(k));
      TempDir run;
      const fs::path home = run / "home";
      copy_tree(old_home.path(), home);
      StepRun traced = run_counting_steps({CRASH_JOB, server.origin()}, environment(home, true), k);
      if (!traced.killed) {
        EXPECT_EQ(traced.output, ending);
        final_check(home);
        steps = traced.steps;
        break;
      }
      check(home);
      left_behind += leftovers(home) ? 1 : 0;
      EXPECT_EQ(update(home, server), ending);
      final_check(home);
      EXPECT_FALSE(leftovers(home / install_root)) << "the next run left the killed one's leftovers";
    }
    if (ranges) {
      // Through the index all the way: no run fell back to the zip.
      const std::string envelope = read_file(data / "releases/macos-arm64.json");
      const auto payload = nlohmann::json::parse(nlohmann::json::parse(envelope)["payload"].get<std::string>());
      const std::string zip = "/releases/" + payload["mac_game"]["bundle"]["sha256"].get<std::string>() + ".bin";
      for (const auto& path : server.paths()) EXPECT_NE(path, zip);
    }
    std::printf("%s: killed before each of %d file-system steps; %d kills left a staging folder or a temporary "
                "file behind\n",
                ::testing::UnitTest::GetInstance()->current_test_info()->name(), steps, left_behind);
    EXPECT_GT(steps, 3);
  }

  // The two whole forms of a bundle: as in the old HOME, and as a clean update leaves it.
  std::pair<Listing, Listing> forms(const fs::path& bundle, const fs::path& data, bool ranges = false) {
    TempDir run;
    copy_tree(old_home.path(), run / "home");
    Server server(files_of(data, ranges));
    update(run / "home", server);
    return {listing(old_home / bundle), listing(run / "home" / bundle)};
  }

  static Releases* releases;
  TempDir old_home;
  bool with_first_release = true;
};

Releases* CrashTest::releases = nullptr;

// One bundle replaced or first installed: after every kill it is in one of the allowed states,
// and the next update leaves the new one.
struct BundleCase {
  const char* name;
  const fs::path* bundle;
  fs::path Releases::*data;
  const char* ending;
  bool first_release_taken;       // the HOME has taken release 1 before
  bool launcher_16_installed;     // and holds a launcher bundle of build 16 in Applications
  std::vector<std::string> allowed;
  const char* cached_manifest;    // whole whenever present, and there at the end
};
void PrintTo(const BundleCase& c, std::ostream* out) { *out << c.name; }

const BundleCase bundle_cases[] = {
    {"GameBundleReplaced", &game_app, &Releases::data2, "Ready", true, false, {"old", "new"}, "2.json"},
    {"GameBundleFirstInstalled", &game_app, &Releases::data2, "Ready", false, false, {"absent", "new"}, nullptr},
    {"LauncherBundleReplacedInApplications", &launcher_app, &Releases::data4, "Quit", true, true, {"old", "new"},
     nullptr},
    {"LauncherBundleFirstInstalled", &launcher_app, &Releases::data4, "Quit", true, false, {"absent", "new"}, nullptr},
};

class WholeBundle : public CrashTest, public ::testing::WithParamInterface<BundleCase> {};

TEST_P(WholeBundle, IsOldAbsentOrNewAfterEveryKill) {
  const BundleCase& c = GetParam();
  const fs::path& bundle = *c.bundle;
  const fs::path& data = releases->*c.data;
  with_first_release = c.first_release_taken;
  if (c.launcher_16_installed)
    make_old_home([](const fs::path& home) { copy_tree(releases->bundle16, home / launcher_app); });
  else
    make_old_home();
  auto [old_form, new_form] = forms(bundle, data);
  ASSERT_NE(old_form, new_form);
  const std::string manifest = c.cached_manifest ? read_file(data / "releases/macos-arm64.json") : "";
  kill_at_every_step(
      data, c.ending,
      [&](const fs::path& home) {
        const std::string state = state_of(home / bundle, old_form, new_form);
        EXPECT_NE(std::find(c.allowed.begin(), c.allowed.end(), state), c.allowed.end()) << state;
        if (c.cached_manifest && fs::exists(home / install_root / c.cached_manifest)) {
          EXPECT_EQ(read_file(home / install_root / c.cached_manifest), manifest);
        }
      },
      [&](const fs::path& home) {
        EXPECT_EQ(state_of(home / bundle, old_form, new_form), "new");
        if (c.cached_manifest) {
          EXPECT_EQ(read_file(home / install_root / c.cached_manifest), manifest);
        }
      });
}

INSTANTIATE_TEST_SUITE_P(CrashTest, WholeBundle, ::testing::ValuesIn(bundle_cases),
                         [](const ::testing::TestParamInfo<BundleCase>& info) { return info.param.name; });

// The same two updates through the bundle index (the server answers byte ranges): after any
// kill the game is old or new as a whole, and once an update completes nothing it fetched stays.
TEST_F(CrashTest, GameBundleReplacedThroughTheIndex) {
  make_old_home();
  auto [old_game, new_game] = forms(game_app, releases->data2, true);
  ASSERT_NE(old_game, new_game);
  kill_at_every_step(
      releases->data2, "Ready",
      [&](const fs::path& home) {
        const std::string game = state_of(home / game_app, old_game, new_game);
        EXPECT_TRUE(game == "old" || game == "new") << game;
      },
      [&](const fs::path& home) {
        EXPECT_EQ(state_of(home / game_app, old_game, new_game), "new");
        EXPECT_FALSE(fs::exists(home / install_root / ".quillmere-delta"));
      },
      true);
}

TEST_F(CrashTest, GameBundleFirstInstalledThroughTheIndex) {
  with_first_release = false;
  make_old_home();
  auto [none, new_game] = forms(game_app, releases->data2, true);
  kill_at_every_step(
      releases->data2, "Ready",
      [&](const fs::path& home) {
        const std::string game = state_of(home / game_app, none, new_game);
        EXPECT_TRUE(game == "absent" || game == "new") << game;
      },
      [&](const fs::path& home) {
        EXPECT_EQ(state_of(home / game_app, none, new_game), "new");
        EXPECT_FALSE(fs::exists(home / install_root / ".quillmere-delta"));
      },
      true);
}

TEST_F(CrashTest, StandAloneLauncherInstalled) {
  make_old_home();
  const std::string program = read_file(releases->dir / "launcher");
  const std::string manifest = read_file(releases->data3 / "releases/macos-arm64.json");
  const Listing game = listing(old_home / game_app);
  // The stand-alone launcher is the only file of its size in the release's store.
  fs::path installed;
  for (const auto& entry : fs::directory_iterator(releases->data3 / "artifacts"))
    if (read_file(entry.path()) == program) {
      installed = install_root / entry.path().filename();
    }
  ASSERT_FALSE(installed.empty());
  auto whole_or_absent = [&](const fs::path& home) {
    if (fs::exists(home / installed)) {
      EXPECT_EQ(read_file(home / installed), program);
      EXPECT_EQ(fs::status(home / installed).permissions(), fs::perms::owner_all);
    }
    if (fs::exists(home / install_root / "3.json")) {
      EXPECT_EQ(read_file(home / install_root / "3.json"), manifest);
    }
    EXPECT_EQ(listing(home / game_app), game);
  };
  kill_at_every_step(releases->data3, "Quit", whole_or_absent, [&](const fs::path& home) {
    whole_or_absent(home);
    EXPECT_TRUE(fs::exists(home / installed));
    EXPECT_TRUE(fs::exists(home / install_root / "3.json"));
  });
}

TEST_F(CrashTest, LauncherBundleUnderTheFormerNameReplaced) {
  make_old_home([](const fs::path& home) { copy_tree(releases->bundle16, home / former_app); });
  const Listing old_launcher = listing(old_home / former_app);
  auto [none, new_launcher] = forms(launcher_app, releases->data4);
  kill_at_every_step(
      releases->data4, "Quit",
      [&](const fs::path& home) {
        // One launcher, whole: the old one under either name, or the new one.
        const std::string former = state_of(home / former_app, old_launcher, new_launcher);
        const std::string current = state_of(home / launcher_app, old_launcher, new_launcher);
        const bool one_whole = (former == "old" && current == "absent") ||
                               (former == "absent" && (current == "old" || current == "new"));
        EXPECT_TRUE(one_whole) << "former name: " << former << ", current name: " << current;
      },
      [&](const fs::path& home) {
        EXPECT_EQ(state_of(home / launcher_app, old_launcher, new_launcher), "new");
        EXPECT_FALSE(fs::exists(home / former_app));
      });
}

}  // namespace
}  // namespace hostile
