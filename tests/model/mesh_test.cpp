// The mesh builder: lighting rules, primitive sizes, batching, frames and deformation.
#include <cmath>
#include <cstring>
#include <functional>
#include <vector>

#include <gtest/gtest.h>

#include "model/model.hpp"
#include "support.hpp"

namespace {

using namespace model;
using model_test::expect_near;
using model_test::index_count;
using model_test::vertex_count;

// The band is picked by d, the dot product of the unit normal with a fixed light direction. Grey
// 0x80 is 128/255 = 0.50196; the bright row multiplies it by 1.1, giving 0.55216, while the shaded
// rows lower red most and blue least, such as 0.83, 0.89 and 0.99 at d = −0.163.
TEST(MeshLighting, FlatBands) {
  struct Case {
    Quat rotation;
    Vec3 normal;
    Rgba expected;
  };
  const Case cases[] = {
      {{}, {0, 1, 0}, {0.55216f, 0.55216f, 0.55216f, 1}},           // d = 0.77: brightened
      {{}, {0, 0, 5}, {0.50196f, 0.50196f, 0.50196f, 1}},           // d = 0.32 at any length: unchanged
      {{}, {1, 0, 1}, {0.41663f, 0.44675f, 0.49694f, 1}},           // d = −0.163: shaded
      {{}, {0, -1, 0}, {0.36133f, 0.40647f, 0.50673f, 1}},          // d = −0.77: darkest
      {about_x(PI), {0, 1, 0}, {0.36133f, 0.40647f, 0.50673f, 1}},  // the frame turns the normal
  };
  for (const Case& c : cases) {
    Model m;
    // The normal is given in the frame's own coordinates: a half turn about x makes +y point down,
    // so the last row has to match the one for {0, −1, 0}.
    m.rotation = c.rotation;
    Rgba got = m.light(c.normal, 0x808080);
    EXPECT_NEAR(got.r, c.expected.r, 1e-5f);
    EXPECT_NEAR(got.g, c.expected.g, 1e-5f);
    EXPECT_NEAR(got.b, c.expected.b, 1e-5f);
    EXPECT_EQ(got.a, 1.0f);
  }
}

// The ramp covers the whole range of d: for white, red goes from 166 at −1 through 184 at 0 to 255
// at 1, so a surface facing away can be darker than one lit edge-on.
TEST(MeshLighting, SmoothRamp) {
  Model m;
  EXPECT_EQ(m.shade({0, 0, 0}, 0xFFFFFF), (Bytes{184, 193, 231, 255}));               // d = 0
  EXPECT_EQ(m.shade({-0.51f, 0.72f, 0.47f}, 0xFFFFFF), (Bytes{255, 255, 255, 255}));  // towards the light
  EXPECT_EQ(smooth_shade(1.0f, 0xFFFFFF), (Bytes{255, 255, 255, 255}));
  EXPECT_EQ(smooth_shade(-1.0f, 0xFFFFFF), (Bytes{166, 179, 225, 255}));  // unlit base only
  Model turned;
  turned.rotation = about_x(PI);
  EXPECT_EQ(turned.shade({-0.51f, -0.72f, -0.47f}, 0xFFFFFF), (Bytes{255, 255, 255, 255}));  // turned to the light
}

// Grids of c columns and r rings share vertices between quads: c·r vertices and 6·c·(r − 1)
// indices, so an oval has 12 × 9 = 108 and 6 × 12 × 8 = 576. Faces and beams give each quad four
// vertices of its own, so a capped beam of 4 sides has 12 quads, 48 vertices and 72 indices.
TEST(MeshPrimitives, VertexAndIndexCounts) {
  const Section rings4[] = {{0, 0, 0, 0}, {0.1f, 0.2f, 0.2f, 0}, {0.2f, 0.2f, 0.1f, 0.01f}, {0.3f, 0, 0, 0}};
  const ProfilePoint profile[] = {{0, 0.1f}, {0.5f, 0.2f}, {1, 0.1f}};
  // A band's first number is the index of the last profile point it reaches. Reaching point 2
  // takes three rings of 16 vertices, 48 in all; index 3 lies past this three-point profile, so
  // that band is dropped.
  const Band one_band[] = {{2, 0xFF0000}};
  const Band two_bands[] = {{1, 0xFF0000}, {2, 0x00FF00}};  // the shared point is emitted twice
  const Band beyond[] = {{1, 0xFF0000}, {3, 0x00FF00}};     // only the first band is built
  struct Case {
    const char* name;
    std::function<void(Model&)> build;
    std::size_t vertices, indices;
  };
  // The cone's zero end radius leaves out the end cap: 5 sides × 2 quads make 40 vertices. Input
  // without sides, segments, sections or length emits nothing.
  const Case cases[] = {
      {"face", [](Model& m) { m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1}); }, 4, 6},
      {"beam 4 sides", [](Model& m) { m.beam({0, 0, 0}, {0, 1, 0}, 4, 0x808080, 0.1f, 0.1f); }, 48, 72},
      {"cone", [](Model& m) { m.beam({0, 0, 0}, {0, 1, 0}, 5, 0x808080, 0.1f, 0); }, 40, 60},
      {"beam 0 sides", [](Model& m) { m.beam({0, 0, 0}, {0, 1, 0}, 0, 0x808080, 0.1f, 0.1f); }, 0, 0},
      {"limb", [](Model& m) { m.limb({0, 0, 0}, {0.3f, 1, 0}, 0x808080, 0.1f, 0.05f); }, 72, 360},
      {"lock", [](Model& m) { m.lock({{0, 0, 0}, {0, 1, 0}, {1, 1, 0}}, {0.1f, 0, 0}, {0, 0, 0.1f}, 0x808080); }, 80,
       420},
      {"oval", [](Model& m) { m.oval({0, 0, 0}, {1, 2, 3}, 0x808080); }, 108, 576},
      {"shape 4 rings", [&](Model& m) { m.shape({0, 0, 0}, rings4, 32, 0x808080); }, 128, 576},
      {"shape no segments", [&](Model& m) { m.shape({0, 0, 0}, rings4, 0, 0x808080); }, 0, 0},
      {"shape no sections", [](Model& m) { m.shape({0, 0, 0}, {}, 32, 0x808080); }, 0, 0},
      {"sleeve band of 3", [&](Model& m) { m.sleeve({0, 0, 0}, {0, 0, 1}, profile, one_band); }, 48, 192},
      {"sleeve two bands", [&](Model& m) { m.sleeve({0, 0, 0}, {0, 0, 1}, profile, two_bands); }, 64, 192},
      {"sleeve of no length", [&](Model& m) { m.sleeve({1, 2, 3}, {1, 2, 3}, profile, one_band); }, 0, 0},
      {"band beyond the profile", [&](Model& m) { m.sleeve({0, 0, 0}, {0, 0, 1}, profile, beyond); }, 32, 96},
  };
  for (const Case& c : cases) {
    Model m;
    c.build(m);
    EXPECT_EQ(vertex_count(m), c.vertices) << c.name;
    EXPECT_EQ(index_count(m), c.indices) << c.name;
  }
}

TEST(MeshPrimitives, GridClosesAroundItsAxis) {
  Model m;
  m.oval({0, 0, 0}, {1, 1, 1}, 0x808080);  // 12 columns of 9
  const auto& indices = m.meshes[0].indices;
  std::vector<std::uint16_t> first(indices.begin(), indices.begin() + 6);
  EXPECT_EQ(first, (std::vector<std::uint16_t>{0, 9, 10, 0, 10, 1}));
  // Vertices are stored column by column, so the last column starts at 11 × 9 = 99 and owns 8
  // quads, 48 indices. Its neighbours are 0 and 1: the seam reuses the first column instead of
  // doubling it.
  std::vector<std::uint16_t> last_column(indices.end() - 48, indices.end() - 42);
  EXPECT_EQ(last_column, (std::vector<std::uint16_t>{99, 0, 1, 99, 1, 100}));
}

TEST(MeshPrimitives, DegenerateInputStaysFinite) {
  Model m;
  // For both vertical directions the cross product with the down axis is zero and gives no axis to
  // turn about; dividing it by its length would spread NaN into the positions.
  m.limb({0, 0, 0}, {0, -1, 0}, 0x808080, 0.1f, 0.1f);  // along the down axis: no turn
  m.limb({0, 0, 0}, {0, 1, 0}, 0x808080, 0.1f, 0.1f);   // straight up: the half turn
  m.limb({1, 1, 1}, {1, 1, 1}, 0x808080, 0.1f, 0.1f);   // no length
  m.beam({1, 1, 1}, {1, 1, 1}, 4, 0x808080, 0.1f, 0.1f);
  m.oval({0, 0, 0}, {0, 0, 0}, 0x808080);
  for (const auto& v : m.meshes[0].vertices)
    for (float p : v.position) ASSERT_TRUE(std::isfinite(p));
  // The upward capsule keeps its radius around its axis.
  const auto& upward = m.meshes[0].vertices[72 + 2];  // column 0, ring 2: at `from`
  EXPECT_NEAR(std::hypot(upward.position[0], upward.position[2]), 0.1f, 1e-6f);
}

// 800 faces × 6 indices = 4800 fill MESH_INDICES exactly, and only the next face may open a mesh.
// Indices are relative to their own mesh, so they restart at 0.
TEST(MeshBatching, FullMeshOpensANewOne) {
  Model m;
  for (int i = 0; i < 800; ++i) m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
  ASSERT_EQ(m.meshes.size(), 1u);
  EXPECT_EQ(m.meshes[0].indices.size(), MESH_INDICES);
  m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
  ASSERT_EQ(m.meshes.size(), 2u);
  EXPECT_EQ(m.meshes[1].indices, (gfx::Indices{0, 1, 2, 0, 2, 3}));
}

TEST(MeshBatching, PrismFacesFillTheMeshOneByOne) {
  Model m;
  // 797 × 6 = 4782 indices leave room for 18, which is three quads; the other 9 of the beam's 12
  // go to the new mesh as 36 vertices.
  for (int i = 0; i < 797; ++i) m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
  // 12 quads, side, end cap and start cap for each of 4 sides: the first side's 3 still fit.
  m.beam({0, 0, 0}, {0, 1, 0}, 4, 0x808080, 0.1f, 0.1f);
  ASSERT_EQ(m.meshes.size(), 2u);
  EXPECT_EQ(m.meshes[0].indices.size(), MESH_INDICES);
  EXPECT_EQ(m.meshes[1].vertices.size(), 9u * 4);
  EXPECT_EQ(m.meshes[1].indices.front(), 0);
  // The new mesh starts with the second side quad, on the bottom ring.
  Vec3 first = model_test::position(m.meshes[1].vertices[0]);
  EXPECT_NEAR(first.y, 0.0f, 1e-6f);
  EXPECT_NEAR(std::hypot(first.x, first.z), 0.1f, 1e-6f);
}

// A grid's quads share vertices, so it can't be cut between meshes as a beam can. With 4776
// indices held, the second oval's 576 would reach 5352, so it moves whole and the last 24 places
// stay unused.
TEST(MeshBatching, PrimitiveNeverSplitsAcrossMeshes) {
  Model m;
  for (int i = 0; i < 700; ++i) m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
  m.oval({0, 0, 0}, {1, 1, 1}, 0x808080);  // 4200 + 576 fits
  ASSERT_EQ(m.meshes.size(), 1u);
  m.oval({0, 0, 0}, {1, 1, 1}, 0x808080);  // would overflow: starts afresh
  ASSERT_EQ(m.meshes.size(), 2u);
  EXPECT_EQ(m.meshes[1].vertices.size(), 108u);
  for (const auto& mesh : m.meshes)
    for (auto index : mesh.indices) ASSERT_LT(index, mesh.vertices.size());
}

// The turn comes before the origin: {1, 0, 0} becomes {0, 1, 0} and then {1, 3, 3}. Adding the
// origin first would end at {−2, 2, 3}.
TEST(MeshFrames, VerticesAreTransformed) {
  Model m;
  m.origin = {1, 2, 3};
  m.rotation = about_z(HALF_PI);
  m.face({1, 0, 0}, {0, 1, 0}, {0, 0, 1}, {0, 0, 0}, {1, 1, 1, 1});
  expect_near(model_test::vertex(m, 0), {1, 3, 3}, 1e-6f);
  expect_near(model_test::vertex(m, 1), {0, 2, 3}, 1e-6f);
  expect_near(model_test::vertex(m, 2), {1, 2, 4}, 1e-6f);
}

TEST(MeshFrames, NestedJointsComposeAndRestore) {
  Model m;
  Vec3 inner_origin{};
  int result = m.joint({1, 0, 0}, about_y(HALF_PI), [&](Model& outer) {
    return outer.joint({0, 0, 1}, {}, [&](Model& inner) {
      inner_origin = inner.origin;
      return 7;
    });
  });
  EXPECT_EQ(result, 7);
  expect_near(inner_origin, {2, 0, 0}, 1e-6f);  // the inner offset is turned by the outer turn
  // Exact equality calls for putting the saved frame back. Undoing the turns by arithmetic could
  // leave rounding errors, which is why the second part starts from an uneven frame.
  EXPECT_EQ(m.rotation, Quat{});
  EXPECT_EQ(m.origin, Vec3{});

  m.rotation = about_x(0.3f);
  m.origin = {0.5f, -1, 2};
  m.joint({1, 2, 3}, about_z(1), [](Model& j) { j.joint({3, 2, 1}, about_y(2), [](Model&) {}); });
  EXPECT_EQ(m.rotation, about_x(0.3f));
  EXPECT_EQ(m.origin, (Vec3{0.5f, -1, 2}));
}

TEST(MeshFrames, SleeveRestoresTheFrame) {
  const ProfilePoint profile[] = {{0, 0.1f}, {1, 0.1f}};
  const Band band[] = {{1, 0x808080}};
  Model m;
  m.origin = {1, 2, 3};
  m.rotation = about_y(0.7f);
  m.sleeve({0, 1, 0}, {1, 0, 0.5f}, profile, band);
  EXPECT_EQ(m.origin, (Vec3{1, 2, 3}));
  EXPECT_EQ(m.rotation, about_y(0.7f));
  // The tube starts at `from` and ends at `to`: ring means lie on the axis.
  Vec3 start{}, end{};
  // One band over two profile points gives each of the 16 columns two vertices, start ring then
  // end ring. Evenly spaced ring points cancel out around the centre, so their mean lies on the
  // axis.
  for (int column = 0; column < 16; ++column) {
    start = start + model_test::vertex(m, column * 2) * (1.0f / 16);
    end = end + model_test::vertex(m, column * 2 + 1) * (1.0f / 16);
  }
  expect_near(start, m.transform({0, 1, 0}), 1e-5f, "start");
  expect_near(end, m.transform({1, 0, 0.5f}), 1e-5f, "end");
}

void some_geometry(Model& m) {
  m.oval({0.1f, 0.2f, 0.3f}, {0.2f, 0.3f, 0.1f}, 0x336699);
  m.beam({0, 0, 0}, {0.3f, 0.9f, -0.2f}, 5, 0x993366, 0.05f, 0.02f);
  m.lock({{0, 0, 0}, {0.2f, -0.3f, 0.1f}, {0.4f, -0.5f, 0}}, {0.05f, 0, 0}, {0, 0, 0.04f}, 0x669933);
}

// Taking a vertex to local coordinates and back could change its last bits, so a point the
// callback returns unchanged has to keep its stored position.
TEST(MeshFit, IdentityLeavesVerticesBitForBit) {
  auto build = [](bool fitted) {
    Model m;
    m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
    m.joint({0.3f, 1.7f, -0.2f}, about_y(0.8f) * about_x(-0.3f), [&](Model& j) {
      if (fitted)
        j.fit(some_geometry, [](Vec3 p) { return p; });
      else
        some_geometry(j);
    });
    return m;
  };
  Model plain = build(false), fitted = build(true);
  ASSERT_EQ(plain.meshes.size(), fitted.meshes.size());
  for (std::size_t i = 0; i < plain.meshes.size(); ++i) {
    const auto& a = plain.meshes[i].vertices;
    const auto& b = fitted.meshes[i].vertices;
    ASSERT_EQ(a.size(), b.size());
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(gfx::Vertex)), 0);
  }
}

// The callback gets points in the frame current at the call, and only those the wrapped builder
// emitted. The reference is copied before the fit, so it holds the same geometry undeformed.
TEST(MeshFit, MovesOnlyWhatTheBuilderEmitted) {
  Model m;
  m.face({0, 0, 0}, {1, 0, 0}, {1, 1, 0}, {0, 1, 0}, {1, 1, 1, 1});
  m.rotation = about_z(HALF_PI);
  m.origin = {0, 0, 5};
  Model reference = m;
  some_geometry(reference);
  m.fit(some_geometry, [](Vec3 p) { return p.y > 0.2f ? p + Vec3{0.5f, 0, 0} : p; });

  ASSERT_EQ(vertex_count(m), vertex_count(reference));
  for (std::size_t n = 0; n < 4; ++n) EXPECT_EQ(model_test::vertex(m, n), model_test::vertex(reference, n));
  std::size_t moved = 0;
  for (std::size_t n = 4; n < vertex_count(m); ++n) {
    Vec3 before = model_test::vertex(reference, n), after = model_test::vertex(m, n);
    // Inverts the frame: take off the origin, then turn back with the conjugate, which is the
    // inverse of a unit quaternion.
    Vec3 local = conjugate(m.rotation) * (before - m.origin);
    if (local.y > 0.2f) {
      // Local +x is model +y in this frame.
      expect_near(after, before + Vec3{0, 0.5f, 0}, 1e-5f);
      ++moved;
    } else {
      EXPECT_EQ(after, before);
    }
  }
  // Without this the loop would also pass if no vertex lay above 0.2.
  EXPECT_GT(moved, 0u);
  // Colours are not recomputed.
  EXPECT_EQ(std::memcmp(m.meshes[0].vertices.back().colour, reference.meshes[0].vertices.back().colour, 4), 0);
}

}  // namespace
