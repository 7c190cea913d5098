/*
 * Runs one player's machine for an end-to-end test: a private X server, the service behind a fixed
 * port, a home folder and a browser command, all under one temporary folder. Launchers started
 * here inherit an environment that points to these, and the tests steer them by clicks and keys.
 * The browser side runs in separate processes and is followed through small files: the job is
 * written before the click, and the result file appearing ends the wait. Screens are judged by
 * polling pictures against reference drawings. Setup takes a lock on the port first, and teardown
 * gives it back last.
 */
#include "player_fixture.hpp"
#include "support/files.hpp"
#include "support/temp_dir.hpp"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "texts.hpp"

namespace e2e {

using support::read_all;
using support::write_all;

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// target/e2e/<Suite>.<Test>/ in the source tree: CI keeps target/.
fs::path shots_folder() {
  // GoogleTest returns null here when no test is running, so call this from SetUp, the test body
  // or TearDown.
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  return fs::path(E2E_SOURCE_DIR) / "target" / "e2e" / (std::string(test->test_suite_name()) + "." + test->name());
}

}  // namespace

// The condition is tried before the clock is read, so it runs at least once even with a limit of
// zero. The wait can overrun the limit by one sleep and one evaluation.
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > end) return false;
    std::this_thread::sleep_for(100ms);
  }
  return true;
}

Reference signed_out(const char* notice, const char* program) {
  if (!notice) return {{}, program};
  return {{"--notice", notice}, program};
}

Reference world(const char* kind) { return {{"--world", kind}}; }

Reference ready(const std::string& name, const std::string& version, const char* program) {
  return {{"--player", name, version}, program};
}

// The null entry stands for the panel without a notice. Entries are told apart by pointer, so pass
// null or the texts constant itself. An equal text at another address would land among the others
// with the same difference as the expected drawing: with 10 pixels off, verdict would want at
// least 2 * 10 + 20 = 40 from it and get 10, so the check could not pass.
Check notice_is(const char* text) {
  static const char* const failures[] = {nullptr,
                                         texts::verification_failed,
                                         texts::check_permissions,
                                         texts::signin_unreachable,
                                         texts::update_unreachable,
                                         texts::app_update_pending,
                                         texts::signin_timed_out};
  Check check{"notice", notice_line, signed_out(text), {}};
  for (const char* other : failures)
    if (other != text) check.others.push_back(signed_out(other));
  return check;
}

// GoogleTest runs TearDown even after a failed assertion here, so TearDown has to cope with
// members that were not set yet.
void PlayerMachine::SetUp() {
  // One end-to-end test at a time per port, whichever ctest or build tree runs it.
  const std::string lock = (fs::temp_directory_path() / ("quillmere-e2e-port-" + std::to_string(E2E_PORT) + ".lock"));
  // Close-on-exec keeps programs started later from inheriting the descriptor, which would hold
  // the lock beyond this test.
  port_lock_ = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666);
  ASSERT_GE(port_lock_, 0);
  ASSERT_EQ(::flock(port_lock_, LOCK_EX), 0);

  root_dir_.emplace("e2e");
  root_ = root_dir_->path();
  home_ = root_ / "home";
  for (const char* folder : {"home", "tmp", "no-desktop", "studio"}) fs::create_directories(root_ / folder);
  std::error_code ignored;
  // Pictures of an earlier run go first, so that the folder shows this run alone.
  fs::remove_all(shots_folder(), ignored);
  fs::create_directories(shots_folder());

  adopt_orphans();
  display_ = std::make_unique<VirtualDisplay>();
  ASSERT_FALSE(display_->name().empty()) << "Xvfb did not start";
  studio_ = std::make_unique<Studio>(root_ / "studio", E2E_PORT);
  studio_->add_account(player, password_);
  write_browser_command();
}

void PlayerMachine::TearDown() {
  for (pid_t group : launcher_groups_) ::killpg(group, SIGKILL);
  // The root is still empty when SetUp stopped at the lock; there is then no home to search by.
  if (!root_.empty()) {
    // The player's session: launchers, the game, the browser command, node and chromium.
    sweep("HOME=" + home_.string());
    // A non-fatal check, so that the rest of the teardown still happens.
    EXPECT_TRUE(processes_with("HOME=" + home_.string()).empty()) << "processes of the session are left";
  }
  // The service and the display end before their folder is removed, and the port is unlocked after
  // the service is gone, so the next test finds it free.
  studio_.reset();
  display_.reset();
  reap_ended();
  root_dir_.reset();
  if (port_lock_ >= 0) ::close(port_lock_);
}

fs::path PlayerMachine::install_root() const {
  return home_ / "Library" / "Application Support" / "Quillmere" / "installed" / "macos-arm64";
}

std::vector<std::string> PlayerMachine::environment() const {
  const char* path = std::getenv("PATH");
  const std::string nothing = (root_ / "no-desktop").string();
  // Without a desktop's URL handlers, xdg-open hands the URL to $BROWSER.
  return {"PATH=" + std::string(path ? path : "/usr/bin:/bin"),
          "HOME=" + home_.string(),
          "DISPLAY=" + display_->name(),
          "SDL_VIDEODRIVER=x11",
          "BROWSER=" + (root_ / "browser").string(),
          "TMPDIR=" + (root_ / "tmp").string(),
          "XDG_DATA_HOME=" + nothing,
          "XDG_DATA_DIRS=" + nothing,
          "XDG_CONFIG_HOME=" + nothing,
          "XDG_CONFIG_DIRS=" + nothing};
}

// The visit is noted before node starts, so it counts even if the driver fails. The first argument
// is the URL to open.
void PlayerMachine::write_browser_command() {
  const fs::path script = root_ / "browser";
  const std::string driver = std::string(E2E_SOURCE_DIR) + "/tests/e2e/player_browser.js";
  // Returns at once, as a real browser command does; chromium goes on in the background.
  write_all(script, "#!/bin/sh\n"
                    "echo visit >> '" + (root_ / "browser-visits").string() + "'\n"
                    "node '" + driver + "' \"$1\" '" + (root_ / "browser-job.json").string() +
                    "' </dev/null >>'" + (root_ / "browser.log").string() + "' 2>&1 &\n");
  // The script must be executable to be run as a command.
  fs::permissions(script, fs::perms::owner_all);
}

void PlayerMachine::prepare_browser(bool hold) {
  nlohmann::json job{
      {"playwright", std::string(E2E_SOURCE_DIR) + "/tests/browser/node_modules/playwright-core"},
      {"username", player},
      {"password", password_},
      {"result", (root_ / "browser-result.json").string()},
  };
  if (hold) job["hold"] = (root_ / "hold").string();
  // A result left from an earlier sign-in would end await_browser at once, and an old hold.held
  // would do the same to begin_held_sign_in.
  for (const char* stale : {"browser-result.json", "hold.held", "hold.release"}) fs::remove(root_ / stale);
  write_all(root_ / "browser-job.json", job.dump());
}

// Waits for the file to exist, whatever it says; browser_page gives its contents.
void PlayerMachine::await_browser() {
  ASSERT_TRUE(eventually([&] { return fs::exists(root_ / "browser-result.json"); }, 90s))
      << "the browser did not finish the sign-in; its log: " << read_all(root_ / "browser.log");
}

void PlayerMachine::sign_in(unsigned long window) {
  prepare_browser(false);
  ASSERT_TRUE(display_->click(window, log_in_x, log_in_y));
  await_browser();
}

void PlayerMachine::begin_held_sign_in(unsigned long window) {
  prepare_browser(true);
  ASSERT_TRUE(display_->click(window, log_in_x, log_in_y));
  ASSERT_TRUE(eventually([&] { return fs::exists(root_ / "hold.held"); }, 90s))
      << "the sign-in form was not sent; the browser's log: " << read_all(root_ / "browser.log");
}

// Call after begin_held_sign_in. The file is empty: its existence is the signal.
void PlayerMachine::release_held_sign_in() {
  write_all(root_ / "hold.release", "");
  await_browser();
}

PlayerMachine::Sitting PlayerMachine::start_and_sign_in(const std::string& program) {
  Sitting sitting{start_launcher(program)};
  sitting.window = signed_out_window();
  if (!sitting.window) return sitting;
  sign_in(sitting.window);
  // A failed ASSERT in sign_in leaves that function alone, so the failure is looked up here and
  // passed on as window 0. An earlier fatal failure of the same test counts too.
  if (HasFatalFailure()) sitting.window = 0;
  return sitting;
}

void PlayerMachine::close(Sitting& sitting) {
  ASSERT_TRUE(display_->key(sitting.window, "Escape"));
  ASSERT_TRUE(sitting.launcher.ends_within(10s));
}

void PlayerMachine::earlier_sitting(const Published& release, const std::string& step,
                                    const std::vector<Check>& checks) {
  Sitting sitting = start_and_sign_in();
  ASSERT_TRUE(sitting.window);
  ASSERT_TRUE(eventually([&] { return game_installed_for(release); }, 60s));
  // An empty step skips the picture and its checks.
  if (!step.empty()) {
    ASSERT_TRUE(looks(sitting.window, step, checks));
  }
  close(sitting);
}

int PlayerMachine::browser_visits() const {
  std::istringstream visits(read_all(root_ / "browser-visits"));
  int count = 0;
  for (std::string line; std::getline(visits, line);) ++count;
  return count;
}

std::string PlayerMachine::browser_page() const { return read_all(root_ / "browser-result.json"); }

Watched PlayerMachine::start_launcher(const std::string& program) {
  auto pid = start(Program{.path = program, .args = {}, .environment = environment(),
                           .output = root_ / "printed", .as_player = true});
  if (!pid) ADD_FAILURE() << program << " did not start";
  // Remembered so that TearDown can kill the whole process group, even if the test stops early.
  if (pid) launcher_groups_.push_back(*pid);
  return Watched(pid.value_or(-1));
}

unsigned long PlayerMachine::signed_out_window() {
  const unsigned long window = display_->window(launcher_title, 30s);
  if (!window) {
    ADD_FAILURE() << "no launcher window";
    return 0;
  }
  // A mapped window may not have drawn its panel yet; waiting for the hint line means that a
  // returned window is ready for the click.
  if (auto result = looks(window, "signed-out", {{"sign-in panel", browser_hint, signed_out(), {}}}); !result) {
    ADD_FAILURE() << result.message();
    return 0;
  }
  return window;
}

// The executable alone could come from another release, so the cached manifest must also equal
// this release's, byte for byte.
bool PlayerMachine::game_installed_for(const Published& release) const {
  return fs::is_regular_file(installed_game() / "Contents/MacOS/quillmere") &&
         read_all(install_root() / (std::to_string(release.revision) + ".json")) == release.manifest;
}

::testing::AssertionResult PlayerMachine::looks(unsigned long window, const std::string& name,
                                                const std::vector<Check>& checks, std::chrono::seconds limit) {
  const auto end = std::chrono::steady_clock::now() + limit;
  std::optional<gfx::Image> picture;
  std::string failures;
  // The body runs at least once, so a limit of zero still takes one picture. Failures start afresh
  // each round: the result speaks of the last picture, not of earlier ones.
  do {
    picture = display_->capture(window);
    failures = picture ? std::string() : std::string("the window could not be read");
    for (const Check& check : checks) {
      if (!picture) break;
      if (auto why = verdict(*picture, check); !why.empty()) failures += (failures.empty() ? "" : "; ") + why;
    }
    if (failures.empty()) break;
    std::this_thread::sleep_for(250ms);
  } while (std::chrono::steady_clock::now() < end);

  char number[16];
  // The counter keeps the files in the order taken: the third picture, named ready, becomes
  // 03-ready.png. It is saved whether or not the checks passed.
  std::snprintf(number, sizeof number, "%02d-", ++shots_);
  if (picture) (void)gfx::save_png(*picture, shots_folder() / (number + name + ".png"));
  if (failures.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "the screen does not show " << name << ": " << failures;
}

void PlayerMachine::snapshot(unsigned long window, const std::string& name) {
  // Without checks, this fails only if the window cannot be read.
  EXPECT_TRUE(looks(window, name, {}, std::chrono::seconds(0)));
}

std::string PlayerMachine::printed() const { return read_all(root_ / "printed"); }

}  // namespace e2e
