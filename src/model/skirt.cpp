// The robe's cloth: a skirt that wraps the legs and opens at the front, a cape down the back,
// a bow of two loops on the cape and its knot, tessellated into flat quads every frame.
#include <algorithm>
#include <cmath>

#include "model/character.hpp"
#include "model/vertex_blocks.hpp"
#include "model/robe.hpp"

namespace model::character {

namespace {

using appearance::GLOWS;
using appearance::ROBES;
using appearance::TRIM;

// Evaluates the cloth as two functions of (a, b), with a running from −1 to 1 across it and b from
// 0 at its upper edge to 1 at its hem, and samples them into quads. The entry points bind look,
// hips, length and turns for one moment in a Cloth, which skirt_at and cape_at read. The mesh
// builders step along a, sample the row edges there and join neighbouring columns. The bow has no
// surface of its own: it samples cape_at again and shifts the points backwards, so it follows the
// cape's swing.
struct Row {
  float top, bottom;
};

// A row must begin where the one before it ends, because cloth_column reads the tops and takes a
// bottom from the last row only. skirt() finds its trim band by comparing top with 0.88f exactly,
// so the two literals must change together.
constexpr Row SKIRT_ROWS[] = {{0, 0.085f},     {0.085f, 0.19f}, {0.19f, 0.38f},  {0.38f, 0.62f},
                              {0.62f, 0.81f},  {0.81f, 0.88f},  {0.88f, 0.927f}, {0.927f, 1.0f}};
// The edge at 0.477 equals CAPE_BOW_HEIGHT, so a line of cape vertices runs level with the bow's
// middle. The row starting at 0.91 is matched by value in cape().
constexpr Row CAPE_ROWS[] = {{0, 0.15f},       {0.15f, 0.28f},  {0.28f, 0.39f},  {0.39f, 0.477f}, {0.477f, 0.56f},
                             {0.56f, 0.66f},   {0.66f, 0.79f},  {0.79f, 0.91f},  {0.91f, 0.936f}, {0.936f, 1.0f}};
constexpr Row BOW_ROWS[] = {{0, 0.14f}, {0.14f, 0.28f}, {0.28f, 0.64f}, {0.64f, 1.0f}};

constexpr std::size_t SKIRT_EDGES = std::size(SKIRT_ROWS) + 1;
constexpr std::size_t CAPE_EDGES = std::size(CAPE_ROWS) + 1;

constexpr float CAPE_BOW_HEIGHT = 0.477f;

// Skirt length by robe style; a sway that lifts the hem shortens it, softly limited.
float skirt_length(const Appearance& look, const Motion& motion) {
  // Four entries, so robe_style must lie in 0 to 3.
  constexpr float lengths[] = {0.425f, 0.647f, 0.247f, 0.527f};
  float r = 0.76f + std::min(motion.sway[1], 0.0f);
  float d = r - lengths[look.robe_style];
  if (d < 0.04f) {
    // The blend joins the plain value at d = 0.04 (0.08² / 0.16 is 0.04 again, with equal slope)
    // and reaches zero at d = −0.04, so the result never exceeds r. Style 1 with a sway of −0.12
    // has r = 0.64 and d = −0.007, which becomes 0.0068 and gives a length near 0.633.
    float over = std::max(d + 0.04f, 0.0f);
    d = over * over / 0.16f;
  }
  return r - d;
}

// What every point of the cloth shares at one moment.
struct Cloth {
  // Held by reference: a Cloth must not outlive the look and hips it was built from.
  const Appearance& look;
  const Hips& hips;
  float length;               // λ
  FixedRotation skirt_turn;   // Q: the upper skirt follows a little of the torso's turn
  FixedRotation torso_turn;   // T
  Cloth(const Appearance& l, const Motion& motion, const Hips& h)
      : look(l),
        hips(h),
        length(skirt_length(l, motion)),
        skirt_turn(about_y(0.28f * 0.06f * motion.lean)),
        torso_turn(h.torso_turn) {}
};

Vec3 skirt_at(const Cloth& cloth, float a, float b);
Vec3 cape_at(const Cloth& cloth, float a, float b);

Rgba scaled(Packed colour, float c, bool clamp) {
  Rgba u = unit(colour);
  if (clamp) return {std::min(u.r * c, 1.0f), std::min(u.g * c, 1.0f), std::min(u.b * c, 1.0f), 1.0f};
  return {u.r * c, u.g * c, u.b * c, 1.0f};
}

// The points of one column of a cloth at `a`: every row's top, then the last row's bottom.
template <std::size_t Rows>
std::array<Vec3, Rows + 1> cloth_column(const Row (&rows)[Rows], const Cloth& cloth, float a,
                                        Vec3 (*at)(const Cloth&, float, float)) {
  std::array<Vec3, Rows + 1> edge;
  for (std::size_t k = 0; k <= Rows; ++k) edge[k] = at(cloth, a, k < Rows ? rows[k].top : rows[k - 1].bottom);
  return edge;
}

// The quad of one row between two columns of points.
template <std::size_t Edges>
void quad(detail::FlatFaces& faces, const std::array<Vec3, Edges>& left, const std::array<Vec3, Edges>& right,
          std::size_t row, Rgba colour) {
  faces.add(left[row], right[row], right[row + 1], left[row + 1], colour);
}

void skirt(Model& model, const Cloth& cloth) {
  const Appearance& look = cloth.look;
  Packed robe = ROBES[look.robe], dark = robe_dark(robe), trim = TRIM[look.robe_style];
  auto column = [&](float a) { return cloth_column(SKIRT_ROWS, cloth, a, skirt_at); };
  std::array<Vec3, SKIRT_EDGES> left = column(-1.0f);
  detail::FlatFaces faces(model);
  for (int i = 0; i < 32; ++i) {
    float a0 = static_cast<float>(i - 16) / 16.0f;
    float a1 = a0 + 1.0f / 16.0f;
    std::array<Vec3, SKIRT_EDGES> right = column(a1);
    float shade = 0.96f + 0.067f * std::cos(24.0f * a0) + 0.051f * a0;
    bool opening_edge = i == 0 || i == 31;
    for (std::size_t row = 0; row < std::size(SKIRT_ROWS); ++row) {
      float top = SKIRT_ROWS[row].top;
      Packed colour = top == 0.88f ? trim : (top >= 0.81f || opening_edge ? dark : robe);
      quad(faces, left, right, row, scaled(colour, shade, false));
    }
    if (look.robe_style == 3 && i % 2 == 0) {
      // Up to sixteen quads are still buffered here; they must be written before the gem is
      // emitted.
      faces.flush();
      gem(model, skirt_at(cloth, a0, 0.71f), 0.0372f, 0.026f, trim);
    }
    // Reusing the column means 33 evaluations serve 32 strips, and neighbouring strips share
    // identical edge points, so no cracks appear.
    left = right;
  }
}

void cape(Model& model, const Cloth& cloth) {
  const Appearance& look = cloth.look;
  Packed dark = robe_dark(ROBES[look.robe]), trim = TRIM[look.robe_style];
  auto column = [&](float a) { return cloth_column(CAPE_ROWS, cloth, a, cape_at); };
  std::array<Vec3, CAPE_EDGES> left = column(-1.0f);
  detail::FlatFaces faces(model);
  for (int j = -10; j <= 9; ++j) {
    float a0 = static_cast<float>(j) / 10.0f;
    std::array<Vec3, CAPE_EDGES> right = column(static_cast<float>(j + 1) / 10.0f);
    // 10 · a0 is simply j in radians; j = 8 gives about 1.125, so bright channels need the clamp
    // in scaled.
    float shade = 1.0f + 0.126f * std::sin(10.0f * a0);
    bool edge_column = j == -10 || j == 9;
    for (std::size_t row = 0; row < std::size(CAPE_ROWS); ++row) {
      Packed colour = CAPE_ROWS[row].top == 0.91f || edge_column ? trim : dark;
      quad(faces, left, right, row, scaled(colour, shade, true));
    }
    left = right;
  }
}

void bow(Model& model, const Cloth& cloth) {
  const Appearance& look = cloth.look;
  Packed trim = TRIM[look.robe_style];
  Rgba flat = unit(trim);
  // Smaller z is further back, so the offset holds the bow just outside the cape.
  auto on_cape = [&](float a, float b) { return cape_at(cloth, a, b) - Vec3{0, 0, 0.013f}; };
  // Half-width in units of a: 0.252 at the middle, 0.076 at v = 0.28 where both branches agree,
  // and zero at the tip.
  auto width = [](float v) { return v < 0.28f ? 0.252f - 0.176f * v / 0.28f : 0.076f * (1.0f - v) / 0.72f; };
  for (float side : {-1.0f, 1.0f}) {
    for (float lobe : {-1.0f, 1.0f}) {
      {
        // The inner scope ends before the limbs are added, so the destructor writes these quads
        // first.
        detail::FlatFaces faces(model);
        for (const Row& row : BOW_ROWS) {
          float g0 = CAPE_BOW_HEIGHT + 0.131f * row.top * lobe;
          float g1 = CAPE_BOW_HEIGHT + 0.131f * row.bottom * lobe;
          faces.add(on_cape(0, g0), on_cape(side * width(row.top), g0), on_cape(side * width(row.bottom), g1),
                    on_cape(0, g1), flat);
        }
      }
      constexpr float steps[] = {0, 0.25f, 0.5f, 0.75f, 1.0f};
      Vec3 last = on_cape(0.391f * side, CAPE_BOW_HEIGHT);
      for (int n = 1; n < 5; ++n) {
        // A straight line in (a, b) from the side point to the upper or lower point, cut into four
        // limbs so that it bends with the cape. At n = 2 on the positive side and lobe it stands
        // at a = 0.1955, b = 0.5635.
        Vec3 next = on_cape(0.391f * side * (1.0f - steps[n]), CAPE_BOW_HEIGHT + 0.173f * lobe * steps[n]);
        model.limb(last, next, trim, 0.009f, 0.009f);
        last = next;
      }
    }
  }
  Vec3 knot = cape_at(cloth, 0, CAPE_BOW_HEIGHT) - Vec3{0, 0, 0.025f};
  gem(model, knot, 0.05148f, 0.036f, GLOWS[look.glow]);
}

// Returns a point in the same space as hips.pelvis. a = 0 is the middle of the back and a = ±1 are
// the two front edges. Knee and ankle switch sides at a = 0, yet the halves meet: there d is π
// whatever g is, sin_d is practically zero and front is zero, so the leg-dependent terms drop out.
Vec3 skirt_at(const Cloth& cloth, float a, float b) {
  const Hips& hips = cloth.hips;
  float lambda = cloth.length;
  // The skirt opens over the leg on the other side of the front.
  std::size_t side = a < 0.0f ? 1 : 0;
  Vec3 k = hips.knee[side], n = hips.ankle[side];

  float l0 = smoothstep(1.85f * b), l1 = smoothstep(3.6f * b);
  float m0 = 0.096f + 0.72f * l0, m1 = 0.48f + 0.31f * l1;
  float o = std::fabs(k.x);
  float spread = std::max(o - 0.114f, 0.0f);
  float flare = std::max(std::fabs(n.x) - o, 0.0f);
  float raise = smoothstep((k.y + 0.39f) / 0.215f);
  float forward = smoothstep((k.z - 0.072f) * 3.9f);

  // Half the opening angle in radians. A raised or forward knee widens it, to at most 0.816 + 0.12
  // + 0.79 = 1.726, which stays below π and leaves each half some width.
  float g = m0 + raise * (0.73f - 0.61f * l0) + forward * m1;
  // Maps a to the angle around the body, with zero at the front. For g = 0.096, a = −1 gives 0.096
  // and a = 1 gives 2π − 0.096.
  float d = a * (PI - g) + PI;
  float cos_d = std::cos(d), sin_d = std::sin(d);
  float front = std::max(cos_d, 0.0f), back = std::max(-cos_d, 0.0f);
  float pleat = b * 0.012f * std::cos(8.0f * d);

  // Straight in front the hem is 35% shorter: at b = 1 it hangs at −0.65 λ there, against −λ at
  // the back.
  float y = 0.028f - b * (lambda * (1.0f - 0.35f * front) + 0.028f);
  float h = 0.028f - y;
  // Progress from waist to knee. The floor of 0.1 keeps the divisor positive when the knee comes
  // up to hip height.
  float f1 = clamp01(h / std::max(0.028f - k.y, 0.1f));
  // Progress from knee to ankle, starting 0.083 above the knee; the floor again covers a shin that
  // is level or folded upwards.
  float f2 = clamp01((k.y - y + 0.083f) / std::max(k.y - n.y, 0.16f));
  float f3 = clamp01(h / 0.29f);
  float f4 = clamp01(11.0f * h);
  float f5 = clamp01(9.0f * h);

  // Sideways radius. The knee's spread counts for 14% soon below the waist and fully at knee
  // height, while the ankle's flare joins in only around and below the knee.
  float r = (0.041f * forward + 0.044f + 0.032f * raise) * smoothstep(f5) + smoothstep(f2) * flare +
            (f1 + smoothstep(f4) * 0.14f * (1.0f - f1)) * spread + (smoothstep(f3) * 0.76f + 0.24f) * 0.115f * b +
            0.231f + pleat;
  float e = 0.189f + 0.133f * b + pleat + 0.041f * smoothstep(7.0f * b);
  float e2 = 0.084f * smoothstep((-y - 0.4f) / 0.18f);

  // Only a knee in front of the pelvis pushes the cloth, by 89% of its reach; one behind adds
  // nothing.
  Vec3 local{r * sin_d, y, f1 * std::max(k.z, 0.0f) * front * 0.89f + cos_d * (back * e2 + e) - 0.056f * b};
  // The upper rows turn with the torso; the hem lags behind and swings in the wind.
  Vec3 turned = cloth.skirt_turn(local);
  // The torso's share is gone from b = 0.25 down. Wind grows with b², so the halfway point gets a
  // quarter of the hem's swing.
  float u = smoothstep(4.0f * b);
  Vec3 swing{0.23f * hips.wind.x, 0.48f * hips.wind.y, 0.25f * hips.wind.z};
  Vec3 result = turned + u * (local - turned) + b * b * swing;
  return hips.pelvis + result;
}

Vec3 cape_at(const Cloth& cloth, float a, float b) {
  const Hips& hips = cloth.hips;
  float lambda = cloth.length;
  // Robe style 2 lifts the lower middle of the cape.
  float c = 0.0f;
  if (cloth.look.robe_style == 2)
    c = std::max(1.0f - 4.0f * std::fabs(a), 0.0f) * 0.138f * smoothstep((b - 0.67f) / 0.33f);
  // The middle hangs 0.128 lower than the side edges. At the hem it comes to −λ − 0.095 before
  // lift and wind, just below the skirt's back hem at −λ.
  float y = 0.439f - b * ((1.0f - a * a) * 0.128f + lambda + 0.406f - c);
  float x = a * (0.164f * b + 0.215f);
  float z = -0.419f * b - 0.182f + a * a * (0.068f * b + 0.038f) + 0.016f * b * std::cos(10.0f * a);
  Vec3 turned = cloth.torso_turn({x, y, z});
  float u = smoothstep(1.53f * b);
  const Vec3& w = hips.wind;
  // Must come before pz, whose last term uses the final height to push the cape back by up to
  // 0.084, as e2 does for the skirt but starting 0.078 higher.
  float py = b * b * w.y + turned.y + u * (y - turned.y);
  float px = b * b * w.x + turned.x + u * (x - turned.x);
  // Never deeper than the back's own profile.
  float pz = std::min(b * b * w.z + turned.z + u * (z - turned.z),
                      0.095f * a * a - 0.256f * b - 0.24f + 0.3f * (1.0f - smoothstep(2.0f * b))) -
             0.084f * smoothstep((0.078f - py - 0.4f) / 0.18f);
  return hips.pelvis + Vec3{px, py, pz};
}

}  // namespace

// Uses the same function as the mesh, so attached things sit on the cloth; it rebuilds the Cloth
// on every call.
Vec3 skirt_point(const Appearance& look, const Motion& motion, const Hips& hips, float a, float b) {
  return skirt_at(Cloth(look, motion, hips), a, b);
}

Vec3 cape_point(const Appearance& look, const Motion& motion, const Hips& hips, float a, float b) {
  return cape_at(Cloth(look, motion, hips), a, b);
}

void skirts(Model& model, const Appearance& look, const Motion& motion, const Hips& hips) {
  const Cloth cloth(look, motion, hips);
  skirt(model, cloth);
  cape(model, cloth);
  bow(model, cloth);
}

}  // namespace model::character
