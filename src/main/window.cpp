/*
 * Runs the launcher's screen as a small state machine that is stepped once per frame. The first
 * call refreshes the icon and enters the splash or goes straight to loading; loading builds the
 * fonts, art and hub, and every later call is one turn of the loop. In the loop, graphics input is
 * gathered into a FrameInput, WindowState decides what happens, and the result is drawn, saved or
 * used to end the task. A step that returns false ends the task.
 */
#include "main/window.hpp"

#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <utility>

#include "hub/hub.hpp"
#include "main/fonts_ahead.hpp"
#include "main/handover.hpp"
#include "main/modes.hpp"
#include "main/window_state.hpp"
#include "platform/gfx/gfx.hpp"
#include "platform/settings.hpp"
#include "screen/observatory.hpp"
#include "screen/screen.hpp"
#include "studio/studio.hpp"

namespace app {
namespace {

// Failures to write a screenshot are not reported.
void save_screenshot(const char* file) {
  const std::filesystem::path path(file);
  std::error_code ignored;
  std::filesystem::create_directories(path.parent_path(), ignored);
  (void)gfx::save_png(gfx::read_screen(), path);
}

// Copies the graphics layer's state into plain values, so WindowState can run without a window.
// Two clocks are read: time counts program seconds, while now is the monotonic clock used for
// session expiry.
FrameInput frame_input() {
  return FrameInput{.time = gfx::time(),
                    .frame_time = gfx::frame_time(),
                    .now = std::chrono::steady_clock::now(),
                    .width = gfx::screen_width(),
                    .height = gfx::screen_height(),
                    .mouse = gfx::mouse_position(),
                    .pressed = gfx::mouse_pressed(),
                    .held = gfx::mouse_down(),
                    .escape = gfx::key_pressed(gfx::Key::Escape),
                    .enter = gfx::key_pressed(gfx::Key::Enter),
                    .tab = gfx::key_pressed(gfx::Key::Tab),
                    .space = gfx::key_pressed(gfx::Key::Space),
                    .left = gfx::key_pressed(gfx::Key::Left),
                    .right = gfx::key_pressed(gfx::Key::Right),
                    .n = gfx::key_pressed(gfx::Key::N)};
}

class Task {
 public:
  Task(std::string argument, Services services, Ahead ahead)
      : refresh_icon_(services.refresh_icon),
        state_(std::move(argument), std::move(services)),
        ahead_(std::move(ahead)) {}

  bool frame() {
    switch (phase_) {
      case Phase::Start:
        return start();
      case Phase::Splash:
        return splash();
      case Phase::Loop:
        return loop();
    }
    return false;
  }

 private:
  enum class Phase { Start, Splash, Loop };

  // Phases fall through within one call: start() calls splash() or load_and_loop() directly, so no
  // frame passes without drawing between them.
  bool start() {
    refresh_icon_();
    if (state_.argument() == studio_argument) {
      studio::draw(studio_screenshot_time);
      save_screenshot(studio_screenshot);
      return false;
    }
    if (shows_splash(state_.argument())) {
      splash_start_ = gfx::time();
      phase_ = Phase::Splash;
      return splash();
    }
    return load_and_loop();
  }

  bool splash() {
    const double t = gfx::time() - splash_start_;
    if (!splash_over(t, gfx::mouse_pressed(), gfx::last_key_pressed().has_value())) {
      studio::draw(t);
      return true;
    }
    gfx::clear_input_queue();  // the click or key that ended the splash does nothing else
    return load_and_loop();
  }

  // Runs once, since both the fonts and the pictures future can be taken a single time. The hub
  // must exist before begin() and loop() dereference it.
  bool load_and_loop() {
    const float scale = gfx::dpi_scale();
    screen::Fonts fonts = ahead_.fonts ? ahead_.fonts->take(scale) : load_fonts(scale);
    ahead_.fonts.reset();
    auto loaded = screen::Observatory::load(ahead_.pictures.valid() ? ahead_.pictures.get() : screen::Pictures::decode(),
                                            std::move(fonts));
    if (!loaded) return false;  // without its art the screen cannot be shown
    observatory_.emplace(std::move(*loaded));
    hub_.emplace(build_settings());
    state_.begin(*hub_);
    // Resuming before the first loop() lets that frame already show the job's progress instead of
    // the sign-in choices.
    if (auto ticket = handed_over_ticket(state_.argument())) state_.resume(std::move(*ticket));
    phase_ = Phase::Loop;
    return loop();
  }

  bool loop() {
    const FrameOutput out = state_.frame(frame_input(), *hub_);
    // Cleared after the state has read the input and on every turn, so one key press or click is
    // not acted on twice.
    gfx::clear_input_queue();
    // A hidden window skips only the drawing; the state has already advanced, so jobs are still
    // followed.
    if (out.drawing && gfx::window_shown()) screen::draw(*hub_, *observatory_, *out.drawing);
    // Must come after drawing, because the picture is read back from the screen.
    if (out.screenshot) save_screenshot(out.screenshot);
    return !out.end;
  }

  // Declared before state_ because members are initialised in this order: it is copied out of
  // services before state_ takes them by move.
  std::function<void()> refresh_icon_;
  WindowState state_;
  Ahead ahead_;
  Phase phase_ = Phase::Start;
  double splash_start_ = 0;
  std::optional<screen::Observatory> observatory_;
  std::optional<hub::Hub> hub_;
};

}  // namespace

gfx::FrameTask window(std::string argument, Services services, Ahead ahead) {
  // Task holds a future and cannot be copied; sharing it lets the returned callable be copied.
  auto task = std::make_shared<Task>(std::move(argument), std::move(services), std::move(ahead));
  return [task] { return task->frame(); };
}

}  // namespace app
