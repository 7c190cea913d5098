// The screen as drawn in an offscreen window: scaling with the window, the status dot, the
// lit background's crop, text setting and the studio splash.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

#include "assets/art.hpp"
#include "front/facet.hpp"
#include "front/geometry.hpp"
#include "front/layout.hpp"
#include "front/palette.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/context.hpp"
#include "platform/gfx/draw.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/handles.hpp"
#include "screen/colours.hpp"
#include "screen/observatory.hpp"
#include "screen/type.hpp"
#include "studio/studio.hpp"
#include "sample_text.hpp"
#include "shots.hpp"
#include "texts.hpp"

namespace {

struct Pixel {
  int r, g, b;
};

Pixel at(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

bool near(Pixel p, gfx::Colour c, int tolerance = 3) {
  return std::abs(p.r - std::lround(c.r * 255)) <= tolerance && std::abs(p.g - std::lround(c.g * 255)) <= tolerance &&
         std::abs(p.b - std::lround(c.b * 255)) <= tolerance;
}

// The panel's gold frame, whatever its shade.
bool gold_frame(Pixel p) { return p.r > 140 && p.r > p.b + 60; }

// First x from `from` towards `to` (either direction) whose pixel is gold frame; -1 if none.
int first_gold(const gfx::Image& image, int y, int from, int to) {
  const int step = from < to ? 1 : -1;
  for (int x = from; x != to + step; x += step)
    if (gold_frame(at(image, x, y))) return x;
  return -1;
}

int first_gold_down(const gfx::Image& image, int x, int from, int to) {
  for (int y = from; y <= to; ++y)
    if (gold_frame(at(image, x, y))) return y;
  return -1;
}

// Rows (top, bottom inclusive) holding ink brighter than the black they were drawn on.
struct Band {
  int top, bottom;
};
std::vector<Band> ink_bands(const gfx::Image& image, int left, int right) {
  std::vector<Band> bands;
  bool inside = false;
  for (int y = 0; y < image.height; ++y) {
    bool ink = false;
    for (int x = left; x <= right && !ink; ++x) ink = at(image, x, y).r > 60;
    if (ink && !inside) bands.push_back({y, y});
    if (ink) bands.back().bottom = y;
    inside = ink;
  }
  return bands;
}

int ink_right(const gfx::Image& image) {
  int right = -1;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      if (at(image, x, y).r > 60) right = std::max(right, x);
  return right;
}

// Extent of cream and gold text in a box.
struct Ink {
  int left = 1 << 30, right = -1, top = 1 << 30, bottom = -1;
};
Ink light_ink(const gfx::Image& image, int x0, int x1, int y0, int y1) {
  Ink ink;
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      const Pixel p = at(image, x, y);
      if (p.r > 200 && p.g > 180) {
        ink.left = std::min(ink.left, x);
        ink.right = std::max(ink.right, x);
        ink.top = std::min(ink.top, y);
        ink.bottom = std::max(ink.bottom, y);
      }
    }
  return ink;
}

screen_test::State state_named(const char* name) {
  for (const auto& s : screen_test::gallery())
    if (s.name == name) return s;
  return {};
}

}  // namespace

TEST(Screen, EveryPanelIsTwiceAsLargeInATwiceAsLargeWindow) {
  struct Case {
    const char* state;
    int top;              // the panel's top edge, panel units
    gfx::Rect plate;      // a button or track inside it
    int heading;          // the vertical centre of its heading
  };
  const Case cases[] = {{"signed-out", 214, {56, 298, 288, 50}, 252},
                        {"working-64", 277, {56, 345, 288, 13}, 318},
                        {"ready", 181, {56, 412, 288, 48}, 271}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.state);
    const auto one = screen_test::shoot({state_named(c.state)}, 1000, 600);
    const auto two = screen_test::shoot({state_named(c.state)}, 2000, 1200);
    ASSERT_EQ(one.size(), 1u);
    ASSERT_EQ(two.size(), 1u);
    ASSERT_EQ(two[0].width, 2000);
    // The gold frame runs from 30 to 370 units across, inside a dark outer edge, and starts at
    // the panel's top (away from the centre ornament).
    const int row = 335;
    EXPECT_EQ(first_gold(one[0], row, 28, 34), 30);
    EXPECT_EQ(first_gold(one[0], row, 371, 366), 369);
    EXPECT_EQ(first_gold(two[0], 2 * row, 56, 68), 60);
    EXPECT_EQ(first_gold(two[0], 2 * row, 743, 732), 739);
    EXPECT_EQ(first_gold_down(one[0], 100, c.top - 2, c.top + 4), c.top);
    EXPECT_EQ(first_gold_down(two[0], 200, 2 * c.top - 4, 2 * c.top + 8), 2 * c.top);

    // The plate inside: left, right and top edges.
    const int middle = static_cast<int>(c.plate.y + c.plate.h / 2);
    const int left = static_cast<int>(c.plate.x), right = static_cast<int>(c.plate.x + c.plate.w) - 1;
    const int plate_top = static_cast<int>(c.plate.y);
    EXPECT_EQ(first_gold(one[0], middle, 40, left + 4), left);
    EXPECT_EQ(first_gold(one[0], middle, 360, right - 4), right);
    EXPECT_EQ(first_gold(two[0], 2 * middle, 80, 2 * left + 8), 2 * left);
    EXPECT_EQ(first_gold(two[0], 2 * middle, 720, 2 * right - 8), 2 * right + 1);
    EXPECT_EQ(first_gold_down(one[0], 100, plate_top - 6, plate_top + 4), plate_top);
    EXPECT_EQ(first_gold_down(two[0], 200, 2 * plate_top - 12, 2 * plate_top + 8), 2 * plate_top);

    // The heading's ink spans twice the width.
    const Ink small = light_ink(one[0], 40, 360, c.heading - 14, c.heading + 14);
    const Ink large = light_ink(two[0], 80, 720, 2 * c.heading - 28, 2 * c.heading + 28);
    ASSERT_GT(small.right, small.left);
    EXPECT_NEAR(large.left, 2 * small.left, 2);
    EXPECT_NEAR(large.right, 2 * small.right + 1, 2);
    EXPECT_NEAR(large.top, 2 * small.top, 2);
    EXPECT_NEAR(large.bottom, 2 * small.bottom + 1, 2);
  }
}

TEST(Screen, StatusDotTakesTheWorldsColour) {
  struct Case {
    const char* state;
    gfx::Colour colour;
  };
  const Case cases[] = {{"signed-out", screen::colours::mist},
                        {"world-online", screen::colours::green},
                        {"world-full", front::gold},
                        {"world-maintenance", front::gold},
                        {"world-unreachable", screen::colours::salmon}};
  std::vector<screen_test::State> states;
  for (const Case& c : cases) states.push_back(state_named(c.state));
  for (int k : {1, 2}) {
    const auto images = screen_test::shoot(states, 1000 * k, 600 * k);
    ASSERT_EQ(images.size(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
      SCOPED_TRACE(testing::Message() << cases[i].state << " at " << k);
      // The dot sits 40 units from the window's left edge at y 565, with a dark rim.
      EXPECT_TRUE(near(at(images[i], 40 * k, 565 * k), cases[i].colour));
      EXPECT_TRUE(near(at(images[i], 45 * k, 565 * k), screen::colours::dot_rim, 6));
    }
  }
}

TEST(Screen, TheLitBackgroundShowsTheCropOfThePainting) {
  auto painting = gfx::decode_png(art::background_png());
  ASSERT_TRUE(painting);
  // Bilinear sample of the painting at a normalised coordinate, as the texture unit reads it.
  const auto sample = [&](float u, float v) {
    const float x = u * painting->width - 0.5f, y = v * painting->height - 0.5f;
    const int x0 = static_cast<int>(std::floor(x)), y0 = static_cast<int>(std::floor(y));
    const float fx = x - x0, fy = y - y0;
    float out[3] = {0, 0, 0};
    for (int dy = 0; dy < 2; ++dy)
      for (int dx = 0; dx < 2; ++dx) {
        const Pixel p = at(*painting, std::clamp(x0 + dx, 0, painting->width - 1),
                           std::clamp(y0 + dy, 0, painting->height - 1));
        const float weight = (dx ? fx : 1 - fx) * (dy ? fy : 1 - fy);
        out[0] += weight * p.r, out[1] += weight * p.g, out[2] += weight * p.b;
      }
    return gfx::Colour{out[0] / 255, out[1] / 255, out[2] / 255, 1};
  };
  struct Case {
    int w, h;
    int x, y;  // a window pixel away from every light, mote and panel
  };
  for (const Case& c : {Case{1000, 600, 390, 420}, Case{2000, 600, 780, 420}, Case{1000, 1200, 380, 840}}) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
    const auto images = screen_test::shoot({state_named("signed-out")}, c.w, c.h);
    ASSERT_EQ(images.size(), 1u);
    const front::Geometry g = front::geometry(static_cast<float>(c.w), static_cast<float>(c.h));
    const float u = (c.x + 0.5f) / c.w, v = (c.y + 0.5f) / c.h;
    const gfx::Colour paint = sample(g.crop_offset.x + g.crop_size.x * u, g.crop_offset.y + g.crop_size.y * v);
    EXPECT_TRUE(near(at(images[0], c.x, c.y), paint, 6));
    // The bottom edge is darkened towards deep violet so the status line stays readable.
    const float vb = (c.h - 0.5f) / c.h;
    const gfx::Colour bottom = sample(g.crop_offset.x + g.crop_size.x * u, g.crop_offset.y + g.crop_size.y * vb);
    const float t = (vb - 0.76f) / 0.24f, mix = 0.91f * t * t * (3 - 2 * t);
    const gfx::Colour dark{bottom.r + (0.045f - bottom.r) * mix, bottom.g + (0.024f - bottom.g) * mix,
                           bottom.b + (0.096f - bottom.b) * mix, 1};
    EXPECT_TRUE(near(at(images[0], c.x, c.h - 1), dark, 6));
  }
}

std::string file_text(const char* path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// The source GL holds for the program's shader of this kind.
std::string shader_source(GLuint program, GLenum kind) {
  GLuint shaders[2] = {};
  GLsizei count = 0;
  glGetAttachedShaders(program, 2, &count, shaders);
  for (GLsizei i = 0; i < count; ++i) {
    GLint type = 0, length = 0;
    glGetShaderiv(shaders[i], GL_SHADER_TYPE, &type);
    if (static_cast<GLenum>(type) != kind) continue;
    glGetShaderiv(shaders[i], GL_SHADER_SOURCE_LENGTH, &length);
    std::string source(static_cast<std::size_t>(length), '\0');
    glGetShaderSource(shaders[i], length, &length, source.data());
    source.resize(static_cast<std::size_t>(length));
    return source;
  }
  return {};
}

// The lighting shaders are part of the product's look: GL gets them byte for byte as written
// (in the form the back end's context compiles, which for GLES 3 is the text itself).
TEST(Screen, TheBackgroundIsLitByTheShadersAsWritten) {
  ASSERT_TRUE(screen_test::in_window(100, 60, [] {
    auto observatory = screen::Observatory::load();
    ASSERT_TRUE(observatory);
    ASSERT_TRUE(observatory->lighting);
    const GLuint program = observatory->lighting.handle()->program;
    using gfx::detail::ShaderStage;
    EXPECT_EQ(shader_source(program, GL_VERTEX_SHADER),
              gfx::detail::shader_for_context(file_text(LIGHTING_VERTEX_FILE), ShaderStage::Vertex));
    EXPECT_EQ(shader_source(program, GL_FRAGMENT_SHADER),
              gfx::detail::shader_for_context(file_text(LIGHTING_FRAGMENT_FILE), ShaderStage::Fragment));
  }));
}

TEST(Screen, SummariesAndNoticesKeepTheirLines) {
  ASSERT_TRUE(screen_test::in_window(1000, 600, [] {
    auto observatory = screen::Observatory::load();
    ASSERT_TRUE(observatory);
    const gfx::Font* sans = observatory->sans();
    front::Layout{0, 0, 1}.apply();

    // Needs four lines at sizes 15 to 12: drawn in three lines at 11.
    const std::string summary = screen_test::words(16);
    const float width = screen_test::width_where(summary, sans, 4, 12, 11);
    ASSERT_GT(width, 0);
    gfx::clear_background(gfx::BLACK);
    EXPECT_FLOAT_EQ(observatory->lines(56, 100, width, summary), 100 + 3 * 16);
    auto bands = ink_bands(gfx::read_screen(), 0, 999);
    ASSERT_EQ(bands.size(), 3u);
    EXPECT_GE(bands[0].top, 100 - 12);
    EXPECT_LE(bands[2].bottom, 132 + 4);

    // Still four lines at 11: only the first three are drawn.
    gfx::clear_background(gfx::BLACK);
    EXPECT_FLOAT_EQ(observatory->lines(56, 100, 288, screen_test::words(40)), 148);
    EXPECT_EQ(ink_bands(gfx::read_screen(), 0, 999).size(), 3u);

    // A 300-unit notice shrinks to one line within 288 units.
    const std::string source = screen_test::words(40);
    std::string notice;
    for (std::size_t n = 1; screen::crisp_width(notice, sans, 13) < 300; ++n) notice = source.substr(0, n);
    gfx::clear_background(gfx::BLACK);
    observatory->notice(notice, 435);
    const gfx::Image drawn = gfx::read_screen();
    bands = ink_bands(drawn, 0, 999);
    ASSERT_EQ(bands.size(), 1u);
    EXPECT_GE(bands[0].top, 435 - 12);
    EXPECT_LE(bands[0].bottom, 435 + 4);
    EXPECT_LE(ink_right(drawn), 56 + 288);
    EXPECT_TRUE(near(at(drawn, 0, 0), gfx::BLACK));
  }));
}

TEST(Screen, TheProgressFillStopsAtTheTracksEnd) {
  struct Case {
    float fraction;
    int lit, dark;  // panel x that is filled, and the first that is not
  };
  const Case cases[] = {{0.5f, 195, 205}, {1.0f, 338, 346}, {1.5f, 338, 346}};
  std::vector<screen_test::State> states;
  for (const Case& c : cases) states.push_back({.name = "bar", .progress = screen::Progress{"Downloading", c.fraction}});
  const auto images = screen_test::shoot(states, 1000, 600);
  ASSERT_EQ(images.size(), states.size());
  const auto filled = [](Pixel p) { return p.r > 200 && p.g > 150; };
  for (std::size_t i = 0; i < states.size(); ++i) {
    SCOPED_TRACE(cases[i].fraction);
    EXPECT_TRUE(filled(at(images[i], cases[i].lit, 348)));
    EXPECT_FALSE(filled(at(images[i], cases[i].dark, 348)));
  }
}

TEST(Screen, ThePaceLineIsCentredBetweenTheBarAndThePanelsFrame) {
  // Under the track (its bottom at 358 units) the panel's body ends at 386: the speed and time
  // left keep as much room from the frame below as from the bar above, at every scale.
  for (const auto& [w, h] : {std::pair{1000, 600}, std::pair{2000, 1200}, std::pair{3840, 2160}}) {
    const float k = std::min(w / 1000.0f, h / 600.0f);
    SCOPED_TRACE(testing::Message() << w << " x " << h);
    const auto shots = screen_test::shoot({state_named("downloading")}, w, h);
    ASSERT_EQ(shots.size(), 1u);
    const gfx::Image& image = shots[0];
    const front::Geometry geometry = front::geometry(static_cast<float>(w), static_cast<float>(h));
    const auto row = [&](float units) { return static_cast<int>(std::lround(geometry.panel.y + units * k)); };
    const auto column = [&](float units) { return static_cast<int>(std::lround(geometry.panel.x + units * k)); };
    const int band_top = row(358), band_bottom = row(386);  // first rows of the band and of the frame
    int top = -1, bottom = -1;
    for (int y = band_top; y < band_bottom; ++y)
      for (int x = column(56); x <= column(166); ++x)
        if (at(image, x, y).r > 100) {
          if (top < 0) top = y;
          bottom = y;
          break;
        }
    ASSERT_GE(top, 0) << "no pace line under the track";
    const int above = top - band_top, below = band_bottom - 1 - bottom;
    EXPECT_LE(std::abs(above - below), std::ceil(k)) << above << " rows above, " << below << " below";
    EXPECT_GE(below, 8.5f * k);
  }
}

// Near the swoosh (and its star at full growth) the cells may be painted over in gold.
bool near_swoosh(float x, float y) {
  for (int i = 0; i <= 200; ++i) {
    const float a = i / 200.0f;
    const float px = 226 + 525 * a, py = 367 + 24 * std::sin(3.14f * a) - 171 * std::pow(a, 6.0f);
    if (std::hypot(x - px, y - py) < 8) return true;
  }
  return std::hypot(x - 751, y - 196) < 31;
}

TEST(Studio, StartsEmptyAndHoldsTheWholeWordmarkAt1_22) {
  const auto& glyphs = art::studio_glyphs();
  const gfx::Colour background = gfx::colour_bytes(8, 27, 42), cell = gfx::colour_bytes(255, 243, 212);
  for (int k : {1, 2}) {
    SCOPED_TRACE(k);
    gfx::Image start, whole;
    ASSERT_TRUE(screen_test::in_window(1000 * k, 600 * k, [&] {
      studio::draw(0);
      start = gfx::read_screen();
      studio::draw(1.22);
      whole = gfx::read_screen();
    }));
    int stray = 0;
    for (int y = 0; y < start.height; ++y)
      for (int x = 0; x < start.width; ++x) stray += !near(at(start, x, y), background, 0);
    EXPECT_EQ(stray, 0);
    for (int g = 0; g < 5; ++g)
      for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 5; ++c) {
          const float x = (6 * g + c) * 16 + 268 + 8, y = 218 + 17 * r + 8.5f;
          if (near_swoosh(x, y)) continue;
          const bool set = glyphs[g][r] >> (4 - c) & 1u;
          SCOPED_TRACE(testing::Message() << "glyph " << g << " row " << r << " column " << c);
          EXPECT_TRUE(near(at(whole, static_cast<int>(x * k), static_cast<int>(y * k)), set ? cell : background));
        }
  }
}

namespace {

// While glyphs fade in, the pixels across the seam between two neighbouring cells of a glyph
// are as bright as the cells' middles: the quarter-unit overlaps do not blend twice. At
// 1000 x 600 with four samples (the launcher's frames) and at 2000 x 1200 with one.
TEST(Studio, FadingGlyphsShowNoSeamsBetweenCells) {
  const auto& glyphs = art::studio_glyphs();
  struct Case {
    int k, samples;
    double t;
  };
  for (const Case c : {Case{1, 4, 0.5}, Case{1, 4, 0.43}, Case{2, 1, 0.5}, Case{2, 1, 0.43}}) {
    SCOPED_TRACE(testing::Message() << "scale " << c.k << " samples " << c.samples << " t " << c.t);
    gfx::Image shot;
    ASSERT_TRUE(screen_test::in_window(1000 * c.k, 600 * c.k, [&] {
      studio::draw(c.t);
      shot = gfx::read_screen();
    }, c.samples));
    const auto brightness = [&](float x, float y) {
      const Pixel p = at(shot, static_cast<int>(x * c.k), static_cast<int>(y * c.k));
      return p.r + p.g + p.b;
    };
    int checked = 0;
    for (int g = 0; g < 5; ++g) {
      const float alpha = studio::glyph_alpha(static_cast<float>(c.t), g);
      if (alpha <= 0.05f || alpha >= 0.95f) continue;
      const float left = (6 * g) * 16 + 268, top = 218 + studio::glyph_drop(static_cast<float>(c.t), g);
      const auto filled = [&](int r, int col) { return r < 8 && col < 5 && (glyphs[g][r] >> (4 - col) & 1u); };
      for (int r = 0; r < 8; ++r)
        for (int col = 0; col < 5; ++col) {
          if (!filled(r, col)) continue;
          const float cx = left + 16 * col + 8, cy = top + 17 * r + 8.5f;
          if (near_swoosh(cx, cy)) continue;
          const int middle = brightness(cx, cy);
          SCOPED_TRACE(testing::Message() << "glyph " << g << " row " << r << " column " << col);
          // Down into the cell below, and right into the cell beside, one pixel at a time.
          if (filled(r + 1, col)) {
            for (float y = cy; y <= cy + 17; y += 1.0f / c.k) EXPECT_NEAR(brightness(cx, y), middle, 3) << y;
          }
          if (filled(r, col + 1)) {
            for (float x = cx; x <= cx + 16; x += 1.0f / c.k) EXPECT_NEAR(brightness(x, cy), middle, 3) << x;
          }
          ++checked;
        }
    }
    EXPECT_GT(checked, 20);
  }
}

}  // namespace
