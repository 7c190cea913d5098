// The painted objects stand where the launcher's lighting shader lights them (painting pixels).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "assets/art.hpp"
#include "picture.hpp"

namespace asset_test {
namespace {

class Painting : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { picture_ = new Picture(decode(art::background_png())); }
  static void TearDownTestSuite() { delete picture_; }
  const Picture& p() const { return *picture_; }
  static Picture* picture_;
};
Picture* Painting::picture_ = nullptr;

float brightest_in(const Picture& p, float cx, float cy, float r) {
  float best = 0;
  for (int y = int(cy - r); y <= int(cy + r); ++y)
    for (int x = int(cx - r); x <= int(cx + r); ++x)
      if (std::hypot(x + 0.5f - cx, y + 0.5f - cy) <= r) best = std::max(best, p.at(x, y).luminance());
  return best;
}

TEST_F(Painting, LanternIsTheBrightSpotAtItsPoint) {
  Colour core = p().mean_ring(762, 268, 0, 6);
  Colour around = p().mean_ring(762, 268, 70, 90);
  EXPECT_GT(core.luminance(), 0.85f);
  EXPECT_GT(core.luminance(), 2.0f * around.luminance());
  EXPECT_GT(core.r, core.b);  // warm
  // Nothing near it is brighter: the glow is centred on the point.
  for (auto [dx, dy] : {std::pair{-40, 0}, {40, 0}, {0, -40}, {0, 40}})
    EXPECT_LT(p().mean_ring(762 + dx, 268 + dy, 0, 6).luminance(), core.luminance() * 0.8f) << dx << "," << dy;
}

TEST_F(Painting, CandleFlamesBurnAtTheirWicks) {
  for (auto [wx, wy] : {std::pair{1319.0f, 725.0f}, {1373.0f, 684.0f}}) {
    // The flame stands on the wick: bright and warm just above it, dark a little way off.
    float flame = brightest_in(p(), wx, wy - 8, 7);
    Colour off = p().mean_ring(wx, wy - 8, 40, 55);
    EXPECT_GT(flame, 0.85f) << wx;
    EXPECT_GT(flame, 3.0f * off.luminance()) << wx;
    Colour body = p().mean_ring(wx, wy - 8, 0, 3);
    EXPECT_GT(body.r, body.b) << wx;
  }
}

TEST_F(Painting, TealOrbGlowsAtItsPoint) {
  Colour orb = p().mean_ring(1518, 801, 0, 8);
  Colour off = p().mean_ring(1518, 801, 45, 60);
  EXPECT_GT(orb.g, orb.r + 0.2f);
  EXPECT_GT(orb.b, orb.r + 0.2f);
  EXPECT_GT(orb.luminance(), 2.0f * off.luminance());
}

TEST_F(Painting, MoonIsTheFaintWarmLightInTheUpperRight) {
  Colour disc = p().mean_ring(1227, 176, 0, 26);
  Colour sky = p().mean_ring(1227, 176, 70, 90);
  EXPECT_GT(disc.luminance(), 2.0f * sky.luminance());
  // Its lit crescent is bright and warm.
  int lit = 0, warm = 0;
  for (int y = 150; y < 202; ++y)
    for (int x = 1201; x < 1253; ++x) {
      Colour c = p().at(x, y);
      if (c.luminance() < 0.7f) continue;
      ++lit;
      warm += c.r > c.b;
    }
  EXPECT_GT(lit, 150);
  EXPECT_EQ(warm, lit);
}

float fall_centre(float y) {
  float drop = y - 509.0f;
  return 1200.0f + 11.0f * std::exp(-drop * 0.094f) - 0.086f * drop;
}

TEST_F(Painting, WaterfallFollowsTheShadersCurveBrighterAndBluerThanTheCliff) {
  for (int y = 515; y <= 615; y += 10) {
    float x = fall_centre(float(y));
    Colour water = p().mean_box(int(x) - 3, y - 2, int(x) + 4, y + 3);
    Colour right = p().mean_box(int(x) + 26, y - 2, int(x) + 33, y + 3);
    EXPECT_GT(water.luminance(), right.luminance() + 0.15f) << y;
    EXPECT_GT(water.b - water.r, right.b - right.r) << y;
    if (y >= 550) {  // below the cliff's shoulder there is rock on the left too
      Colour left = p().mean_box(int(x) - 33, y - 2, int(x) - 26, y + 3);
      EXPECT_GT(water.luminance(), left.luminance() + 0.15f) << y;
      EXPECT_GT(water.b - water.r, left.b - left.r) << y;
    }
  }
  // Spray at the foot.
  EXPECT_GT(p().mean_ring(1189, 619, 0, 5).luminance(), 0.6f);
}

TEST_F(Painting, LakeLiesBetweenTheShadersFarBankAndShore) {
  auto smooth = [](float a, float b, float x) {
    float t = std::clamp((x - a) / (b - a), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
  };
  for (int x = 840; x <= 1230; x += 30) {
    float bank = 606.0f + smooth(882, 1140, float(x)) * 21.0f;
    float shore = 704.0f - smooth(1100, 1220, float(x)) * 51.0f;
    Colour water = p().mean_box(x - 4, int(bank) + 4, x + 4, int(shore) - 3);
    Colour near = p().mean_box(x - 4, int(shore) + 2, x + 4, int(shore) + 7);
    if (x < 1130) {  // the trees of the far bank; further right the cliff's foot and the falls
      Colour beyond = p().mean_box(x - 4, int(bank) - 7, x + 4, int(bank) - 1);
      EXPECT_GT(water.luminance(), beyond.luminance()) << x;
    }
    EXPECT_GT(water.luminance(), near.luminance() + 0.02f) << x;
  }
}

// The lighting shader slides the box x 796..1100, y 320..445 sideways by up to 20 pixels.
// What it slides must be soft cloud: no hard edge anywhere in it, little change when shifted,
// yet something to move; the ridge's skyline stands below it in every column.
TEST_F(Painting, DriftingBoxHoldsSoftCloudAboveTheRidge) {
  const auto lum = [&](int x, int y) { return p().at(x, y).luminance(); };
  constexpr int left = 796, right = 1100, top = 320, bottom = 445, shift = 20;
  float hardest = 0, worst_row = 0, moved = 0;
  for (int y = top; y < bottom; ++y) {
    float row = 0;
    for (int x = left; x < right; ++x) {
      hardest = std::max({hardest, std::fabs(lum(x + 2, y) - lum(x, y)), std::fabs(lum(x, y + 2) - lum(x, y))});
      row += std::fabs(lum(x, y) - lum(x - shift, y));
    }
    row /= right - left;
    worst_row = std::max(worst_row, row);
    moved += row / (bottom - top);
  }
  EXPECT_LT(hardest, 0.15f);
  EXPECT_LT(worst_row, 0.05f);
  EXPECT_LT(moved, 0.02f);
  EXPECT_GT(moved, 0.003f);  // cloud, not bare sky
  for (int x = left; x < right; x += 8) {
    float skyline = 0;
    for (int y = bottom; y < 500; ++y) skyline = std::max(skyline, std::fabs(lum(x, y + 2) - lum(x, y)));
    EXPECT_GT(skyline, 0.04f) << x;
  }
}

TEST_F(Painting, TwinklingStarsSitOnOpenSky) {
  const std::pair<float, float> stars[] = {{0.694f, 0.075f}, {0.647f, 0.165f}, {0.569f, 0.248f}, {0.72f, 0.282f}, {0.939f, 0.288f}};
  for (auto [fx, fy] : stars) {
    float x = fx * 1586, y = fy * 992;
    // The sky around each point is dark and violet-blue; stone would be lighter and warm.
    for (int a = 0; a < 8; ++a) {
      float angle = float(a) * 0.785398f;
      Colour c = p().mean_ring(x + 12 * std::cos(angle), y + 12 * std::sin(angle), 0, 2);
      EXPECT_GT(c.b, c.r) << fx << "," << fy << " towards " << a;
      EXPECT_LT(c.luminance(), 0.35f) << fx << "," << fy;
    }
  }
}

// Mean of the middle 70 % of the values, so a star or two does not count.
float trimmed_mean(std::vector<float> v) {
  std::sort(v.begin(), v.end());
  std::size_t cut = v.size() * 15 / 100;
  float sum = 0;
  for (std::size_t i = cut; i < v.size() - cut; ++i) sum += v[i];
  return sum / float(v.size() - 2 * cut);
}

TEST_F(Painting, OpenSkyHasNoSeams) {
  // A glow cut off at the edge of the box it was painted in shows as a straight step. Along a
  // line of open sky, neighbouring columns (and rows) differ by less than one level.
  const int x0 = 880, x1 = 1500, y0 = 200, y1 = 262;
  for (int x = x0; x + 1 < x1; ++x) {
    std::vector<float> steps;
    for (int y = y0; y < y1; ++y) steps.push_back(p().at(x + 1, y).luminance() - p().at(x, y).luminance());
    EXPECT_LT(std::fabs(trimmed_mean(steps)), 0.003f) << "between columns " << x << " and " << x + 1;
  }
  for (int y = y0; y + 1 < y1; ++y) {
    std::vector<float> steps;
    for (int x = x0; x < x1; ++x) steps.push_back(p().at(x, y + 1).luminance() - p().at(x, y).luminance());
    EXPECT_LT(std::fabs(trimmed_mean(steps)), 0.003f) << "between rows " << y << " and " << y + 1;
  }
}

TEST_F(Painting, BehindThePanelIsDarkerAndCalmerThanTheView) {
  float left = p().mean_box(40, 100, 560, 800).luminance();
  float view = p().mean_box(760, 60, 1500, 700).luminance();
  EXPECT_LT(left, view * 0.6f);
  EXPECT_LT(p().luminance_spread(40, 100, 560, 800), p().luminance_spread(760, 60, 1500, 700));
}

}  // namespace
}  // namespace asset_test
