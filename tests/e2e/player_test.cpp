// The launcher as a player meets it, on a fresh machine: start it, log in through the web
// browser, wait for the game, press Play. And the roads that go wrong on the way: a newer
// launcher to hand over to, a world that goes offline, a broken download, an install folder the
// launcher may not write. Each step's picture of the window is kept under target/e2e/.
#include <fstream>
#include <iterator>
#include <map>
#include <optional>
#include <set>

#include "player_fixture.hpp"
#include "service/texts.hpp"
#include "texts.hpp"

namespace e2e {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// What the stand-in game prints once it has read the player's ticket.
const std::string welcome = std::string(service::texts::game_welcome) + player + "\n";

// Every file and link of a bundle with its kind, mode and bytes: to see that nothing changed.
std::map<std::string, std::string> contents_of(const fs::path& bundle) {
  std::map<std::string, std::string> out;
  for (const auto& entry : fs::recursive_directory_iterator(bundle)) {
    const auto status = entry.symlink_status();
    std::string description = std::to_string(static_cast<int>(status.type())) + " " +
                              std::to_string(static_cast<unsigned>(status.permissions())) + " ";
    if (fs::is_symlink(status)) {
      description += fs::read_symlink(entry.path()).string();
    } else if (fs::is_regular_file(status)) {
      std::ifstream in(entry.path(), std::ios::binary);
      description += std::string(std::istreambuf_iterator<char>(in), {});
    }
    out[fs::relative(entry.path(), bundle).string()] = std::move(description);
  }
  return out;
}

// The names in a folder.
std::set<std::string> entries(const fs::path& folder) {
  std::set<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
  return names;
}

// Ready to play this version of the game.
Check ready_for(const std::string& version) {
  return {"game version", game_line, ready(player, version), {signed_out(), ready(player, "0.0.0")}};
}
// Signed in as the player.
Check name_shown() { return {"player", player_name, ready(player, "1.0.0"), {ready("fennick", "1.0.0")}}; }

TEST_F(PlayerMachine, FreshMachineSignsInInTheBrowserAndStartsTheGame) {
  const Published release = studio_->publish({.version = "1.0.0", .revision = 1});
  studio_->start_service();

  Watched launcher = start_launcher();
  const unsigned long window = signed_out_window();
  ASSERT_TRUE(window);
  EXPECT_TRUE(looks(window, "world-online", {{"world", world_line, world("online"), {world("checking"), world("unreachable")}}}));

  ASSERT_NO_FATAL_FAILURE(sign_in(window));
  EXPECT_NE(browser_page().find(texts::page_signed_in), std::string::npos) << browser_page();
  ASSERT_TRUE(eventually([&] { return game_installed_for(release); }, 60s)) << "the game was not installed";
  ASSERT_TRUE(looks(window, "ready", {ready_for("1.0.0"), name_shown()}));

  ASSERT_TRUE(display_->click(window, play_x, play_y));
  ASSERT_TRUE(launcher.ends_within(20s)) << "the launcher stayed after Play";
  EXPECT_EQ(launcher.status(), 0);
  // The stand-in game greets the player it read from its ticket.
  EXPECT_TRUE(eventually([&] { return printed().find(welcome) != std::string::npos; }, 20s)) << printed();
  const unsigned long game = display_->window("Quillmere", 20s);
  ASSERT_TRUE(game);
  snapshot(game, "game");
  EXPECT_EQ(browser_visits(), 1);
}

// The launcher process running from this executable, once there is one.
std::optional<pid_t> running(const fs::path& executable, const fs::path& home) {
  for (pid_t pid : processes_with("HOME=" + home.string()))
    if (executable_of(pid) == fs::canonical(executable)) return pid;
  return std::nullopt;
}

// A player who played yesterday's release starts today's, which ships launcher build 17 as an
// app: the running build 16 installs it, hands the signed-in player over and closes; the new
// launcher installs the new game and plays it without asking the player to sign in again. The
// next plain start goes straight to the new launcher.
TEST_F(PlayerMachine, NewerLauncherTakesOverTheSignedInPlayer) {
  const Published yesterday = studio_->publish({.version = "1.0.0", .revision = 1});
  studio_->start_service();
  ASSERT_NO_FATAL_FAILURE(earlier_sitting(yesterday));

  const Published today = studio_->publish({.version = "1.1.0", .revision = 2, .launcher_build = 17,
                                            .game_mark = "build 1.1.0", .launcher_bundle = true});
  Sitting old = start_and_sign_in();
  ASSERT_TRUE(old.window);
  ASSERT_TRUE(old.launcher.ends_within(60s)) << "the old launcher stayed";
  EXPECT_EQ(old.launcher.status(), 0);

  const fs::path app = home_ / "Applications" / "Quillmere Launcher.app" / "Contents/MacOS/QuillmereLauncher";
  ASSERT_TRUE(fs::is_regular_file(app)) << "no launcher app installed";
  std::optional<pid_t> successor;
  ASSERT_TRUE(eventually([&] { return (successor = running(app, home_)).has_value(); }, 20s))
      << "the new launcher does not run";
  Watched new_launcher(*successor);

  // Signed in from the start: no splash, no browser.
  const unsigned long window = display_->window(launcher_title, 30s);
  ASSERT_TRUE(window);
  ASSERT_TRUE(eventually([&] { return game_installed_for(today); }, 60s)) << "the new game was not installed";
  ASSERT_TRUE(looks(window, "new-launcher-ready",
                    {ready_for("1.1.0"), name_shown(),
                     {"launcher build", ready_build, ready(player, "1.1.0", E2E_REFERENCE_17),
                      {ready(player, "1.1.0", E2E_REFERENCE_16)}}}));
  EXPECT_EQ(browser_visits(), 2) << "the player had to sign in again after the hand-over";

  ASSERT_TRUE(display_->click(window, play_x, play_y));
  ASSERT_TRUE(new_launcher.ends_within(20s)) << "the new launcher stayed after Play";
  EXPECT_TRUE(eventually([&] { return printed().find(welcome) != std::string::npos; }, 20s)) << printed();

  // Build 16 started again hands over at once, before any window of its own.
  Watched again = start_launcher();
  ASSERT_TRUE(again.ends_within(20s)) << "build 16 did not hand over";
  ASSERT_TRUE(eventually([&] { return running(app, home_).has_value(); }, 20s));
  const unsigned long next = display_->window(launcher_title, 30s);
  ASSERT_TRUE(next);
  EXPECT_TRUE(looks(next, "next-start",
                    {{"launcher build", signed_out_build, signed_out(nullptr, E2E_REFERENCE_17),
                      {signed_out(nullptr, E2E_REFERENCE_16)}}}));
}

TEST_F(PlayerMachine, WorldGoingOfflineDuringSignInIsShown) {
  studio_->publish({.version = "1.0.0", .revision = 1});
  studio_->start_service();
  Sitting sitting{start_launcher()};
  sitting.window = signed_out_window();
  const unsigned long window = sitting.window;
  ASSERT_TRUE(window);
  EXPECT_TRUE(looks(window, "world-online", {{"world", world_line, world("online"), {world("unreachable")}}}));

  // The player has sent the form; the service goes down before the browser is back.
  ASSERT_NO_FATAL_FAILURE(begin_held_sign_in(window));
  snapshot(window, "signing-in");
  studio_->stop_service();
  ASSERT_NO_FATAL_FAILURE(release_held_sign_in());
  EXPECT_NE(browser_page().find(texts::page_signin_failed), std::string::npos) << browser_page();

  EXPECT_TRUE(looks(window, "sign-in-unreachable",
                    {notice_is(texts::signin_unreachable),
                     {"world", world_line, world("unreachable"), {world("online"), world("checking")}}},
                    30s));
  EXPECT_FALSE(fs::exists(installed_game()));
  ASSERT_NO_FATAL_FAILURE(close(sitting));
  EXPECT_EQ(sitting.launcher.status(), 0);
}

// A broken download and an install folder the launcher may not write each end with their
// sentence and leave the installed game as it was; once the studio withdraws the release the
// player plays the game already installed.
TEST_F(PlayerMachine, FailedUpdatesLeaveTheInstalledGamePlayable) {
  const Published first = studio_->publish({.version = "1.0.0", .revision = 1});
  studio_->start_service();
  ASSERT_NO_FATAL_FAILURE(earlier_sitting(first, "first-ready", {ready_for("1.0.0")}));
  const auto installed = contents_of(installed_game());
  const auto root_entries = entries(install_root());  // the game and the first manifest

  struct Case {
    const char* step;
    ReleasePlan plan;
    bool tampered, read_only;
    const char* notice;
  } cases[] = {
      // A new game whose download does not match its manifest (the zip: a release without an index).
      {"tampered-download", {.version = "1.1.0", .revision = 2, .game_mark = "build 1.1.0", .index = false}, true,
       false, texts::verification_failed},
      // A new revision of the same game: nothing to download, but its manifest cannot be kept.
      {"read-only-install-root", {.version = "1.0.1", .revision = 3, .index = false}, false, true,
       texts::check_permissions},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.step);
    const Published broken = studio_->publish(c.plan);
    if (c.tampered) studio_->tamper(broken.game_zip);
    if (c.read_only) fs::permissions(install_root(), fs::perms::owner_read | fs::perms::owner_exec);
    Sitting sitting = start_and_sign_in();
    ASSERT_TRUE(sitting.window);
    EXPECT_TRUE(looks(sitting.window, c.step, {notice_is(c.notice)}, 60s));
    EXPECT_EQ(contents_of(installed_game()), installed) << "the installed game changed";
    EXPECT_EQ(entries(install_root()), root_entries) << "something was left in the install root";
    ASSERT_NO_FATAL_FAILURE(close(sitting));
  }

  // The studio serves the first release again; the install root is still read-only.
  studio_->withdraw_to(first);
  Sitting sitting = start_and_sign_in();
  ASSERT_TRUE(sitting.window);
  ASSERT_TRUE(looks(sitting.window, "installed-game-ready", {ready_for("1.0.0")}, 60s));
  ASSERT_TRUE(display_->click(sitting.window, play_x, play_y));
  ASSERT_TRUE(sitting.launcher.ends_within(20s));
  EXPECT_TRUE(eventually([&] { return printed().find(welcome) != std::string::npos; }, 20s)) << printed();
  EXPECT_EQ(contents_of(installed_game()), installed);
}

// Yesterday's game is installed; today's release changes only its levels, through the bundle
// index. The player signs in, sees today's version, and plays it: the levels arrived, and the
// game's zip was never fetched.
TEST_F(PlayerMachine, ALevelsUpdateArrivesThroughTheIndex) {
  std::string levels(256 << 10, '\0');
  for (std::size_t i = 0; i < levels.size(); ++i) levels[i] = static_cast<char>((i * 7919) >> 5);
  const Published yesterday = studio_->publish({.version = "1.0.0", .revision = 1, .levels = levels});
  studio_->start_service();
  ASSERT_NO_FATAL_FAILURE(earlier_sitting(yesterday, "yesterday-ready", {ready_for("1.0.0")}));
  std::string new_levels = levels;
  new_levels.replace(100 << 10, 5000, std::string(5000, 'L'));
  const Published today = studio_->publish({.version = "1.0.1", .revision = 2, .levels = new_levels});
  ASSERT_FALSE(today.index.empty());

  Sitting sitting = start_and_sign_in();
  ASSERT_TRUE(sitting.window);
  ASSERT_TRUE(eventually([&] { return game_installed_for(today); }, 60s)) << "today's game was not installed";
  ASSERT_TRUE(looks(sitting.window, "today-ready", {ready_for("1.0.1")}));
  std::ifstream in(installed_game() / "Contents/Resources/levels.dat", std::ios::binary);
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), new_levels);
  std::ifstream log(studio_->service_log(), std::ios::binary);
  const std::string served(std::istreambuf_iterator<char>(log), {});
  EXPECT_NE(served.find("body bytes of " + today.index), std::string::npos) << "the index was fetched";
  EXPECT_EQ(served.find("body bytes of " + today.game_zip), std::string::npos) << "the zip was fetched";
  EXPECT_EQ(entries(install_root()), (std::set<std::string>{"Quillmere.app", "1.json", "2.json", ".quillmere-index"}))
      << "nothing of the update is left beside the game";

  ASSERT_TRUE(display_->click(sitting.window, play_x, play_y));
  ASSERT_TRUE(sitting.launcher.ends_within(20s));
  EXPECT_TRUE(eventually([&] { return printed().find(welcome) != std::string::npos; }, 20s)) << printed();
}

}  // namespace
}  // namespace e2e
