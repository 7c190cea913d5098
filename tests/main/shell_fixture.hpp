/*
 * Shell plugs the recording callbacks of Outside into a WindowState and keeps the sending ends of
 * the job and hub channels. A test sends events, passes frame() an input from idle(), click(),
 * enter() or escape(), then checks the returned output, the state and what Outside recorded. Input
 * times are offsets from t0, so an expiry can be tested without waiting.
 */
#pragma once
// A window state with fake jobs and Play steps, and a hub fed by the test: the frame loop's
// decisions driven frame by frame without a window.
#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "hub/hub.hpp"
#include "main/window_state.hpp"

namespace shell_test {

using Clock = std::chrono::steady_clock;
// Shared by the inputs and ready_record(), so with the defaults an input's offset is also the age
// of the session: idle(830s) is 830 seconds after it became ready.
inline const Clock::time_point t0 = Clock::now();

// Off the window, so an input without a position of its own hovers over no button.
inline constexpr gfx::Vec2 nowhere{-1000, -1000};
inline const std::string ticket_hex(64, 'a');

// What the window state asked of the outside world.
struct Outside {
  std::vector<updates::Input> jobs;
  std::vector<channel::Sender<updates::Event>> senders;  // one per job, for the test to send on
  int raised = 0;
  int verified = 0;
  std::filesystem::path verified_executable;
  updates::Artifact verified_expected;
  // The default is success; a test that wants a failing step sets this or start_result before the
  // frame that plays.
  Result<void> verify_result{};
  int started = 0;
  std::filesystem::path started_program;
  std::vector<std::string> started_arguments;
  updates::GameTicket started_ticket;
  Result<void> start_result{};
  int looks_read = 0;

  // The callbacks capture this, so the Outside must outlive the services and stay at its address.
  app::Services services() {
    return app::Services{
        .work =
            [this](updates::Input input) {
              // The input and its sender are stored at the same index. Holding the sender keeps
              // the channel connected; clearing senders imitates a worker that died.
              jobs.push_back(std::move(input));
              auto [sender, receiver] = channel::make<updates::Event>();
              senders.push_back(std::move(sender));
              return std::move(receiver);
            },
        .verify_play =
            [this](const std::filesystem::path& executable, const updates::Artifact& expected) {
              ++verified;
              verified_executable = executable;
              verified_expected = expected;
              return verify_result;
            },
        .start =
            [this](const std::filesystem::path& program, const std::vector<std::string>& arguments,
                   const updates::GameTicket& ticket) {
              ++started;
              started_program = program;
              started_arguments = arguments;
              started_ticket = ticket;
              return start_result;
            },
        .raise_window = [this] { ++raised; },
        .refresh_icon = [] {},
        .read_look =
            [this] {
              ++looks_read;
              return appearance::Appearance{};
            },
    };
  }
};

struct Shell {
  explicit Shell(std::string argument = "") : state(std::move(argument), outside.services()) {
    auto [s, r] = channel::make<hub::Update>();
    hub_updates.emplace(std::move(s));
    hub.emplace(std::move(r));
    state.begin(*hub);
  }
  // A copied state would keep callbacks that point into the outside of the original.
  Shell(const Shell&) = delete;

  app::FrameOutput frame(const app::FrameInput& input) { return state.frame(input, *hub); }
  // Sends on the latest job's channel.
  void send(updates::Event event) { ASSERT_TRUE(outside.senders.back().send(std::move(event))); }
  void world(hub::WorldState w) { ASSERT_TRUE(hub_updates->send(hub::World{w})); }

  // Declared before state because members are built in this order and the constructor of state
  // takes outside.services(); it is also destroyed after state.
  Outside outside;
  app::WindowState state;
  std::optional<channel::Sender<hub::Update>> hub_updates;
  std::optional<hub::Hub> hub;
};

// A frame at 1000 x 600, where panel, canvas and corner units are window pixels.
inline app::FrameInput idle(Clock::duration after = {}) {
  return app::FrameInput{.time = 10, .now = t0 + after, .mouse = nowhere};
}
inline app::FrameInput click(gfx::Vec2 at, Clock::duration after = {}) {
  app::FrameInput in = idle(after);
  in.mouse = at;
  in.pressed = in.held = true;
  return in;
}
inline app::FrameInput escape() {
  app::FrameInput in = idle();
  in.escape = true;
  return in;
}
inline app::FrameInput enter(Clock::duration after = {}) {
  app::FrameInput in = idle(after);
  in.enter = true;
  return in;
}

inline updates::Ready ready_record(Clock::time_point since = t0) {
  return updates::Ready{.ticket = {"fennick_7", ticket_hex},
                        .version = "0.3.2",
                        .executable = "/home/p/Quillmere.app/Contents/MacOS/quillmere",
                        .expected = {std::string(64, 'b'), 4096},
                        .since = since};
}

}  // namespace shell_test
