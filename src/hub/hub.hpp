#pragma once
// The hub: world status, news card with its reading panel, and the figure preview's input.
// Lives on the main thread; its only link to the poll thread is the update channel.
#include <chrono>
#include <cstddef>
#include <functional>
#include <vector>

#include "appearance/appearance.hpp"
#include "front/preview.hpp"
#include "hub/controls.hpp"
#include "hub/poll.hpp"
#include "hub/world.hpp"
#include "platform/channel.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/types.hpp"
#include "platform/settings.hpp"

namespace hub {

struct Hub {
  // Starts the poll thread against the settings' service (detached; it ends at its first send
  // after this hub is gone). A thread that cannot be started ends the program.
  explicit Hub(const Settings& settings, std::chrono::milliseconds pause = poll_pause);
  // A hub fed by someone else's sending end; no poll thread of its own.
  explicit Hub(channel::Receiver<Update> updates);

  // Applies every pending update in arrival order, without waiting.
  void refresh();

  // Routes this frame's input. The points are the mouse in the news panel's, the canvas' and
  // the figure's design units. True when the hub consumed the input.
  bool input(const Controls& controls, gfx::Vec2 panel, gfx::Vec2 canvas, gfx::Vec2 figure);

  // The hero step, once for every frame that shows the figure (hero.cpp). Posing is the
  // frame's decision: re-read the look with `read_look` when it is more than 2 s old, and
  // advance the figure's motion towards the preview's facing by the frame time.
  void pose_hero(std::chrono::steady_clock::time_point now, float frame_time,
                 const std::function<appearance::Appearance()>& read_look);
  // Drawing: the posed figure rendered off-screen. Empty only without a graphics context.
  gfx::Texture render_portrait();

  channel::Receiver<Update> updates;
  WorldState world = Checking{};
  std::vector<Story> stories;  // never empty
  std::size_t selected = 0;    // always < stories.size()
  bool reading = false;        // the selected story is open full-size
  appearance::Appearance look;
  std::chrono::steady_clock::time_point look_read_at;
  front::Preview preview;

 private:
  void apply(Update update);
  void previous_story();  // both wrap around
  void next_story();
  bool input_reading(const Controls& controls, gfx::Vec2 canvas);
  void pass_to_preview(const Controls& controls, gfx::Vec2 figure);
};

// The stories the launcher ships with, validated like downloaded news.
std::vector<Story> builtin_stories();

}  // namespace hub
