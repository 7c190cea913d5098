// The five hats: bent cone, tall cone and feathered cap on a shared brim, the crown, or none.
#include <cmath>

#include "model/circle.hpp"
#include "model/face.hpp"
#include "model/robe.hpp"

namespace model::face {

namespace {

using appearance::GLOWS;
using appearance::ROBES;

constexpr Packed GOLD = 0xFFCD66;

constexpr Section BRIM_A[] = {{-0.043f, 0.213f, 0.213f, 0}, {-0.045f, 0.36f, 0.36f, 0}, {-0.008f, 0.53f, 0.53f, 0},
                              {0.004f, 0.545f, 0.545f, 0}};
constexpr Section BRIM_EDGE[] = {{0.004f, 0.545f, 0.545f, 0}, {0.019f, 0.558f, 0.558f, 0}, {0.029f, 0.555f, 0.555f, 0}};
constexpr Section BRIM_B[] = {{0.029f, 0.555f, 0.555f, 0}, {0.031f, 0.549f, 0.549f, 0}, {-0.005f, 0.38f, 0.38f, 0},
                              {0, 0.341f, 0.341f, 0},      {0.103f, 0.329f, 0.329f, 0}};
constexpr Section BAND[] = {{0.103f, 0.329f, 0.329f, 0}, {0.126f, 0.324f, 0.324f, 0}, {0.126f, 0.302f, 0.302f, 0}};

constexpr Section BENT_CONE[] = {{0.126f, 0.302f, 0.302f, 0},       {0.19f, 0.267f, 0.267f, 0},
                                 {0.352f, 0.184f, 0.184f, -0.025f}, {0.455f, 0.146f, 0.146f, -0.04f},
                                 {0.53f, 0.1f, 0.1f, -0.05f},       {0.57f, 0, 0, -0.06f}};

constexpr Section TALL_LOWER[] = {{0.126f, 0.302f, 0.302f, 0}, {0.342f, 0.194f, 0.194f, 0}};
constexpr Section TALL_BAND[] = {{0.342f, 0.194f, 0.194f, 0}, {0.369f, 0.184f, 0.184f, 0}};
constexpr Section TALL_UPPER[] = {{0.369f, 0.184f, 0.184f, 0}, {0.816f, 0.013f, 0.013f, 0}};

constexpr Section CAP_CROWN[] = {{0.126f, 0.302f, 0.302f, 0}, {0.233f, 0.289f, 0.289f, 0},
                                 {0.266f, 0.255f, 0.255f, 0}, {0.252f, 0, 0, 0}};

constexpr Section CROWN_LOWER[] = {{0.117f, 0.265f, 0.261f, 0}, {0.133f, 0.274f, 0.268f, 0}};
constexpr Section CROWN_BAND[] = {{0.133f, 0.274f, 0.268f, 0}, {0.176f, 0.277f, 0.269f, 0}};
constexpr Section CROWN_UPPER[] = {{0.176f, 0.277f, 0.269f, 0}, {0.195f, 0.28f, 0.274f, 0}, {0.196f, 0.23f, 0.23f, 0}};

// The one look whose hat tip flops to the figure's left.
constexpr Appearance LEFT_TIP_LOOK{2, 1, 3, 1, 2, 0, 2, 0, 1};

}  // namespace

void hat(Model& model, const Appearance& look) {
  Packed colour = ROBES[look.hat_colour];
  Packed dark = robe_dark(colour);
  Packed glow = GLOWS[look.glow];
  constexpr Vec3 centre{0, 0, 0};
  model.shape(centre, BRIM_A, 32, dark);
  model.shape(centre, BRIM_EDGE, 32, GOLD);
  model.shape(centre, BRIM_B, 32, dark);
  model.shape(centre, BAND, 32, GOLD);

  switch (look.hat_style) {
    case 0: {
      float h = look == LEFT_TIP_LOOK ? 1.0f : -1.0f;
      model.shape(centre, BENT_CONE, 32, colour);
      model.lock({{0, 0.244f, 0}, {-0.032f * h, 0.763f, -0.107f}, {0.414f * h, 0.52f, -0.115f}},
                 {0.091f * h, -0.084f, 0}, {0, 0, 0.135f}, colour);
      gem(model, {0.414f * h, 0.495f, -0.115f}, 0.05863f, 0.041f, GOLD);
      break;
    }
    case 1:
      model.shape(centre, TALL_LOWER, 32, colour);
      model.shape(centre, TALL_BAND, 32, GOLD);
      model.shape(centre, TALL_UPPER, 32, colour);
      gem(model, {0, 0.818f, 0}, 0.0715f, 0.05f, glow);
      break;
    case 2:
      model.shape(centre, CAP_CROWN, 32, colour);
      model.lock({{0.269f, 0.065f, 0.114f}, {0.508f, 0.271f, 0.114f}, {0.572f, 0.538f, -0.002f}},
                 {0.074f, -0.04f, 0}, {0, 0, 0.039f}, glow);
      model.limb({0.269f, 0.065f, 0.164f}, {0.572f, 0.538f, -0.002f}, GOLD, 0.012f, 0.003f);
      break;
    default:
      break;
  }

  gem(model, {0, 0.084f, 0.334f}, 0.103f, 0.072f, GOLD);
  gem(model, {0, 0.084f, 0.378f}, 0.0615f, 0.043f, glow);
}

void crown(Model& model, const Appearance& look) {
  Packed colour = ROBES[look.hat_colour];
  Packed glow = GLOWS[look.glow];
  constexpr Vec3 centre{0, 0, 0};
  model.shape(centre, CROWN_LOWER, 32, GOLD);
  model.shape(centre, CROWN_BAND, 32, colour);
  model.shape(centre, CROWN_UPPER, 32, GOLD);
  const circle::Steps around(10);
  for (int j = 0; j < 10; ++j) {
    float sin_t = around[j].sin, cos_t = around[j].cos;
    float height = j % 2 == 0 ? 0.173f : 0.09f;
    model.beam({0.26f * sin_t, 0.185f, 0.26f * cos_t}, {0.306f * sin_t, 0.185f + height, 0.306f * cos_t}, 4, GOLD,
               0.085f, 0);
    gem(model, {0.326f * sin_t, 0.185f, 0.326f * cos_t}, 0.05148f, 0.036f, glow);
  }
}

}  // namespace model::face
