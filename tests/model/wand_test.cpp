// The held wand's styles and tip, and the magic lights placed on it.
#include <cmath>
#include <algorithm>
#include <cstring>
#include <numbers>

#include <gtest/gtest.h>

#include "accessories/wand.hpp"
#include "magic/lights.hpp"
#include "support.hpp"

namespace {

using namespace model;
using appearance::Appearance;
using model_test::expect_near;
using model_test::vertex_count;

Appearance with_wand(std::size_t wand, std::size_t glow = 0) {
  Appearance look;
  look.wand = wand;
  look.glow = glow;
  return look;
}

TEST(HeldWand, StylesAndTips) {
  // Every style: a 7-sided shaft and two 7-sided ferrules (21 quads each, caps included) and
  // two double-pyramid gems (20 quads each). Ornaments: fork prongs of 18 + 12 quads per side,
  // 8 sunburst spikes of 10, 12 crescent segments of 18, 22 spiral segments of 15.
  constexpr std::size_t plain = 3 * 21 + 2 * 20;
  struct Case {
    std::size_t style;
    float length;
    std::size_t quads;
  };
  const Case cases[] = {
      {0, 1.0f, plain},
      {1, 1.19f, plain + 2 * (18 + 12)},
      {2, 1.07f, plain + 8 * 10},
      {3, 1.18f, plain + 12 * 18},
      {4, 1.3f, plain + 22 * 15},
  };
  // Each quad has four vertices of its own, so style 0 with 3 × 21 + 2 × 20 = 103 quads has 412.
  // The tip keeps one direction and the style scales its distance: length 1.3 puts it at {−0.455,
  // 0.6305, 0.507}.
  for (const Case& c : cases) {
    Model m;
    Vec3 tip = accessories::held_wand(m, {0, 0, 0}, with_wand(c.style), 0.061f);
    EXPECT_EQ(vertex_count(m), 4 * c.quads) << c.style;
    expect_near(tip, Vec3{-0.35f, 0.485f, 0.39f} * c.length, 1e-6f);
  }
}

// The tip it returns is where the lights are placed: the centre of the glowing gem, the last
// piece but the white core (two double pyramids of 20 quads each, the last 160 vertices).
TEST(HeldWand, TheTipIsTheCentreOfTheGlowingGem) {
  for (std::size_t style = 0; style < 5; ++style) {
    Model m;
    const Vec3 tip = accessories::held_wand(m, {0, 0, 0}, with_wand(style), 0.061f);
    // Even the largest style, 433 quads or 2598 indices, fits in one mesh, so the end of the first
    // mesh is the end of the wand.
    const auto& vertices = m.meshes[0].vertices;
    // Stops on a short mesh, where the unsigned subtraction below would wrap round.
    ASSERT_GE(vertices.size(), 160u);
    Vec3 low = model_test::position(vertices[vertices.size() - 160]), high = low;
    for (std::size_t v = vertices.size() - 160; v < vertices.size() - 80; ++v) {
      const Vec3 p = model_test::position(vertices[v]);
      low = {std::min(low.x, p.x), std::min(low.y, p.y), std::min(low.z, p.z)};
      high = {std::max(high.x, p.x), std::max(high.y, p.y), std::max(high.z, p.z)};
    }
    // The midpoint of a box around a faceted gem only approximates its centre, hence the wide
    // tolerance.
    expect_near(0.5f * (low + high), tip, 0.02f, "gem centre");
  }
}

// The tip passes through both frames: the joint's turn and offset first, then the model's own
// turn. Left in hand coordinates, it would put the lights away from the wand as soon as either
// frame is turned.
TEST(HeldWand, TipIsReportedInModelCoordinates) {
  Model m;
  m.rotation = about_y(1.1f);
  Vec3 offset{0.2f, 1.0f, 0.3f};
  Quat turn = about_x(0.4f);
  Vec3 tip = m.joint(offset, turn,
                     [](Model& hand) { return accessories::held_wand(hand, {0, 0, 0}, with_wand(0), 0.061f); });
  expect_near(tip, about_y(1.1f) * (offset + turn * Vec3{-0.35f, 0.485f, 0.39f}), 1e-5f);
}

// Style 4 is used because its spiral glows too. The pieces are emitted in a fixed order: metal up
// to vertex 252, spiral to 1572, gem to 1652, core to 1732.
TEST(HeldWand, GlowRecoloursOnlyTheGlowingParts) {
  auto colours = [](std::size_t glow) {
    Model m;
    accessories::held_wand(m, {0, 0, 0}, with_wand(4, glow), 0.061f);
    return m.meshes[0].vertices;
  };
  auto a = colours(0), b = colours(3);
  ASSERT_EQ(a.size(), b.size());
  auto same = [&](std::size_t from, std::size_t to) {
    for (std::size_t v = from; v < to; ++v)
      if (std::memcmp(a[v].colour, b[v].colour, 4) != 0) return false;
    return true;
  };
  // Not the negation of `same`: a single differing vertex would satisfy that, while here each
  // vertex in the range has to differ.
  auto all_differ = [&](std::size_t from, std::size_t to) {
    for (std::size_t v = from; v < to; ++v)
      if (std::memcmp(a[v].colour, b[v].colour, 4) == 0) return false;
    return true;
  };
  const std::size_t metal_end = 3 * 21 * 4, spiral_end = metal_end + 22 * 15 * 4, gem_end = spiral_end + 20 * 4;
  EXPECT_TRUE(same(0, metal_end));                  // shaft and ferrules
  EXPECT_TRUE(all_differ(metal_end, spiral_end));  // spiral
  EXPECT_TRUE(all_differ(spiral_end, gem_end));    // tip gem
  EXPECT_TRUE(same(gem_end, a.size()));             // white core
}

// With right and up along x and y, a disc spanned by them has constant z, so x and y alone give
// its radius.
magic::Lights camera() {
  magic::Lights lights;
  lights.right = {1, 0, 0};
  lights.up = {0, 1, 0};
  lights.eye = {0, 0, 5};
  return lights;
}

TEST(MagicLights, GlowDisc) {
  magic::Lights lights = camera();
  magic::Lights::glow(lights, {0.5f, 1, 0}, 0x85EFFF, 0.332f, 0.47f);
  const auto& mesh = lights.mesh;
  ASSERT_GT(mesh.vertices.size(), 3u);
  const auto& centre = mesh.vertices[0];
  EXPECT_EQ(centre.colour[0], 0x85);
  EXPECT_EQ(centre.colour[1], 0xEF);
  EXPECT_EQ(centre.colour[2], 0xFF);
  EXPECT_EQ(centre.colour[3], 119);  // 0.47 × 255, truncated
  for (std::size_t i = 1; i < mesh.vertices.size(); ++i) {
    const auto& rim = mesh.vertices[i];
    EXPECT_EQ(rim.colour[3], 0);
    EXPECT_NEAR(std::hypot(rim.position[0] - 0.5f, rim.position[1] - 1), 0.332f, 1e-6f);
    EXPECT_EQ(rim.position[2], 0.0f);  // facing the camera
  }
  // A fan from the centre to each rim point, all turning the same way, once round: the disc is
  // covered without a gap or an overlap.
  ASSERT_EQ(mesh.indices.size(), 3 * (mesh.vertices.size() - 1));
  float swept = 0;
  for (std::size_t t = 0; t < mesh.indices.size(); t += 3) {
    EXPECT_EQ(mesh.indices[t], 0);
    const auto& a = mesh.vertices[mesh.indices[t + 1]];
    const auto& b = mesh.vertices[mesh.indices[t + 2]];
    const float ax = a.position[0] - 0.5f, ay = a.position[1] - 1, bx = b.position[0] - 0.5f, by = b.position[1] - 1;
    // Twice the triangle's signed area; positive means counter-clockwise as seen from the eye.
    const float cross = ax * by - ay * bx;
    EXPECT_GT(cross, 0) << "triangle " << t / 3;
    // Adds the signed angle between two neighbouring rim points. With all cross products positive,
    // a sum of one full turn rules out both a gap and a second lap.
    swept += std::atan2(cross, ax * bx + ay * by);
  }
  EXPECT_NEAR(swept, 2 * std::numbers::pi_v<float>, 1e-4f);

  // A second glow's triangles use its own vertices.
  const std::size_t first = mesh.vertices.size(), first_indices = mesh.indices.size();
  // The counts are taken before this call because `mesh` refers to the buffers that grow here. New
  // indices must be offset by the vertices already held, or they would point into the first glow.
  magic::Lights::glow(lights, {-0.5f, 0, 0}, 0x85EFFF, 0.332f, 0.47f);
  ASSERT_EQ(mesh.vertices.size(), 2 * first);
  for (std::size_t i = first_indices; i < mesh.indices.size(); ++i) EXPECT_GE(mesh.indices[i], first);
}

TEST(MagicLights, GlowLimits) {
  struct Case {
    const char* name;
    Vec3 centre;
    std::size_t indices_before;
    bool added;
  };
  // Both limits are inclusive: the eye is at z = 5, so z = −26 is exactly 31 away, and 4900 held
  // indices still accept a glow.
  const Case cases[] = {
      {"31 units away", {0, 0, -26}, 0, true},
      {"beyond 31 units", {0, 0, -26.01f}, 0, false},
      {"4900 indices held", {0, 0, 0}, 4900, true},
      {"more than 4900 held", {0, 0, 0}, 4901, false},
  };
  for (const Case& c : cases) {
    magic::Lights lights = camera();
    // Fills only the index list, so the vertices stay empty unless the glow is added.
    lights.mesh.indices.assign(c.indices_before, 0);
    magic::Lights::glow(lights, c.centre, 0xFFFFFF, 0.3f, 0.5f);
    EXPECT_EQ(!lights.mesh.vertices.empty(), c.added) << c.name;
  }
}

TEST(MagicLights, StarQuadsGoToTheModelAndItsGlowToTheLights) {
  magic::Lights lights = camera();
  Model star;
  magic::Lights::star(lights, star, {0, 1, 0}, 0xFF8847, 0.1f);
  EXPECT_EQ(vertex_count(star), 16u);
  expect_near(model_test::vertex(star, 0), {-0.1f, 1, 0}, 1e-6f, "left point");
  expect_near(model_test::vertex(star, 12), {0, 1.138f, 0}, 1e-6f, "upper point");
  ASSERT_GT(lights.mesh.vertices.size(), 1u);
  const auto& centre = lights.mesh.vertices[0];
  // Eye minus star centre, {0, 0, 5} − {0, 1, 0}. The glow is shifted 0.013 along it, which brings
  // the disc nearer to the eye than the star's centre.
  Vec3 towards_eye = normalise(Vec3{0, -1, 5});
  expect_near(model_test::position(centre), Vec3{0, 1, 0} + 0.013f * towards_eye, 1e-6f, "glow centre");
  EXPECT_EQ(centre.colour[3], 117);  // 0.46
  EXPECT_NEAR(std::hypot(lights.mesh.vertices[1].position[0] - centre.position[0],
                         lights.mesh.vertices[1].position[1] - centre.position[1]),
              0.315f, 1e-6f);
}

}  // namespace
