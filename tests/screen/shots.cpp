/*
 * Builds a list of named screen states and turns states into images by drawing them in an
 * offscreen window. Control runs from shoot into in_window, which opens the window and calls back
 * once; inside that single frame the art is loaded, then each state gets its own hub, is drawn and
 * is read back before the next one overwrites it. Images therefore come out in the order of the
 * states.
 */
#include "shots.hpp"

#include <cstdlib>

#include "front/geometry.hpp"
#include "hub/hub.hpp"
#include "platform/channel.hpp"
#include "platform/gfx/draw.hpp"
#include "platform/gfx/window.hpp"
#include "screen/observatory.hpp"
#include "screen/pace.hpp"
#include "texts.hpp"
#include "../support/video_driver.hpp"

namespace screen_test {

// The pixel tests find states by exact name and fall back to a default State when none matches, so
// a renamed entry is not reported there as missing. The designated initialisers must follow
// State's field order.
std::vector<State> gallery() {
  const screen::Player fennick{"fennick", "0.1.19"};
  std::vector<State> states;
  states.push_back({.name = "signed-out"});
  states.push_back({.name = "signed-out-focus-1", .focus = 1});
  states.push_back({.name = "notice", .notice = texts::signin_timed_out});
  states.push_back({.name = "long-notice", .notice = texts::app_update_pending});
  states.push_back({.name = "signing-in", .progress = screen::Progress{texts::label_finish_in_browser, 0}});
  states.push_back({.name = "working-64", .progress = screen::Progress{texts::label_downloading_game, 0.64f}});
  states.push_back({.name = "working-0", .progress = screen::Progress{texts::label_checking_updates, 0}});
  // The pace text comes out as "6.8 MB/s, 14 s left".
  states.push_back({.name = "downloading",
                    .progress = screen::Progress{texts::label_downloading_game, 0.64f, screen::pace_text(6.8e6, 14)}});
  states.push_back({.name = "ready", .player = fennick, .world = hub::Online{12, 100, 41}});
  states.push_back({.name = "ready-notice", .notice = texts::session_expired_log_in, .player = fennick});
  states.push_back({.name = "reader", .player = fennick, .world = hub::Online{12, 100, 41}, .reading = true});
  // Hovers, at 1000 x 600 positions scaled with the window by the gallery.
  states.push_back({.name = "hover-card", .player = fennick, .mouse = {200, 300}});
  states.push_back({.name = "hover-arrow", .player = fennick, .mouse = {329, 216}});
  states.push_back({.name = "hover-figure", .player = fennick, .mouse = {613, 374}});
  states.push_back({.name = "hover-close", .player = fennick, .reading = true, .mouse = {777, 125}});
  states.push_back({.name = "hover-next", .player = fennick, .reading = true, .mouse = {700, 468}});
  states.push_back({.name = "world-online", .world = hub::Online{12, 100, 41}});
  // As many players as places: this is what turns the status line from online to full.
  states.push_back({.name = "world-full", .world = hub::Online{100, 100, 38}});
  states.push_back({.name = "world-maintenance", .world = hub::Maintenance{}});
  states.push_back({.name = "world-unreachable", .world = hub::Unreachable{}});
  return states;
}

bool in_window(int w, int h, const std::function<void()>& frame, int samples) {
  // Set before the window opens, and overrides a driver already in the environment.
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  const gfx::WindowConfig config{
      .title = "screen tests", .width = w, .height = h, .sample_count = samples, .vsync = false};
  return gfx::run(config, [&] {
    frame();
    // Ends the loop after one frame.
    return false;
  });
}

// Returns an empty list when the window or the art fails to load, so callers check the size before
// indexing.
std::vector<gfx::Image> shoot(const std::vector<State>& states, int w, int h, int samples) {
  std::vector<gfx::Image> images;
  in_window(w, h, [&] {
    auto observatory = screen::Observatory::load();
    if (!observatory) return;
    const front::Geometry geometry = front::geometry(static_cast<float>(w), static_cast<float>(h));
    for (const State& state : states) {
      // Nothing is sent on the channel; the state is written straight into the hub.
      auto [sender, receiver] = channel::make<hub::Update>();
      hub::Hub hub(std::move(receiver));
      hub.world = state.world;
      hub.reading = state.reading;
      // The mouse keeps its place on the canvas at any window size.
      const front::Layout& canvas = geometry.canvas;
      // With the canvas at offset 0 and scale 2, {200, 300} becomes (400, 600).
      const gfx::Vec2 mouse{canvas.x + state.mouse.x * canvas.scale, canvas.y + state.mouse.y * canvas.scale};
      // The inverse mapping, from window pixels back to panel units.
      const gfx::Vec2 panel_point{(mouse.x - geometry.panel.x) / geometry.panel.scale,
                                  (mouse.y - geometry.panel.y) / geometry.panel.scale};
      screen::draw(hub, *observatory,
                   {.geometry = geometry,
                    .focus = state.focus,
                    .notice = state.notice,
                    .progress = state.progress,
                    .player = state.player,
                    .panel_point = panel_point,
                    .mouse = mouse});
      images.push_back(gfx::read_screen());
    }
  }, samples);
  return images;
}

}  // namespace screen_test
