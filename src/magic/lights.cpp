// Camera-facing light shapes around the wand tip.
#include "magic/lights.hpp"

#include <cmath>

namespace magic {

using model::Vec3;

// Adds one triangle fan: a centre vertex plus 12 rim vertices, 36 indices in all. The distance
// test compares squares, 961 being 31 * 31, and so needs no root. The index limit is tested before
// adding, so a mesh holding exactly 4900 indices still takes one more disc and ends at 4936.
void Lights::glow(Lights& lights, Vec3 centre, model::Packed colour, float radius, float alpha) {
  Vec3 to_eye = centre - lights.eye;
  if (model::dot(to_eye, to_eye) > 961.0f || lights.mesh.indices.size() > 4900) return;
  auto r = static_cast<std::uint8_t>((colour >> 16) & 0xFF);
  auto g = static_cast<std::uint8_t>((colour >> 8) & 0xFF);
  auto b = static_cast<std::uint8_t>(colour & 0xFF);
  gfx::Mesh& mesh = lights.mesh;
  mesh.vertices.reserve(mesh.vertices.size() + 13);
  mesh.indices.reserve(mesh.indices.size() + 36);
  // Taken before the centre is pushed, so base is the centre's own index and the rim runs from
  // base + 1 to base + 12.
  auto base = static_cast<std::uint16_t>(mesh.vertices.size());
  mesh.vertices.push_back({{centre.x, centre.y, centre.z}, {0, 0}, {r, g, b, model::to_byte(alpha)}, {0, 0, 0, 0}});
  for (int i = 0; i < 12; ++i) {
    float angle = model::TAU * static_cast<float>(i) / 12.0f;
    Vec3 p = centre + radius * (std::cos(angle) * lights.right + std::sin(angle) * lights.up);
    mesh.vertices.push_back({{p.x, p.y, p.z}, {0, 0}, {r, g, b, 0}, {0, 0, 0, 0}});
    mesh.indices.push_back(base);
    mesh.indices.push_back(static_cast<std::uint16_t>(base + 1 + i));
    // The remainder closes the fan: at i = 11 it gives base + 1, the first rim vertex.
    mesh.indices.push_back(static_cast<std::uint16_t>(base + 1 + (i + 1) % 12));
  }
}

void Lights::star(Lights& lights, model::Model& model, Vec3 centre, model::Packed colour, float size) {
  Vec3 r = size * lights.right, u = size * lights.up, o = centre;
  model::Rgba c = model::unit(colour);
  model.face(o - r, o + 0.19f * u, o + 0.11f * r, o - 0.19f * u, c);          // left point
  model.face(o - 1.38f * u, o + 0.2f * r, o, o - 0.2f * r, c);                // lower point
  model.face(o + r, o + 0.19f * u, o - 0.11f * r, o - 0.19f * u, c);          // right point
  model.face(o + 1.38f * u, o + 0.2f * r, o, o - 0.2f * r, c);                // upper point
  // The disc lies in the same right/up plane as the star's quads, so it is shifted slightly
  // towards the eye to keep the two from coinciding in depth.
  Vec3 nearer = o + 0.013f * model::normalise(lights.eye - o);
  glow(lights, nearer, colour, 3.15f * size, 0.46f);
}

}  // namespace magic
