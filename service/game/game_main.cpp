// The stand-in game, the executable inside the demo Quillmere.app. The launcher starts it with
// the player's ticket on standard input; it greets the player on stdout and in a window.
//
//   quillmere --multiplayer --ticket-stdin [--report FILE] [--close-after SECONDS]
//
// --report appends the player's name to FILE (for end-to-end tests); --close-after ends the
// window by itself. The ticket is never printed.
#include <fcntl.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "platform/gfx/gfx.hpp"
#include "quillmere/wire/wire.hpp"
#include "service/texts.hpp"

namespace {

namespace texts = service::texts;

constexpr std::size_t ticket_limit = 1024;

// The two flags are required and are checked at the end of parse(); an empty report means no
// report is written, and an unset close_after leaves the window open until the player ends it.
struct Options {
  bool multiplayer = false;
  bool ticket_stdin = false;
  std::string report;
  std::optional<double> close_after;
};

// Gives nothing for an unknown argument, for an option whose value is missing, and for a bad
// number; main() then prints the usage. The value options look one argument ahead, so as the last
// argument they fall through to the final else.
std::optional<Options> parse(int argc, char** argv) {
  Options out;
  for (int i = 1; i < argc; ++i) {
    std::string arg = argv[i];
    if (arg == "--multiplayer") {
      out.multiplayer = true;
    } else if (arg == "--ticket-stdin") {
      out.ticket_stdin = true;
    } else if (arg == "--report" && i + 1 < argc) {
      out.report = argv[++i];
    } else if (arg == "--close-after" && i + 1 < argc) {
      char* end = nullptr;
      double seconds = std::strtod(argv[++i], &end);
      // The whole text must be a number: "5s" stops at the "s". Writing !(seconds > 0) also
      // refuses NaN, and an empty argument, which strtod reads as 0.
      if (*end != '\0' || !(seconds > 0)) return std::nullopt;
      out.close_after = seconds;
    } else {
      return std::nullopt;
    }
  }
  if (!out.multiplayer || !out.ticket_stdin) return std::nullopt;
  return out;
}

// Adds one line, keeping those of earlier runs. A short write counts as a failure, and close()
// stands first in the last condition so that it runs even then.
bool append_report(const std::string& file, const std::string& username) {
  int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  if (fd < 0) return false;
  std::string line = username + "\n";
  bool ok = ::write(fd, line.data(), line.size()) == static_cast<ssize_t>(line.size());
  return ::close(fd) == 0 && ok;
}

// A night sky over the lake, the moon and the greeting.
class Greeting {
 public:
  // Places the stars once, from a fixed seed, so that they keep their positions between frames and
  // between runs.
  explicit Greeting(std::string username) : line_(std::string(texts::game_welcome) + username) {
    std::uint32_t seed = 0x5eed1234u;
    for (int i = 0; i < 70; ++i) {
      seed = seed * 1664525u + 1013904223u;
      // Drops the low 8 bits, which vary least in this kind of generator, and scales the rest to 0
      // to 0.999.
      float x = (seed >> 8) % 1000 / 1000.0f;
      seed = seed * 1664525u + 1013904223u;
      float y = (seed >> 8) % 1000 / 1000.0f;
      // Positions are fractions of the window, so they follow its size; the factor keeps stars in
      // the top 36%, well above the horizon at 70%.
      stars_.push_back({x, y * 0.36f});
    }
  }

  // Paints from back to front, since later shapes cover earlier ones: sky, water, stars, moon, its
  // reflection, then the text.
  void draw() const {
    float w = gfx::screen_width(), h = gfx::screen_height();
    double t = gfx::time();
    const float horizon = h * 0.7f;
    gfx::clear_background(sky(0));
    constexpr int bands = 24;
    // Each band is one unit taller than its share, which hides seams from rounding; the overlap of
    // the last one is covered by the water drawn next.
    for (int band = 0; band < bands; ++band)
      gfx::draw_rectangle(0, horizon * band / bands, w, horizon / bands + 1, sky(band / float(bands - 1)));
    gfx::draw_rectangle(0, horizon, w, h - horizon, gfx::colour_hex(0x0a2030));
    for (std::size_t i = 0; i < stars_.size(); ++i) {
      // Brightness swings between 0.10 and 1.0, and the star's index shifts the phase so that they
      // do not all blink together.
      float twinkle = 0.55f + 0.45f * static_cast<float>(std::sin(t * 1.7 + static_cast<double>(i) * 2.3));
      gfx::draw_circle(stars_[i].x * w, stars_[i].y * h, 1.0f + (i % 3) * 0.5f, gfx::Colour{1.0f, 0.96f, 0.85f, twinkle});
    }
    // A crescent: the full moon with a disc of sky over most of it.
    float mx = w * 0.8f, my = h * 0.2f, r = h * 0.08f;
    gfx::draw_circle(mx, my, r, gfx::colour_hex(0xffe9b0));
    // The covering disc must match the sky behind it, so it takes the colour of the band at its
    // centre. At a height of 450 the horizon is 315, r is 36 and the centre is at 82.8, which
    // gives 6.3 and so band 6.
    int band_of_cover = static_cast<int>((my - r * 0.2f) / horizon * bands);
    gfx::draw_circle(mx + r * 0.45f, my - r * 0.2f, r * 0.9f, sky(band_of_cover / float(bands - 1)));
    // The moon's reflection: four flat ellipses that get narrower (1.1 r to 0.5 r) and fainter
    // (0.35 to 0.14) further down the water.
    for (int k = 0; k < 4; ++k)
      gfx::draw_ellipse(mx, horizon + r * (0.5f + k * 0.55f), r * (1.1f - k * 0.2f), r * 0.07f, 0,
                        gfx::Colour{1.0f, 0.91f, 0.69f, 0.35f - k * 0.07f});

    std::uint16_t size = 34;
    auto dims = gfx::measure_text(line_, nullptr, size, 1);
    gfx::draw_text(line_, (w - dims.width) / 2, h * 0.5f, {.font_size = size, .colour = gfx::colour_hex(0xffda86)});
    std::uint16_t small = 16;
    auto hint = gfx::measure_text(texts::game_leave_hint, nullptr, small, 1);
    gfx::draw_text(texts::game_leave_hint, (w - hint.width) / 2, h * 0.5f + 40,
                   {.font_size = small, .colour = gfx::colour_hex(0xfff4da)});
  }

 private:
  // Night sky from the top (0) to the horizon (1).
  static gfx::Colour sky(float k) {
    // The clamp keeps the bytes below between (8, 22, 38) at the top and (26, 56, 82) at the
    // horizon.
    k = k < 0 ? 0 : k > 1 ? 1 : k;
    return gfx::colour_bytes(static_cast<std::uint8_t>(8 + 18 * k), static_cast<std::uint8_t>(22 + 34 * k),
                             static_cast<std::uint8_t>(38 + 44 * k));
  }

  std::string line_;
  std::vector<gfx::Vec2> stars_;
};

}  // namespace

int main(int argc, char** argv) {
  auto options = parse(argc, argv);
  if (!options) {
    std::fputs("usage: quillmere --multiplayer --ticket-stdin [--report FILE] [--close-after SECONDS]\n", stderr);
    return 2;
  }
  // The ticket comes through standard input and not as an argument, because arguments can show up
  // in process listings.
  auto ticket = quillmere::wire::receive(STDIN_FILENO, ticket_limit);
  // The name is checked before it is printed, reported or drawn.
  if (!ticket || !quillmere::wire::username_ok(ticket->username) || !quillmere::wire::ticket_ok(ticket->ticket)) {
    std::fputs("quillmere: no valid game ticket on standard input\n", stderr);
    return 1;
  }
  const std::string& username = ticket->username;
  std::printf("%s%s\n", texts::game_welcome, username.c_str());
  // Flushed now, because stdout to a pipe is buffered and a reader would otherwise not see the
  // greeting while the window is open.
  std::fflush(stdout);
  int status = 0;
  if (!options->report.empty() && !append_report(options->report, username)) {
    std::fprintf(stderr, "quillmere: cannot append to %s\n", options->report.c_str());
    // A failed report only changes the exit status; the window still opens.
    status = 1;
  }

  Greeting greeting(username);
  gfx::WindowConfig config{.title = "Quillmere", .width = 800, .height = 450, .high_dpi = true, .sample_count = 4};
  // Runs once per frame until it returns false, on Escape or when the time is up.
  bool opened = gfx::run(config, [&] {
    if (gfx::key_pressed(gfx::Key::Escape)) return false;
    if (options->close_after && gfx::time() >= *options->close_after) return false;
    greeting.draw();
    return true;
  });
  if (!opened) std::fputs("quillmere: no window could be opened\n", stderr);
  return status;
}
