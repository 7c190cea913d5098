// The portrait as rendered: its target, where the camera puts the figure for each hat, the
// lights on the wand tip, and the full-length drawing with its floor shadow.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <tuple>
#include <utility>

#include "appearance/appearance.hpp"
#include "front/layout.hpp"
#include "front/preview.hpp"
#include "model/character.hpp"
#include "platform/gfx/gfx.hpp"
#include "portrait/portrait.hpp"

namespace {

constexpr int side = portrait::SIZE;   // rows
constexpr int wide = portrait::WIDTH;  // columns
constexpr float moment = 12.5f;  // seconds since start, for every figure here

struct Pixel {
  int r, g, b;
};

Pixel at(const gfx::Image& image, int x, int y) {
  const std::uint8_t* p = &image.rgba[(static_cast<std::size_t>(y) * image.width + x) * 4];
  return {p[0], p[1], p[2]};
}

// The portrait's texture shown 1:1, the right way up, over one background colour.
gfx::Image shown_over(const gfx::Texture& texture, gfx::Colour background) {
  gfx::set_default_camera();
  gfx::clear_background(background);
  gfx::draw_texture(texture, 0, 0, gfx::WHITE, {.dest_size = gfx::Vec2{float(wide), float(side)}, .flip_y = true});
  return gfx::read_screen();
}

// Coverage of each pixel of the portrait: shown over black and over white, the difference is
// what shows through.
struct Coverage {
  gfx::Image over_black, over_white;
  float alpha(int x, int y) const { return 1.0f - float(at(over_white, x, y).g - at(over_black, x, y).g) / 255.0f; }
};

Coverage coverage(const gfx::Texture& texture) {
  Coverage c;
  c.over_black = shown_over(texture, gfx::BLACK);
  c.over_white = shown_over(texture, gfx::WHITE);
  return c;
}

animation::Motion facing_the_viewer() {
  animation::Motion motion;
  motion.started = true;
  return motion;
}

// Where a figure point lands in the portrait, for the camera each hat style is framed with:
// aimed at height e from 0.57 above it and 5.25 in front, vertical field of view phi.
struct Framing {
  float e, phi;
};
Framing framing_for(std::size_t hat_style) {
  const Framing table[] = {{1.25f, 0.55f}, {1.358f, 0.595f}, {1.25f, 0.55f}, {1.06f, 0.472f}, {1.06f, 0.472f}};
  return table[hat_style];
}

struct Projected {
  float column, row;
};
Projected project(model::Vec3 p, std::size_t hat_style) {
  const Framing f = framing_for(hat_style);
  const model::Vec3 eye{0, f.e + 0.57f, 5.25f};
  const model::Vec3 forward = model::normalise(model::Vec3{0, f.e, 0} - eye);
  const model::Vec3 right = model::normalise(model::cross(forward, {0, 1, 0}));
  const model::Vec3 up = model::cross(right, forward);
  const model::Vec3 d = p - eye;
  const float depth = model::dot(d, forward), reach = std::tan(f.phi / 2);
  const float x = model::dot(d, right) / depth / (reach * wide / side), y = model::dot(d, up) / depth / reach;
  return {(x + 1) / 2 * wide, (1 - y) / 2 * side};
}

class PortraitTest : public testing::Test {
 protected:
  front::Preview preview;
};

TEST_F(PortraitTest, TargetIsMadeOnceWithDepthAndTheSupportedSamples) {
  const appearance::Appearance look;
  const gfx::Texture first = portrait::portrait(preview, look, facing_the_viewer());
  ASSERT_TRUE(preview.portrait_target.has_value());
  const gfx::RenderTarget& target = *preview.portrait_target;
  EXPECT_EQ(target.width(), portrait::WIDTH);
  EXPECT_EQ(target.height(), 784);
  EXPECT_EQ(target.samples(), gfx::multisampled_targets_supported() ? 4 : 1);
  const gfx::Texture second = portrait::portrait(preview, look, facing_the_viewer());
  EXPECT_EQ(second.id(), first.id());
  EXPECT_EQ(preview.portrait_target->handle(), target.handle());
}

// The rows the opaque parts of this figure reach, as its hat's camera projects them.
std::pair<float, float> projected_rows(const appearance::Appearance& look, const animation::Motion& motion) {
  const auto figure = model::character::person(look, motion, moment);
  float top = side, bottom = 0;
  for (const gfx::Mesh& mesh : figure.model.meshes)
    for (const gfx::Vertex& v : mesh.vertices) {
      if (v.colour[3] < 255) continue;  // the translucent ground shadow
      const Projected p = project({v.position[0], v.position[1], v.position[2]}, look.hat_style);
      top = std::min(top, p.row);
      bottom = std::max(bottom, p.row);
    }
  return {top, bottom};
}

// The first and last rows of the picture with a mostly opaque pixel (-1 when there is none).
std::pair<int, int> shown_rows(const Coverage& shown) {
  int first_row = -1, last_row = -1;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < wide; ++x)
      if (shown.alpha(x, y) > 0.5f) {
        if (first_row < 0) first_row = y;
        last_row = y;
        break;
      }
  return {first_row, last_row};
}

class Framed : public PortraitTest, public testing::WithParamInterface<std::size_t> {};

// The figure's opaque parts reach exactly as high and as low in the picture as the camera
// for its hat puts them; the corners stay clear.
TEST_P(Framed, FigureSpansTheRowsItsCameraProjects) {
  appearance::Appearance look;
  look.hat_style = GetParam();
  const animation::Motion motion = facing_the_viewer();
  const Coverage shown = coverage(portrait::portrait_at(preview, look, motion, moment));
  const auto [top, bottom] = projected_rows(look, motion);
  const auto [first_row, last_row] = shown_rows(shown);
  EXPECT_NEAR(first_row, top, 4);
  EXPECT_NEAR(last_row, bottom, 4);
  EXPECT_GT(top, 8);  // the whole figure is in the picture
  EXPECT_LT(bottom, side - 8);
  for (int corner : {0, wide - 1}) {
    EXPECT_LT(shown.alpha(corner, 0), 0.02f);
    EXPECT_LT(shown.alpha(corner, side - 1), 0.02f);
  }
}

INSTANTIATE_TEST_SUITE_P(HatStyles, Framed, testing::Values(0u, 1u, 2u, 3u, 4u));

class Reach : public PortraitTest, public testing::WithParamInterface<std::tuple<std::size_t, std::size_t>> {};

// Wand, ornament, gem, star and glow stay clear of the target's sides for every hat and wand,
// turned towards the viewer, as the launcher starts, and side-on either way; seen from the
// front, the figure keeps its framing from top to bottom.
TEST_P(Reach, WandAndLightsStayClearOfTheSides) {
  appearance::Appearance look;
  look.hat_style = std::get<0>(GetParam());
  look.wand = std::get<1>(GetParam());
  for (float heading : {0.0f, -0.24f, 1.5708f, -1.5708f}) {
    SCOPED_TRACE("heading " + std::to_string(heading));
    animation::Motion motion = facing_the_viewer();
    motion.heading = heading;
    const Coverage shown = coverage(portrait::portrait_at(preview, look, motion, moment));
    float edge = 0;
    for (int y = 0; y < side; ++y) edge = std::max({edge, shown.alpha(0, y), shown.alpha(wide - 1, y)});
    EXPECT_LT(edge, 1.5f / 255);
    if (std::fabs(heading) > 1) continue;  // side-on, the feet end in slivers thinner than a pixel
    const auto [first_row, last_row] = shown_rows(shown);
    const auto [top, bottom] = projected_rows(look, motion);
    EXPECT_NEAR(first_row, top, 4);
    EXPECT_NEAR(last_row, bottom, 4);
  }
}

INSTANTIATE_TEST_SUITE_P(HatsAndWands, Reach, testing::Combine(testing::Range<std::size_t>(0, 5),
                                                               testing::Range<std::size_t>(0, 5)));

// 784 rows while the figure covers no more (1000 x 600 and 2000 x 1200 windows), more in steps
// where it does, always of the same shape.
TEST(PortraitSize, GrowsOnlyWhereTheFigureCoversMorePixels) {
  struct Case {
    float pixels_per_unit;
    int height;
  };
  for (const Case c : {Case{1, 784}, Case{2, 784}, Case{2.02f, 784}, Case{2.03f, 832}, Case{3.6f, 1408},
                       Case{4, 1600}}) {
    SCOPED_TRACE(c.pixels_per_unit);
    const portrait::Size size = portrait::target_size(c.pixels_per_unit);
    EXPECT_EQ(size.height, c.height);
    EXPECT_NEAR(static_cast<float>(size.width) / size.height, portrait::ASPECT, 0.001f);
  }
}

TEST_F(PortraitTest, TargetFollowsThePixelDensity) {
  const appearance::Appearance look;
  const gfx::Texture small = portrait::portrait_at(preview, look, facing_the_viewer(), moment, 1);
  const gfx::Texture large = portrait::portrait_at(preview, look, facing_the_viewer(), moment, 3.6f);
  EXPECT_EQ(small.height(), 784);
  EXPECT_EQ(large.height(), 1408);
  EXPECT_EQ(preview.portrait_target->height(), 1408);
}

// The glow around the wand tip takes the look's glow colour and fades out within its radius.
TEST_F(PortraitTest, LightsShineOnTheWandTipInTheGlowColour) {
  const animation::Motion motion = facing_the_viewer();
  for (std::size_t glow : {0u, 3u}) {
    appearance::Appearance look;
    look.glow = glow;
    const gfx::Image image = shown_over(portrait::portrait_at(preview, look, motion, moment), gfx::BLACK);
    const model::Vec3 tip = model::character::person(look, motion, moment).wand_tip;
    // Beside the tip, clear of the gem and the star's points, well inside the glow discs.
    const Projected beside = project(tip + model::Vec3{0.07f, 0.07f, 0}, look.hat_style);
    const Pixel lit = at(image, int(beside.column), int(beside.row));
    const gfx::Colour colour = gfx::colour_hex(appearance::GLOWS[glow]);
    SCOPED_TRACE("glow " + std::to_string(glow));
    EXPECT_GT(lit.r + lit.g + lit.b, 90);
    if (colour.r > colour.b)
      EXPECT_GT(lit.r, lit.b + 20);
    else
      EXPECT_GT(lit.b, lit.r + 20);
    // Past the glow's radius there is nothing.
    const Projected beyond = project(tip + model::Vec3{-0.45f, 0.3f, 0}, look.hat_style);
    const Pixel dark = at(image, int(beyond.column), int(beyond.row));
    EXPECT_LT(dark.r + dark.g + dark.b, 6);
  }
}

// A test picture, red in its top rows and blue in its bottom rows, as a render target's
// texture would hold an upside-down picture.
gfx::Texture red_over_blue() {
  gfx::Image image{.width = 4, .height = 4, .rgba = {}};
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) {
      const std::uint8_t red = y < 2 ? 255 : 0;
      image.rgba.insert(image.rgba.end(), {red, 0, std::uint8_t(255 - red), 255});
    }
  return gfx::texture_from_image(image);
}

// The figure's floor point sits at window pixel (392, 500), one pixel per figure unit.
constexpr front::Layout floor_point{392, 500, 1};

Pixel figure_pixel(const gfx::Image& image, int x, int y) { return at(image, 392 + x, 500 + y); }

TEST(DrawFullLength, PortraitSquareAboveTheFloorPointTurnedRightWayUp) {
  const gfx::Texture picture = red_over_blue();
  gfx::set_default_camera();
  gfx::clear_background(gfx::colour_bytes(0, 255, 0));
  floor_point.apply();
  front::Preview().draw_full_length(picture);
  const gfx::Image image = gfx::read_screen();
  // The square runs from (-194, -353) to (194, 35), flipped: blue at the top, red at the bottom.
  const Pixel top_left = figure_pixel(image, -190, -349), bottom_right = figure_pixel(image, 190, 31);
  EXPECT_GT(top_left.b, 240);
  EXPECT_LT(top_left.r, 15);
  EXPECT_GT(bottom_right.r, 240);
  EXPECT_LT(bottom_right.b, 15);
  for (auto [x, y] : {std::pair{-198, -349}, std::pair{190, -357}, std::pair{198, 31}, std::pair{190, 39}}) {
    const Pixel outside = figure_pixel(image, x, y);
    EXPECT_GT(outside.g, 250) << x << ", " << y;
  }
}

// Fourteen layers of (0.05, 0.01, 0.12) at 11.5 % from 83 x 15 inwards: over white, the centre
// is under all of them, a point 80 units out under the largest only.
TEST(DrawFullLength, FloorShadowDarkensTowardsTheCentre) {
  gfx::set_default_camera();
  gfx::clear_background(gfx::WHITE);
  floor_point.apply();
  front::Preview().draw_full_length(gfx::Texture());
  const gfx::Image image = gfx::read_screen();
  const auto under = [](int layers) {
    const float clear = std::pow(1 - 0.115f, float(layers));
    return Pixel{int(std::lround(255 * (clear + (1 - clear) * 0.05f))),
                 int(std::lround(255 * (clear + (1 - clear) * 0.01f))),
                 int(std::lround(255 * (clear + (1 - clear) * 0.12f)))};
  };
  const auto expect_near = [](Pixel got, Pixel want) {
    EXPECT_NEAR(got.r, want.r, 5);
    EXPECT_NEAR(got.g, want.g, 5);
    EXPECT_NEAR(got.b, want.b, 5);
  };
  expect_near(figure_pixel(image, 0, 0), under(14));
  expect_near(figure_pixel(image, 80, 0), under(1));
  expect_near(figure_pixel(image, 0, 14), under(1));
  expect_near(figure_pixel(image, 86, 0), under(0));
  expect_near(figure_pixel(image, 0, 17), under(0));
}

}  // namespace
