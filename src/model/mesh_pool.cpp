// A small per-thread store of emptied mesh buffers.
#include "model/mesh_pool.hpp"

namespace model::mesh_pool {

namespace {

// More than the heaviest figure uses; anything beyond goes back to the allocator.
constexpr std::size_t KEPT = 32;

thread_local std::vector<gfx::Mesh> spare;

}  // namespace

gfx::Mesh take(std::size_t vertices, std::size_t indices) {
  gfx::Mesh mesh;
  if (!spare.empty()) {
    mesh = std::move(spare.back());
    spare.pop_back();
  }
  mesh.vertices.reserve(vertices);
  mesh.indices.reserve(indices);
  return mesh;
}

void give_back(std::vector<gfx::Mesh>& meshes) {
  for (gfx::Mesh& mesh : meshes) {
    if (spare.size() >= KEPT) break;
    if (mesh.vertices.capacity() == 0 && mesh.indices.capacity() == 0) continue;
    mesh.vertices.clear();
    mesh.indices.clear();
    mesh.texture = 0;
    spare.push_back(std::move(mesh));
  }
}

}  // namespace model::mesh_pool
