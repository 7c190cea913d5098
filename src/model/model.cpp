// The frame, batching and the flat primitives of the mesh builder.
#include "model/model.hpp"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/circle.hpp"
#include "model/mesh_pool.hpp"
#include "model/vertex_blocks.hpp"

namespace model {

namespace {

// The most vertices a full mesh can need: flat quads bring 4 vertices per 6 indices, more
// than any other primitive, so reserving this once per mesh covers every later primitive.
constexpr std::size_t MESH_VERTICES = MESH_INDICES / 6 * 4;

}  // namespace

Rgba flat_light(float d, Packed colour) { return flat_light(d, unit(colour)); }

Rgba flat_light(float d, const Rgba& c) {
  if (d > 0.64f) return {std::min(c.r * 1.1f, 1.0f), std::min(c.g * 1.1f, 1.0f), std::min(c.b * 1.1f, 1.0f), 1.0f};
  if (d > 0.12f) return {c.r, c.g, c.b, 1.0f};
  if (d > -0.27f) return {c.r * 0.83f, c.g * 0.89f, c.b * 0.99f, 1.0f};
  return {c.r * 0.68f + 0.02f, c.g * 0.75f + 0.03f, c.b * 0.88f + 0.065f, 1.0f};
}

Bytes smooth_shade(float d, Packed colour) { return detail::bytes_of(detail::smooth_ramp(d, unit(colour))); }

Model::~Model() { mesh_pool::give_back(meshes); }

gfx::Mesh& Model::batch(std::size_t indices) {
  if (!meshes.empty() && meshes.back().indices.size() + indices <= MESH_INDICES) return meshes.back();
  return meshes.emplace_back(mesh_pool::take(MESH_VERTICES, MESH_INDICES));
}

gfx::Mesh& Model::reserve(gfx::Mesh& mesh, std::size_t vertices, std::size_t indices) {
  mesh.vertices.reserve(mesh.vertices.size() + vertices);
  mesh.indices.reserve(mesh.indices.size() + indices);
  return mesh;
}

Rgba Model::light(Vec3 normal, Packed colour) const {
  Vec3 n = rotation * normalise(normal);
  return flat_light(-0.55f * n.x + 0.77f * n.y + 0.32f * n.z, colour);
}

Bytes Model::shade(Vec3 normal, Packed colour) const {
  Vec3 n = rotation * normalise(normal);
  return smooth_shade(-0.51f * n.x + 0.72f * n.y + 0.47f * n.z, colour);
}

void Model::face(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba colour) {
  gfx::Mesh& mesh = reserve(batch(6), 4, 6);
  std::size_t first = mesh.vertices.size();
  auto base = static_cast<std::uint16_t>(first);
  const Bytes bytes = to_bytes(colour);
  std::uint32_t packed;
  std::memcpy(&packed, bytes.data(), 4);
  // The four corners side by side, so the compiler can place them with vector instructions.
  float x[4] = {a.x, b.x, c.x, d.x}, y[4] = {a.y, b.y, c.y, d.y}, z[4] = {a.z, b.z, c.z, d.z};
  detail::Placement(*this).all(x, y, z, 4);
  mesh.vertices.resize(first + 4);
  gfx::Vertex* out = mesh.vertices.data() + first;
  for (int i = 0; i < 4; ++i) {
    detail::put_vertex(out[i], x[i], y[i], z[i], packed);
  }
  std::size_t at = mesh.indices.size();
  mesh.indices.resize(at + 6);
  std::uint16_t* index = mesh.indices.data() + at;
  index[0] = base;
  index[1] = static_cast<std::uint16_t>(base + 1);
  index[2] = static_cast<std::uint16_t>(base + 2);
  index[3] = base;
  index[4] = static_cast<std::uint16_t>(base + 2);
  index[5] = static_cast<std::uint16_t>(base + 3);
}

void Model::beam(Vec3 from, Vec3 to, unsigned segments, Packed colour, float radius_from, float radius_to) {
  if (segments == 0) return;
  Vec3 d = normalise(to - from);
  Vec3 h = std::fabs(d.z) < 0.95f ? Vec3{0, 0, 1} : Vec3{1, 0, 0};
  Vec3 u = normalise(cross(d, h));
  Vec3 v = cross(d, u);
  const Rgba base = unit(colour);
  auto lit = [&](Vec3 normal) {
    Vec3 n = rotation * normalise(normal);
    return flat_light(-0.55f * n.x + 0.77f * n.y + 0.32f * n.z, base);
  };
  Rgba end_cap = lit(d), start_cap = lit(-d);
  // Half steps: the side faces of a 4-sided beam are centred on ±u and ±v.
  const circle::Steps around(segments, true);
  auto direction = [&](std::size_t k) { return u * around[k].cos + v * around[k].sin; };
  // Each side's second angle, (i + 1.5)·2π/n, is the next side's first.
  Vec3 o1 = direction(0);
  detail::FlatFaces faces(*this);
  for (unsigned i = 0; i < segments; ++i) {
    Vec3 o0 = o1;
    o1 = direction(i + 1);
    faces.add(from + radius_from * o0, to + radius_to * o0, to + radius_to * o1, from + radius_from * o1,
              lit(o0 + o1));
    if (radius_to > 0.0f) faces.add(to, to + radius_to * o0, to + radius_to * o1, to, end_cap);
    if (radius_from > 0.0f) faces.add(from, from + radius_from * o0, from + radius_from * o1, from, start_cap);
  }
}

void gem(Model& model, Vec3 middle, float half_height, float radius, Packed colour) {
  Vec3 up{0, half_height, 0};
  model.beam(middle - up, middle, 5, colour, 0, radius);
  model.beam(middle, middle + up, 5, colour, radius, 0);
}

}  // namespace model
