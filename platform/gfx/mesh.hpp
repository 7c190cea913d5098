#pragma once
// The vertex and mesh types that the figure builder writes and the graphics layer draws.
// Plain data: usable without a window or a GL context.
#include <cstdint>
#include <vector>

namespace gfx {

struct Vertex {
  float position[3];
  float uv[2];
  std::uint8_t colour[4];  // R, G, B, A
  float normal[4];
};

struct Mesh {
  std::vector<Vertex> vertices;
  std::vector<std::uint16_t> indices;  // three per triangle
  std::uint32_t texture = 0;           // 0: none; otherwise a texture id of the graphics layer
};

}  // namespace gfx
