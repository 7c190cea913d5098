#pragma once
// What the window task reaches outside of itself: starting a job, the two steps of Play,
// bringing the window to the front, the build's icon and the saved look. Tests hand in their own.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "appearance/appearance.hpp"
#include "platform/channel.hpp"
#include "platform/result.hpp"
#include "jobs/job.hpp"

namespace app {

struct Services {
  // Starts a job on its own thread; the receiving end of its events.
  std::function<channel::Receiver<updates::Event>(updates::Input)> work;
  // The check every game start must pass.
  std::function<Result<void>(const std::filesystem::path& executable, const updates::Artifact& expected)> verify_play;
  // Starts a program and hands it the ticket on its standard input.
  std::function<Result<void>(const std::filesystem::path& program, const std::vector<std::string>& arguments,
                             const updates::GameTicket& ticket)>
      start;
  // Raises the window and takes the focus from other applications.
  std::function<void()> raise_window;
  // Gives the application the icon of its build, when it runs from a bundle that has one.
  std::function<void()> refresh_icon;
  // Reads the player's saved look from the game's settings file.
  std::function<appearance::Appearance()> read_look = appearance::look;
};

// The real ones, with the build settings.
Services launcher_services();
// Starts a newer launcher that is already installed in this one's place; true when it did.
bool launcher_delegate();

}  // namespace app
