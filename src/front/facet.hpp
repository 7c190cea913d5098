#pragma once
// The two drawing primitives everything else is made of: a chamfered plate shaded from top to
// bottom, and a four-pointed sparkle. They draw in the current camera's units.
#include <cstdint>

#include "platform/gfx/mesh.hpp"
#include "platform/gfx/types.hpp"

namespace front {

// The rectangle with its corners cut at 45 degrees by `cut`, shaded from `top` along its top
// edge to `bottom` along its bottom edge (0xRRGGBB). The rectangle must not be empty.
void facet(float cut, gfx::Rect r, std::uint32_t top, std::uint32_t bottom);

// The octagon mesh `facet` draws: eight vertices and a fan of six triangles.
gfx::Mesh facet_mesh(float cut, gfx::Rect r, std::uint32_t top, std::uint32_t bottom);

// A gold sparkle r units long in each of the four directions, 0.4 r wide at the waist.
void star(float x, float y, float r);

}  // namespace front
