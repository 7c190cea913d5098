// Two thick lines drawn end to start meet without a notch, a speck or a doubled sliver: at the
// splash's 4K scale (3.6 pixels a unit), with one sample and with the window's four, every
// pixel well inside the pair is the colour of one line drawn once.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <numbers>

#include "platform/gfx/gfx.hpp"
#include "support/video_driver.hpp"

namespace {

constexpr int width = 400, height = 300;
constexpr float k = 3.6f;  // pixels per unit: 2160 / 600
constexpr gfx::Vec2 joint{0, 0};

struct Stroke {
  gfx::Vec2 from, to;
  float half;
};

float dot(gfx::Vec2 a, gfx::Vec2 b) { return a.x * b.x + a.y * b.y; }

// Whether the point lies at least `margin` inside the stroke's band (not counting its joint
// end, which the other stroke or the join covers).
bool deep_in(const Stroke& s, gfx::Vec2 p, float margin, bool joint_at_end) {
  const gfx::Vec2 d{s.to.x - s.from.x, s.to.y - s.from.y};
  const float length = std::sqrt(dot(d, d));
  const gfx::Vec2 along{d.x / length, d.y / length};
  const gfx::Vec2 rel{p.x - s.from.x, p.y - s.from.y};
  const float t = dot(rel, along), n = std::fabs(rel.x * along.y - rel.y * along.x);
  const float lo = joint_at_end ? margin : 0, hi = joint_at_end ? length : length - margin;
  return t >= lo && t <= hi && n <= s.half - margin;
}

struct Drawn {
  bool supported = true;
  gfx::Image image;
};

// The two lines over a light or dark background, in a window with this many samples.
Drawn drawn(const Stroke& first, const Stroke& second, gfx::Colour background, gfx::Colour colour, int samples) {
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  Drawn out;
  const gfx::WindowConfig config{
      .title = "joins", .width = width, .height = height, .sample_count = samples, .vsync = false};
  EXPECT_TRUE(gfx::run(config, [&] {
    out.supported = samples == 1 || gfx::frame_samples() == samples;
    gfx::clear_background(background);
    gfx::set_camera(gfx::Camera2D{.zoom = {2 * k / width, 2 * k / height}, .target = joint});
    gfx::draw_line(first.from.x, first.from.y, first.to.x, first.to.y, 2 * first.half, colour);
    gfx::draw_line(second.from.x, second.from.y, second.to.x, second.to.y, 2 * second.half, colour);
    out.image = gfx::read_screen();
    return false;
  }));
  return out;
}

struct Rgb {
  int r, g, b;
};

Rgb pixel(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

int byte(float v) { return static_cast<int>(std::lround(v * 255)); }

TEST(GfxLines, LinesDrawnEndToStartMeetWithoutNotchesSpecksOrOverlaps) {
  struct Case {
    const char* name;
    float turn_degrees;  // positive turns clockwise on the screen
    float half1, half2;
    bool translucent;  // a dark ink at 60 % over a light ground: covering twice would darken it
  };
  // The swoosh turns by a few degrees a segment at 2.2 units' half-width; panels' chevrons and
  // arrows never join (their lines do not start where the last ended).
  const Case cases[] = {
      {"swoosh-like bend", 3, 2.2f, 2.15f, false},
      {"gentle bend the other way", -8, 2.2f, 2.2f, false},
      {"wider and narrower", 20, 2.2f, 2.0f, false},
      {"right angle", 90, 2.2f, 2.2f, false},
      {"sharp turn, rounded outside", 150, 2.2f, 2.2f, false},
      {"translucent bend", 12, 2.2f, 2.2f, true},
      {"translucent right angle", -90, 2.2f, 2.2f, true},
  };
  const gfx::Colour dark = gfx::colour_bytes(8, 27, 42), gold = gfx::colour_bytes(255, 220, 138);
  const gfx::Colour light = gfx::colour_bytes(240, 235, 225), ink{0.1f, 0.05f, 0.1f, 0.6f};
  for (const Case& c : cases) {
    for (int samples : {1, 4}) {
      SCOPED_TRACE(testing::Message() << c.name << ", " << samples << " samples");
      const float a = c.turn_degrees * std::numbers::pi_v<float> / 180;
      // The first line comes in from the left along +x; the second leaves turned by a.
      const Stroke first{{-20, 0}, joint, c.half1};
      const Stroke second{joint, {20 * std::cos(a), 20 * std::sin(a)}, c.half2};
      const gfx::Colour ground = c.translucent ? light : dark, colour = c.translucent ? ink : gold;
      const Drawn shot = drawn(first, second, ground, colour, samples);
      if (!shot.supported) continue;  // a context that cannot multisample: one sample stands
      ASSERT_EQ(shot.image.width, width);
      // One layer of the colour over the ground.
      const float alpha = colour.a;
      const Rgb once{byte(colour.r * alpha + ground.r * (1 - alpha)), byte(colour.g * alpha + ground.g * (1 - alpha)),
                     byte(colour.b * alpha + ground.b * (1 - alpha))};
      const float margin = 1 / k;  // a pixel
      const float round = std::min(c.half1, c.half2) - margin;
      int deep = 0, wrong = 0;
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
          const gfx::Vec2 p{(x + 0.5f - width / 2.0f) / k, (y + 0.5f - height / 2.0f) / k};
          const bool inside = deep_in(first, p, margin, true) || deep_in(second, p, margin, false) ||
                              std::hypot(p.x, p.y) <= round;
          if (!inside) continue;
          ++deep;
          const Rgb got = pixel(shot.image, x, y);
          const bool right = std::abs(got.r - once.r) <= 3 && std::abs(got.g - once.g) <= 3 &&
                             std::abs(got.b - once.b) <= 3;
          if (!right && ++wrong <= 5)
            ADD_FAILURE() << "pixel " << x << "," << y << " is " << got.r << "," << got.g << "," << got.b;
        }
      EXPECT_GT(deep, 1500);
      EXPECT_EQ(wrong, 0);
    }
  }
}

TEST(GfxLines, AJoinReachesOnlyTheLineQueuedJustBefore) {
  // Between the two lines something else was queued, or the queue was sent: the second line is
  // drawn as it stands and nothing queued before it moves.
  setenv("SDL_VIDEODRIVER", test_support::VIDEO_DRIVER, 1);
  for (const bool flush : {false, true}) {
    SCOPED_TRACE(flush ? "flushed between" : "a rectangle between");
    gfx::Image image;
    ASSERT_TRUE(gfx::run({.title = "queue", .width = width, .height = height, .vsync = false}, [&] {
      gfx::clear_background(gfx::BLACK);
      gfx::set_default_camera();
      gfx::draw_line(20, 100, 120, 100, 10, gfx::WHITE);
      if (flush)
        gfx::flush();
      else
        gfx::draw_rectangle(300, 20, 40, 40, gfx::colour_bytes(0, 255, 0));
      gfx::draw_line(120, 100, 170, 150, 10, gfx::WHITE);
      image = gfx::read_screen();
      return false;
    }));
    // The first line's square end, and the rectangle's corners, are where they were drawn.
    EXPECT_EQ(pixel(image, 119, 104).r, 255);
    EXPECT_EQ(pixel(image, 121, 96).r, 0);
    EXPECT_EQ(pixel(image, 301, 21).g, flush ? 0 : 255);
    EXPECT_EQ(pixel(image, 338, 58).g, flush ? 0 : 255);
    // The second line's middle.
    EXPECT_EQ(pixel(image, 145, 125).r, 255);
  }
}

}  // namespace
