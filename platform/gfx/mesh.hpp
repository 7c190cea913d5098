#pragma once
// The vertex and mesh types that the figure builder writes and the graphics layer draws.
// Plain data: usable without a window or a GL context.
#include <cstdint>
#include <memory>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace gfx {

struct Vertex {
  float position[3];
  float uv[2];
  std::uint8_t colour[4];  // R, G, B, A
  float normal[4];
};

// An allocator whose growing leaves new elements of trivial types unset rather than zeroed:
// the figure builder writes every field of every vertex and index it adds, tens of thousands
// each frame, and zeroing them all first was a good part of its work.
template <typename T>
struct Unzeroed : std::allocator<T> {
  template <typename U>
  struct rebind {
    using other = Unzeroed<U>;
  };
  Unzeroed() = default;
  template <typename U>
  Unzeroed(const Unzeroed<U>&) noexcept {}
  template <typename U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    ::new (static_cast<void*>(p)) U;
  }
  template <typename U, typename... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

using Vertices = std::vector<Vertex, Unzeroed<Vertex>>;
using Indices = std::vector<std::uint16_t, Unzeroed<std::uint16_t>>;

struct Mesh {
  Vertices vertices;
  Indices indices;  // three per triangle
  std::uint32_t texture = 0;           // 0: none; otherwise a texture id of the graphics layer
};

}  // namespace gfx
