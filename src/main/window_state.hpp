#pragma once
// The decisions of the window task's frame loop, apart from any window: lay out, route the
// input, start and follow jobs, and say what to draw and whether to end. The window task
// feeds it what the graphics layer reports each frame and carries out what it returns.
#include <chrono>
#include <optional>
#include <string>

#include "front/geometry.hpp"
#include "hub/hub.hpp"
#include "main/services.hpp"
#include "platform/channel.hpp"
#include "platform/gfx/types.hpp"
#include "screen/screen.hpp"
#include "jobs/job.hpp"

namespace app {

// This frame's time, window and input, as the graphics layer reports them.
struct FrameInput {
  double time = 0;  // program seconds
  float frame_time = 0;  // seconds since the previous frame began
  std::chrono::steady_clock::time_point now{};  // monotonic: the session's expiry, the saved look's age
  float width = 1000;  // screen size in window pixels
  float height = 600;
  gfx::Vec2 mouse{};
  bool pressed = false;  // the left button went down this frame
  bool held = false;     // the left button is down
  // Keys pressed this frame.
  bool escape = false, enter = false, tab = false, space = false, left = false, right = false, n = false;
};

struct FrameOutput {
  std::optional<screen::Drawing> drawing;  // draw this frame, unless the task ends before drawing
  const char* screenshot = nullptr;  // after drawing, save the window under this name
  bool end = false;                  // end the task after this frame
};

class WindowState {
 public:
  WindowState(std::string argument, Services services);

  // Start-up: the news screenshot opens the reader of the selected story.
  void begin(hub::Hub& hub) const;
  // Start-up with a ticket handed over on standard input: the update sequence runs with it.
  void resume(updates::GameTicket ticket);

  // One frame of the loop; the queued input is to be cleared after it. A frame that shows the
  // figure poses it here, so drawing only renders it.
  FrameOutput frame(const FrameInput& input, hub::Hub& hub);

  const std::string& argument() const { return argument_; }
  bool preview() const { return preview_; }
  const char* notice() const { return notice_; }
  const char* label() const { return label_; }
  float fraction() const { return fraction_; }
  unsigned focus() const { return focus_; }
  bool working() const { return job_.has_value(); }
  bool can_cancel() const { return cancel_.has_value(); }
  const std::optional<updates::Ready>& ready() const { return ready_; }

 private:
  // Each returns true when the task must end at once.
  bool escape();
  bool drain_job();
  bool apply(updates::Event event, bool& final);
  void signed_out_input(const FrameInput& input, gfx::Vec2 panel);
  bool ready_input(const FrameInput& input, gfx::Vec2 panel, gfx::Vec2 corner);
  bool play();
  void start_sign_in(bool create_account);
  screen::Drawing drawing(const front::Geometry& geometry, const FrameInput& input, gfx::Vec2 panel) const;

  std::string argument_;
  bool preview_;
  Services services_;
  std::optional<updates::Ready> ready_;
  std::optional<channel::Receiver<updates::Event>> job_;
  std::optional<channel::Sender<std::monostate>> cancel_;
  const char* notice_;
  const char* label_;
  float fraction_ = 0;
  double bytes_per_second_ = 0;  // of the download the label names, while known
  double seconds_left_ = -1;
  unsigned focus_ = 0;
};

// Sessions are dropped this many whole seconds after their update sequence began.
inline constexpr long long session_lifetime_seconds = 830;

// What the screenshot runs show instead of the real state.
inline constexpr const char* preview_player_name = "fennick";
inline constexpr const char* preview_game_version = "0.1.19";
inline constexpr float preview_download_fraction = 0.64f;
inline constexpr double preview_bytes_per_second = 6.8e6;
inline constexpr double preview_seconds_left = 14;

}  // namespace app
