// Hair: the locks at rest, how much each style emits, and the fitting of hair points.
#include <gtest/gtest.h>

#include "model/face.hpp"
#include "support.hpp"

namespace {

using namespace model;
using appearance::Appearance;
using model::face::HairFrame;
using model_test::expect_near;

Appearance styled(std::size_t hair_style, std::size_t hat_style = 0) {
  Appearance look;
  look.hair_style = hair_style;
  look.hat_style = hat_style;
  return look;
}

// The body frame seen from the head with the figure at rest.
HairFrame at_rest() {
  HairFrame frame;
  frame.anchor = {0, -0.338f, 0};
  frame.offset = 0.829f;
  return frame;
}

TEST(FigureHair, MiddleBackLockAtRest) {
  face::LockShape lock = face::back_lock(styled(0), {0, 0, 0}, 0, 0);
  expect_near(lock.curve.root, {0, 0.254f, -0.119f}, 1e-6f, "root");
  expect_near(lock.curve.control, {0.035f, -0.045f, -0.33048f}, 1e-5f, "control");
  expect_near(lock.curve.tip, {0.021f, -0.165f, -0.27299f}, 1e-5f, "tip");
  expect_near(lock.width, {0.079f, 0, 0}, 1e-6f, "width");
  expect_near(lock.depth, {0, 0, -0.06f}, 1e-6f, "depth");
  EXPECT_EQ(lock.colour, 0x583529u);  // the lighter shade of the default hair colour

  expect_near(face::back_lock(styled(1), {0, 0, 0}, 0, 0).curve.tip, {0.021f, -0.69f, -0.48323f}, 1e-5f, "long");
  EXPECT_EQ(face::back_lock(styled(0), {0, 0, 0}, 1, 0).colour, 0x49291Eu);
}

TEST(FigureHair, SideLocksAtRest) {
  // The idle term differs by side, so the two ends are not mirror images.
  expect_near(face::side_lock(styled(0), {0, 0, 0}, -1, 0).curve.tip, {-0.16076f, -0.132f, 0.132f}, 1e-5f);
  expect_near(face::side_lock(styled(0), {0, 0, 0}, 1, 0).curve.tip, {0.16724f, -0.132f, 0.132f}, 1e-5f);
}

TEST(FigureHair, BuilderEmitsTheLocks) {
  Model m;
  face::hair(m, styled(0), {0.1f, -0.05f, 0.02f}, 0, 1.3f);
  // After the two cap ovals and five locks: the middle lock's tip (column 0, last ring).
  Vec3 tip = face::back_lock(styled(0), {0.1f, -0.05f, 0.02f}, 0, 1.3f).curve.tip;
  expect_near(model_test::vertex(m, 2 * 108 + 5 * 80 + 7), tip, 1e-6f);
}

TEST(FigureHair, AmountPerStyleAndLayer) {
  constexpr std::size_t oval = 108, lock = 80, limb = 72;
  struct Case {
    std::size_t style;
    int layer;
    std::size_t vertices;
  };
  const Case cases[] = {
      {0, 0, 2 * oval + 11 * lock},
      {0, 1, 7 * lock},                                // fringe and side locks
      {1, 1, 9 * lock},                                // plus two long front locks
      {2, 1, 9 * lock + 18 * oval + 2 * limb},         // plus braids: tufts, beads, ties
      {3, 0, (2 + 7 + 22) * oval + 11 * lock},         // cap, crown curls, curls after each lock
      {4, 1, 7 * lock},
      {5, 0, 0},
      {5, 1, 0},
  };
  for (const Case& c : cases) {
    Model m;
    face::hair(m, styled(c.style), {0, 0, 0}, c.layer, 0);
    EXPECT_EQ(model_test::vertex_count(m), c.vertices) << c.style << "/" << c.layer;
  }
}

TEST(FigureHair, FittingPoints) {
  struct Case {
    const char* name;
    Appearance look;
    int layer;
    Vec3 point, expected;
  };
  const Case cases[] = {
      {"no hat, high: untouched", styled(0, 4), 0, {0.4f, 0.2f, 0}, {0.4f, 0.2f, 0}},
      {"pulled inside the hat", styled(0, 0), 0, {0.4f, 0.2f, 0}, {0.27973f, 0.2f, 0}},
      {"pulled inside the crown", styled(0, 3), 0, {0.4f, 0.2f, 0}, {0.25392f, 0.2f, 0}},
      {"below the hat band: untouched", styled(0, 0), 0, {0.4f, 0.0f, 0}, {0.4f, 0.0f, 0}},
      {"short hair lifted off the shoulders", styled(0, 4), 0, {0, -0.9f, 0}, {0, -0.22107f, 0}},
      {"short hair far below", styled(3, 4), 1, {0, -50, 0}, {0, -0.222f, 0}},
      {"short hair already clear", styled(4, 4), 0, {0, -0.1f, 0}, {0, -0.1f, 0}},
      {"long hair pushed behind the back", styled(1, 4), 0, {0, -0.5f, 0}, {0, -0.5f, -0.43021f}},
      {"long hair pushed in front of the chest", styled(2, 4), 1, {0, -0.5f, 0}, {0, -0.5f, 0.28601f}},
  };
  for (const Case& c : cases)
    expect_near(face::fit_hair(c.point, c.look, c.layer, at_rest()), c.expected, 1e-4f, c.name);

  // Hair that is already clear keeps its exact position, so `fit` leaves its vertices alone.
  EXPECT_EQ(face::fit_hair({0.1f, 0.1f, 0.1f}, styled(0, 4), 0, at_rest()), (Vec3{0.1f, 0.1f, 0.1f}));
}

TEST(FigureHair, FittingFollowsTheBodyTurn) {
  // With the body turned a quarter about y, "behind the back" is along −x in head coordinates.
  HairFrame turned = at_rest();
  turned.turn = about_y(HALF_PI);
  Vec3 fitted = face::fit_hair({0, -0.5f, 0}, styled(1, 4), 0, turned);
  expect_near(fitted, {-0.43021f, -0.5f, 0}, 1e-4f);
}

}  // namespace
