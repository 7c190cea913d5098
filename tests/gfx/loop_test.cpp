// The frame loop and the per-frame input, fed with SDL events in an offscreen window.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>

#include <cstdlib>
#include <vector>

#include "platform/gfx/gfx.hpp"
#include "support/sdl_events.hpp"
#include "support/video_driver.hpp"

namespace {

const gfx::WindowConfig CONFIG{.title = "loop", .width = 320, .height = 180, .vsync = false};

void push_key(SDL_Keycode key, bool repeat = false) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  event.key.repeat = repeat ? 1 : 0;
  SDL_PushEvent(&event);
}

struct Seen {
  bool pressed, down, tab, escape, other;
  std::optional<gfx::Key> last;
  gfx::Vec2 mouse;
};

Seen look() {
  return {gfx::mouse_pressed(), gfx::mouse_down(), gfx::key_pressed(gfx::Key::Tab),
          gfx::key_pressed(gfx::Key::Escape), gfx::key_pressed(gfx::Key::Other), gfx::last_key_pressed(),
          gfx::mouse_position()};
}

}  // namespace

TEST(GfxLoop, InputBelongsToTheFrameItArrivedIn) {
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  std::vector<Seen> frames;
  Seen after_clear{};
  ASSERT_TRUE(gfx::run(CONFIG, [&] {
    frames.push_back(look());
    switch (frames.size()) {
      case 1:  // arrive before frame 2
        push_key(SDLK_TAB);
        push_key(SDLK_a);
        test_support::push_left_button(SDL_MOUSEBUTTONDOWN, 30, 40);
        break;
      case 2:
        gfx::clear_input_queue();
        after_clear = look();
        push_key(SDLK_ESCAPE, /*repeat=*/true);  // a held key repeating is no new press
        break;
      case 3: test_support::push_left_button(SDL_MOUSEBUTTONUP, 31, 41); break;
      default: break;
    }
    return frames.size() < 4;
  }));
  ASSERT_EQ(frames.size(), 4u);
  EXPECT_FALSE(frames[0].pressed || frames[0].tab);

  EXPECT_TRUE(frames[1].pressed);
  EXPECT_TRUE(frames[1].down);
  EXPECT_TRUE(frames[1].tab);
  EXPECT_TRUE(frames[1].other);
  EXPECT_EQ(frames[1].last, gfx::Key::Other);  // 'a' came after Tab
  EXPECT_EQ(frames[1].mouse.x, 30);
  EXPECT_EQ(frames[1].mouse.y, 40);

  EXPECT_FALSE(after_clear.pressed || after_clear.tab || after_clear.other || after_clear.last);
  EXPECT_TRUE(after_clear.down);  // what is held stays held

  EXPECT_FALSE(frames[2].pressed);
  EXPECT_TRUE(frames[2].down);
  EXPECT_FALSE(frames[2].escape);
  EXPECT_FALSE(frames[3].down);
  EXPECT_EQ(frames[3].mouse.x, 31);
}

TEST(GfxLoop, FramesHaveTimeAndSizeAndClosingEndsTheLoop) {
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  std::vector<float> frame_times;
  std::vector<double> times;
  gfx::Vec2 size;
  int calls = 0;
  ASSERT_TRUE(gfx::run(CONFIG, [&] {
    ++calls;
    size = {gfx::screen_width(), gfx::screen_height()};
    frame_times.push_back(gfx::frame_time());
    times.push_back(gfx::time());
    SDL_Delay(5);
    if (calls == 3) {
      SDL_Event quit{};
      quit.type = SDL_QUIT;
      SDL_PushEvent(&quit);
    }
    return calls < 100;
  }));
  EXPECT_EQ(calls, 3);  // the window was closed before a fourth frame
  EXPECT_EQ(size.x, 320);
  EXPECT_EQ(size.y, 180);
  EXPECT_EQ(gfx::dpi_scale(), 1);
  EXPECT_EQ(frame_times[0], 0);
  EXPECT_GE(frame_times[1], 0.005f);
  EXPECT_GT(times[2], times[1]);
  // Another window can be opened once the first has gone.
  EXPECT_TRUE(gfx::run(CONFIG, [] { return false; }));
}

// Work that needs the display scale (rasterising glyphs) starts on other threads while the
// driver makes the context, so the window must tell it once, before any frame.
TEST(GfxLoop, OpenedTellsTheDisplayScaleOnceBeforeTheFirstFrame) {
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  int frames = 0, frames_when_told = -1;
  std::vector<float> told;
  float scale_in_frame = 0;
  gfx::WindowConfig config = CONFIG;
  config.sample_count = 4;
  config.opened = [&](float display_scale) {
    told.push_back(display_scale);
    frames_when_told = frames;
  };
  ASSERT_TRUE(gfx::run(config, [&] {
    ++frames;
    scale_in_frame = gfx::dpi_scale();
    return frames < 2;
  }));
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(frames_when_told, 0);
  EXPECT_EQ(told[0], scale_in_frame);
}

// A hidden (or minimised) window keeps calling the task, which still gets its input, but shows
// nothing; shown again, it draws as before.
TEST(GfxLoop, AHiddenWindowStillRunsTheTaskAndShowsAgain) {
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  std::vector<bool> shown;
  bool tab_while_hidden = false;
  ASSERT_TRUE(gfx::run(CONFIG, [&] {
    shown.push_back(gfx::window_shown());
    SDL_Window* window = SDL_GL_GetCurrentWindow();
    switch (shown.size()) {
      case 1: SDL_HideWindow(window); break;
      case 2: push_key(SDLK_TAB); break;  // wakes the hidden loop
      case 3:
        tab_while_hidden = gfx::key_pressed(gfx::Key::Tab);
        SDL_ShowWindow(window);
        break;
      default: break;
    }
    gfx::clear_background(gfx::WHITE);
    return shown.size() < 4;
  }));
  ASSERT_EQ(shown.size(), 4u);
  EXPECT_TRUE(shown[0]);
  EXPECT_FALSE(shown[1]);
  EXPECT_FALSE(shown[2]);
  EXPECT_TRUE(tab_while_hidden);
  EXPECT_TRUE(shown[3]);
}
