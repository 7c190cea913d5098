#pragma once
// A fresh machine for one player: an empty HOME, a private X server, the studio with its
// service on the test port, and a web browser that signs the player in when the launcher opens
// it. The player acts through the launcher's window only; the test watches the window, the
// files under HOME and what the launched programs print. Everything started is ended in
// TearDown, whatever happened: each launcher's process group (with the game and the launchers it
// started), then whatever else still carries the player's HOME (chromium makes its own group).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "display.hpp"
#include "front/places.hpp"
#include "pictures.hpp"
#include "processes.hpp"
#include "studio.hpp"
#include "support/temp_dir.hpp"

namespace e2e {

inline constexpr const char* launcher_title = "Quillmere Launcher";
inline constexpr const char* player = "tamsin";  // the player's account on the studio's service

// Panel buttons, clicked at their middles: in the 1000 x 600 window the panel's design units
// are window pixels.
inline constexpr int log_in_x = static_cast<int>(front::places::log_in.centre().x);
inline constexpr int log_in_y = static_cast<int>(front::places::log_in.centre().y);
inline constexpr int play_x = static_cast<int>(front::places::play.centre().x);
inline constexpr int play_y = static_cast<int>(front::places::play.centre().y);

class PlayerMachine : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // HOME/Library/Application Support/Quillmere/installed/macos-arm64
  std::filesystem::path install_root() const;
  std::filesystem::path installed_game() const { return install_root() / "Quillmere.app"; }

  // Starts a launcher program with no arguments, as the player does.
  Watched start_launcher(const std::string& program = E2E_LAUNCHER_16);
  // Its window once the studio splash is over and the signed-out screen shows.
  unsigned long signed_out_window();
  // Clicks "Log in to Quillmere" and waits for the browser to finish with the sign-in page.
  void sign_in(unsigned long window);
  // The same, with the site's redirect back to the launcher kept back until released.
  void begin_held_sign_in(unsigned long window);
  void release_held_sign_in();
  int browser_visits() const;
  std::string browser_page() const;  // the last page the browser ended on, as JSON

  // One sitting of the player: the launcher started and signed in through the browser.
  struct Sitting {
    Watched launcher;
    unsigned long window = 0;  // 0 after a failure
  };
  Sitting start_and_sign_in(const std::string& program = E2E_LAUNCHER_16);
  // Escape, as the player closes the launcher, and the launcher ends.
  void close(Sitting& sitting);
  // A whole sitting before the one a test is about: signed in, the release installed (and, with
  // a step, the window passing the checks), the launcher closed.
  void earlier_sitting(const Published& release, const std::string& step = {}, const std::vector<Check>& checks = {});

  // The update sequence has ended with the game ready: the bundle is in place and the
  // release's manifest is cached.
  bool game_installed_for(const Published& release) const;
  // Waits until the window passes every check (up to `limit`), saving the picture as the step
  // `name` under target/e2e/ in any case.
  ::testing::AssertionResult looks(unsigned long window, const std::string& name, const std::vector<Check>& checks,
                                   std::chrono::seconds limit = std::chrono::seconds(20));
  // Keeps a picture of the window as the step `name`.
  void snapshot(unsigned long window, const std::string& name);
  // Everything the launched programs printed (the launcher and what it started share it).
  std::string printed() const;

  std::optional<TempDir> root_dir_;  // removed, read-only folders and all, once the session is swept
  std::filesystem::path root_;
  std::filesystem::path home_;
  std::unique_ptr<VirtualDisplay> display_;
  std::unique_ptr<Studio> studio_;
  const std::string password_ = "moonlit lake 42";

 private:
  std::vector<std::string> environment() const;
  void write_browser_command();
  void prepare_browser(bool hold);
  void await_browser();

  int port_lock_ = -1;
  int shots_ = 0;
  std::vector<pid_t> launcher_groups_;
};

// Whether the condition comes true within `limit` (polled).
bool eventually(const std::function<bool()>& condition, std::chrono::milliseconds limit);

// Reference states of the screen.
Reference signed_out(const char* notice = nullptr, const char* program = E2E_REFERENCE_16);
Reference world(const char* kind);
Reference ready(const std::string& name, const std::string& version, const char* program = E2E_REFERENCE_16);
// The notice line shows `text` (nullptr: none) and none of the other failures a player can meet.
Check notice_is(const char* text);

}  // namespace e2e
