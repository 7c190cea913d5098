#pragma once
// Mesh storage that outlives one figure: the figure is rebuilt into fresh meshes every frame,
// and handing their buffers back to the allocator each time makes it return the pages to the
// system, so the next frame faults them all in again. Buffers are kept per thread instead.
#include <vector>

#include "platform/gfx/mesh.hpp"

namespace model::mesh_pool {

// An empty mesh with room for `vertices` and `indices`.
gfx::Mesh take(std::size_t vertices, std::size_t indices);

// Keeps the meshes' buffers (emptied) for later `take`s; a bounded number is kept.
void give_back(std::vector<gfx::Mesh>& meshes);

}  // namespace model::mesh_pool
