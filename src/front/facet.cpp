/*
 * Builds the chamfered plate as a vertex-coloured mesh and the sparkle as four triangles. For a
 * plate, each corner's height picks a blend of the two colours, and the renderer interpolates
 * between corners.
 */
#include "front/facet.hpp"

#include <algorithm>

#include "front/palette.hpp"
#include "platform/gfx/draw.hpp"

namespace front {
namespace {

// Blends one colour channel and truncates: 0 to 255 at f = 0.5 is 127.5, stored as 127. Only the
// upper end is clamped, so f must not be negative.
std::uint8_t shade(std::uint8_t top, std::uint8_t bottom, float f) {
  const float a = top / 255.0f, b = bottom / 255.0f;
  const float value = (a + f * (b - a)) * 255.0f;
  return static_cast<std::uint8_t>(std::min(static_cast<int>(value), 255));
}

std::uint8_t channel(std::uint32_t rgb, int shift) { return static_cast<std::uint8_t>(rgb >> shift); }

}  // namespace

gfx::Mesh facet_mesh(float c, gfx::Rect r, std::uint32_t top, std::uint32_t bottom) {
  // Clockwise on screen from the top edge's left end; the fan below relies on this order.
  const gfx::Vec2 points[8] = {{r.x + c, r.y},           {r.x + r.w - c, r.y},       {r.x + r.w, r.y + c},
                               {r.x + r.w, r.y + r.h - c}, {r.x + r.w - c, r.y + r.h}, {r.x + c, r.y + r.h},
                               {r.x, r.y + r.h - c},     {r.x, r.y + c}};
  gfx::Mesh mesh;
  mesh.vertices.reserve(8);
  for (const gfx::Vec2& p : points) {
    // With height 50 and cut 10 the corners get f = 0, 0.2, 0.8 and 1; a zero height would divide
    // by zero.
    const float f = (p.y - r.y) / r.h;
    gfx::Vertex v{};
    v.position[0] = p.x;
    v.position[1] = p.y;
    v.colour[0] = shade(channel(top, 16), channel(bottom, 16), f);
    v.colour[1] = shade(channel(top, 8), channel(bottom, 8), f);
    v.colour[2] = shade(channel(top, 0), channel(bottom, 0), f);
    v.colour[3] = 255;
    mesh.vertices.push_back(v);
  }
  mesh.indices = {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5, 0, 5, 6, 0, 6, 7};
  return mesh;
}

void facet(float cut, gfx::Rect r, std::uint32_t top, std::uint32_t bottom) {
  gfx::draw_mesh(facet_mesh(cut, r, top, bottom));
}

void star(float x, float y, float r) {
  // Right, down, left, up (y down), each with its perpendicular.
  constexpr gfx::Vec2 directions[4] = {{1, 0}, {0, 1}, {-1, 0}, {0, -1}};
  for (const gfx::Vec2& d : directions) {
    const gfx::Vec2 n{-d.y, d.x};
    // For r = 10 the right-hand ray has its base from (x, y - 2) to (x, y + 2) and its tip at (x +
    // 10, y).
    gfx::draw_triangle({x - 0.2f * r * n.x, y - 0.2f * r * n.y}, {x + 0.2f * r * n.x, y + 0.2f * r * n.y},
                       {x + r * d.x, y + r * d.y}, gold);
  }
}

}  // namespace front
