// The real window task's start-up in an offscreen window, with fake jobs: what the input that
// ends the splash does, and what a "--resume" start makes of its standard input.
#include <gtest/gtest.h>

#include <SDL2/SDL.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <variant>

#include "main/window.hpp"
#include "shell_fixture.hpp"
#include "support/sdl_events.hpp"

namespace {

using shell_test::Outside;

const quillmere::wire::GameTicket handed_over{"fennick_7", shell_test::ticket_hex};

// "Log in to Quillmere" in the 1000 x 600 window.
constexpr int log_in_x = 200, log_in_y = 323;

void push_click(int x, int y) {
  for (Uint32 type : {SDL_MOUSEBUTTONDOWN, SDL_MOUSEBUTTONUP}) test_support::push_left_button(type, x, y);
}

void push_key(SDL_Keycode key) {
  SDL_Event event{};
  event.type = SDL_KEYDOWN;
  event.key.keysym.sym = key;
  SDL_PushEvent(&event);
}

// Runs the window task for up to `frames` frames; before frame n, `before(n)` may push events
// (they arrive in that frame) and look at what happened so far. False when the task ended early.
bool run_task(const std::string& argument, Outside& outside, int frames, const std::function<void(int)>& before) {
  setenv("SDL_VIDEODRIVER", "offscreen", 1);
  auto task = app::window(argument, outside.services());
  int frame = 0;
  bool ended_early = false;
  const bool opened = gfx::run({.title = "Quillmere Launcher", .width = 1000, .height = 600, .vsync = false}, [&] {
    before(frame);
    if (!task()) {
      ended_early = true;
      return false;
    }
    return ++frame < frames;
  });
  return opened && !ended_early;
}

// Standard input replaced for one test.
class Stdin {
 public:
  explicit Stdin(int fd) : saved_(::dup(STDIN_FILENO)) {
    ::dup2(fd, STDIN_FILENO);
    ::close(fd);
  }
  ~Stdin() {
    ::dup2(saved_, STDIN_FILENO);
    ::close(saved_);
  }

 private:
  int saved_;
};

// A pipe that holds `bytes`, then ends.
int pipe_holding(const std::string& bytes) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return -1;
  [[maybe_unused]] auto written = ::write(ends[1], bytes.data(), bytes.size());
  ::close(ends[1]);
  return ends[0];
}

// The terminal side of a new pseudo-terminal in which `line` is waiting to be read. The
// controlling side stays open (and leaks) for the rest of the test program.
int terminal_holding(const std::string& line) {
  int control = ::posix_openpt(O_RDWR | O_NOCTTY);
  if (control < 0 || ::grantpt(control) != 0 || ::unlockpt(control) != 0) return -1;
  int terminal = ::open(::ptsname(control), O_RDWR | O_NOCTTY);
  [[maybe_unused]] auto written = ::write(control, line.data(), line.size());
  return terminal;
}

// The handed-over ticket's line, padded with spaces to `length` bytes with its line feed.
std::string ticket_line(std::size_t length) {
  std::string line = quillmere::wire::to_json(handed_over);
  EXPECT_LT(line.size(), length);
  line.resize(length - 1, ' ');
  return line + "\n";
}

bool signed_in_started(const Outside& outside) {
  return outside.jobs.size() == 1 && std::holds_alternative<updates::Login>(outside.jobs[0]);
}

// The key or click that ends the splash does nothing else; the same input once the signed-out
// screen shows starts sign-in (so it did land on "Log in to Quillmere").
TEST(Startup, InputThatEndsTheSplashDoesNothingElse) {
  const std::function<void()> inputs[] = {[] { push_click(log_in_x, log_in_y); },
                                          [] { push_key(SDLK_RETURN); },
                                          [] { push_key(SDLK_SPACE); }};
  for (const auto& input : inputs) {
    Outside outside;
    bool quiet_after_splash = false;
    ASSERT_TRUE(run_task("", outside, 40, [&](int frame) {
      if (frame == 3) input();  // the splash runs 2.1 s: still on it
      if (frame == 30) {
        quiet_after_splash = outside.jobs.empty();
        input();
      }
    }));
    EXPECT_TRUE(quiet_after_splash) << "the input that ended the splash started a job";
    EXPECT_TRUE(signed_in_started(outside)) << "the second input did not start sign-in";
  }
}

// A handed-over line of up to 1,024 bytes starts the update sequence with its ticket.
TEST(Startup, ResumeTakesTheTicketLineFromStandardInput) {
  Stdin input(pipe_holding(ticket_line(1024)));
  Outside outside;
  ASSERT_TRUE(run_task("--resume", outside, 10, [](int) {}));
  ASSERT_EQ(outside.jobs.size(), 1u);
  const auto* resume = std::get_if<updates::Resume>(&outside.jobs[0]);
  ASSERT_NE(resume, nullptr);
  EXPECT_EQ(resume->ticket, handed_over);
}

// Anything else leaves a signed-out launcher that started nothing and stays open: Enter then
// starts sign-in. A terminal is never read (the line waiting in it is a good ticket).
TEST(Startup, ResumeWithoutATicketLineStartsSignedOut) {
  struct Case {
    const char* name;
    std::function<int()> stdin_fd;
  };
  const Case cases[] = {
      {"malformed", [] { return pipe_holding("{\"username\":\"fennick_7\"}\n"); }},
      {"1,025 bytes", [] { return pipe_holding(ticket_line(1025)); }},
      {"no line feed", [] { return pipe_holding(quillmere::wire::to_json(handed_over)); }},
      {"terminal", [] { return terminal_holding(ticket_line(256)); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = c.stdin_fd();
    ASSERT_GE(fd, 0);
    Stdin input(fd);
    Outside outside;
    bool started_nothing = false;
    ASSERT_TRUE(run_task("--resume", outside, 20, [&](int frame) {
      if (frame == 10) {
        started_nothing = outside.jobs.empty();
        push_key(SDLK_RETURN);
      }
    })) << "the launcher closed";
    EXPECT_TRUE(started_nothing);
    EXPECT_TRUE(signed_in_started(outside));
  }
}

}  // namespace
