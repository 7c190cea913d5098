/*
 * Holds the launcher's session state and advances it once per frame. A frame is in one of three
 * situations: a job is running and its events are drained, a session is ready and its buttons are
 * live, or the player is signed out and may sign in. Jobs start through services_.work, report
 * back over a channel, and leave ready_ set when they end in a session. The drawing is built last,
 * from the state those steps have left behind.
 */
#include "main/window_state.hpp"

#include <type_traits>
#include <utility>
#include <variant>

#include "front/places.hpp"
#include "hub/controls.hpp"
#include "main/modes.hpp"
#include "screen/pace.hpp"
#include "texts.hpp"

namespace app {
namespace {

namespace places = front::places;

// Enter, Tab and Space are not passed on, yet when the hub consumes a frame, ready_input is
// skipped as a whole, Enter included.
hub::Controls controls_of(const FrameInput& input) {
  return hub::Controls{.pressed = input.pressed,
                       .held = input.held,
                       .left = input.left,
                       .right = input.right,
                       .escape = input.escape,
                       .n = input.n};
}

// The cast drops the fraction of a second: 829.9 s counts as 829 and the session lives on, while
// 830.0 s ends it.
bool expired(const updates::Ready& ready, std::chrono::steady_clock::time_point now) {
  const auto whole = std::chrono::duration_cast<std::chrono::seconds>(now - ready.since);
  return whole.count() >= session_lifetime_seconds;
}

}  // namespace

// preview_ reads the member argument_, not the parameter, which has been moved from by then;
// argument_ must stay declared before preview_.
WindowState::WindowState(std::string argument, Services services)
    : argument_(std::move(argument)),
      preview_(is_preview(argument_)),
      services_(std::move(services)),
      notice_(""),
      label_(texts::label_signing_in) {}

void WindowState::begin(hub::Hub& hub) const {
  if (argument_ == news_argument) hub.reading = true;
}

void WindowState::resume(updates::GameTicket ticket) {
  job_.emplace(services_.work(updates::Resume{std::move(ticket)}));
}

FrameOutput WindowState::frame(const FrameInput& input, hub::Hub& hub) {
  FrameOutput out;
  const front::Geometry geometry = front::geometry(input.width, input.height);
  hub.refresh();

  // The same mouse position in the coordinates of each layout area; a hit test must use the point
  // of the area its button belongs to.
  const gfx::Vec2 panel = geometry.panel.design_point(input.mouse);
  const gfx::Vec2 canvas = geometry.canvas.design_point(input.mouse);
  const gfx::Vec2 figure = geometry.figure.design_point(input.mouse);
  const gfx::Vec2 corner = geometry.corner.design_point(input.mouse);

  // The hub gets input only while a session is ready. It is asked before Escape is handled, so an
  // Escape it consumes does not close the launcher.
  const bool consumed = ready_ && hub.input(controls_of(input), panel, canvas, figure);

  if (!consumed && input.escape && escape()) {
    out.end = true;
    return out;
  }

  if (job_) {
    if (drain_job()) {
      out.end = true;
      return out;
    }
  } else if (ready_) {
    // Input the hub took is not looked at again; the expiry waits for the next frame.
    if (!consumed && ready_input(input, panel, corner)) {
      out.end = true;
      return out;
    }
  } else {
    signed_out_input(input, panel);
  }

  out.drawing = drawing(geometry, input, panel);
  // Tests the drawing rather than ready_, so the preview runs that show a made-up player get a
  // posed figure too.
  if (out.drawing->player) hub.pose_hero(input.now, input.frame_time, services_.read_look);

  const bool waiting_for_status = std::holds_alternative<hub::Checking>(hub.world);
  // Keeps a screenshot run going, frame by frame, until the world status is known or program time
  // reaches 5 s.
  if (preview_ && waiting_for_status && input.time < preview_status_wait) return out;
  if (const char* file = screenshot_file(argument_)) {
    out.screenshot = file;
    out.end = true;
  }
  return out;
}

bool WindowState::escape() {
  if (!cancel_) return true;  // closes the launcher, even while a job runs
  // Asks the sign-in to stop but keeps the job, whose final event is still awaited. With cancel_
  // gone, a second Escape closes the launcher.
  cancel_->send(std::monostate{});
  cancel_.reset();
  label_ = texts::label_cancelling;
  fraction_ = 0;
  return false;
}

// Takes every queued event in one frame, so of several progress reports only the newest is drawn.
// After a final event the job and its cancel sender are dropped, which brings the signed-out or
// ready input back to life.
bool WindowState::drain_job() {
  for (;;) {
    auto message = job_->try_recv();
    auto* event = std::get_if<updates::Event>(&message);
    if (event == nullptr) return false;  // empty, or a worker that died without a final event
    bool final = false;
    if (apply(std::move(*event), final)) return true;
    if (final) {
      job_.reset();
      cancel_.reset();
      focus_ = 0;
      return false;
    }
  }
}

bool WindowState::apply(updates::Event event, bool& final) {
  // Settled before the visit, which may move the contents out of the event.
  final = updates::is_final(event);
  bool quit = false;
  std::visit(
      [&](auto& e) {
        using E = std::decay_t<decltype(e)>;
        if constexpr (std::is_same_v<E, updates::Progress>) {
          label_ = e.label;
          fraction_ = e.fraction;
          bytes_per_second_ = e.bytes_per_second;
          seconds_left_ = e.seconds_left;
        } else if constexpr (std::is_same_v<E, updates::Failed>) {
          // notice_ and label_ are bare pointers, so the texts they are given must outlive the
          // event.
          notice_ = e.text;
        } else if constexpr (std::is_same_v<E, updates::Activate>) {
          cancel_.reset();  // sign-in is over; it can no longer be cancelled
          services_.raise_window();
        } else if constexpr (std::is_same_v<E, updates::Notice>) {
          notice_ = e.text;
        } else if constexpr (std::is_same_v<E, updates::LoggedOut>) {
          notice_ = "";
        } else if constexpr (std::is_same_v<E, updates::Quit>) {
          quit = true;  // another launcher process has taken over
        } else if constexpr (std::is_same_v<E, updates::Ready>) {
          ready_ = std::move(e);
        }
      },
      event);
  return quit;
}

// focus_ is 0 for log in and 1 for create account. Tab is applied first, so Enter in the same
// frame acts on the new choice. A click on create account goes before the keys, and the keys go
// before a click on log in.
void WindowState::signed_out_input(const FrameInput& input, gfx::Vec2 panel) {
  if (input.tab) focus_ = 1 - focus_;
  if (input.pressed && places::create_account.hit().contains(panel))
    start_sign_in(true);
  else if (input.enter || input.space)
    start_sign_in(focus_ == 1);
  else if (input.pressed && places::log_in.hit().contains(panel))
    start_sign_in(false);
}

void WindowState::start_sign_in(bool create_account) {
  notice_ = "";
  // The sender stays here and the receiver travels with the job. A filled cancel_ is what makes
  // Escape cancel the sign-in instead of closing the launcher.
  auto [sender, receiver] = channel::make<std::monostate>();
  cancel_.emplace(std::move(sender));
  label_ = texts::label_finish_in_browser;
  fraction_ = 0;
  job_.emplace(services_.work(updates::Login{std::move(receiver), create_account}));
}

// Requires ready_ to be set. Log-out is tested before expiry, so it still works on the frame where
// the session runs out, and expiry is tested before Play, so an expired session cannot start the
// game.
bool WindowState::ready_input(const FrameInput& input, gfx::Vec2 panel, gfx::Vec2 corner) {
  if (input.pressed && places::log_out.hit().contains(corner)) {
    notice_ = "";
    label_ = texts::label_logging_out;
    fraction_ = 0;
    // Copied out first, because the reset destroys the session that owns it.
    std::string ticket = ready_->ticket.ticket;
    ready_.reset();
    job_.emplace(services_.work(updates::Logout{std::move(ticket)}));
    return false;
  }
  if (expired(*ready_, input.now)) {
    notice_ = texts::session_expired_log_in;
    ready_.reset();
    return false;
  }
  if ((input.pressed && places::play.hit().contains(panel)) || input.enter) return play();
  return false;
}

// The start is attempted only when the check has passed. Failure of either step shows its error
// and drops the session, which puts the screen back to signed out.
bool WindowState::play() {
  Result<void> started = services_.verify_play(ready_->executable, ready_->expected);
  if (started) started = services_.start(ready_->executable, {"--multiplayer", "--ticket-stdin"}, ready_->ticket);
  if (started) return true;  // the launcher closes while the game runs
  notice_ = started.error();
  ready_.reset();  // the player signs in again
  return false;
}

// Fills in the real state first and then lets the preview arguments override parts of it. Since
// ready_ and job_ are not touched, a preview's player or progress has no effect on how input is
// routed.
screen::Drawing WindowState::drawing(const front::Geometry& geometry, const FrameInput& input,
                                     gfx::Vec2 panel) const {
  screen::Drawing d;
  d.geometry = geometry;
  d.focus = focus_;
  d.notice = notice_;
  d.panel_point = panel;
  d.mouse = input.mouse;
  if (job_) d.progress = screen::Progress{label_, fraction_, screen::pace_text(bytes_per_second_, seconds_left_)};
  if (ready_) d.player = screen::Player{ready_->ticket.username, ready_->version};
  // Screenshot runs show a state they are not in; the state itself stays as it is.
  if (argument_ == "--preview-error") d.notice = texts::signin_timed_out;
  if (argument_ == "--preview-update")
    d.progress = screen::Progress{texts::label_downloading_game, preview_download_fraction,
                                  screen::pace_text(preview_bytes_per_second, preview_seconds_left)};
  if (argument_ == "--preview-ready" || argument_ == news_argument)
    d.player = screen::Player{preview_player_name, preview_game_version};
  return d;
}

}  // namespace app
