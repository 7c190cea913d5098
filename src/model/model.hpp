#pragma once
// The figure's mesh builder: meshes built so far plus a current local frame, and the primitives
// that write shaded low-poly geometry into it. Pure geometry; no GL.
#include <cstddef>
#include <algorithm>
#include <cstdint>
#include <span>
#include <type_traits>
#include <utility>
#include <vector>

#include "model/colour.hpp"
#include "model/vector.hpp"
#include "platform/gfx/mesh.hpp"

namespace model {

// 16-bit indices and small draw calls: no mesh holds more indices than this.
inline constexpr std::size_t MESH_INDICES = 4800;

// One ring of a lathe (`shape`), centred on the lathe axis shifted by z_shift.
struct Section {
  float y, radius_x, radius_z, z_shift;
};

// One point of a tube profile (`sleeve`): fraction of the length and radius there.
struct ProfilePoint {
  float along, radius;
};

// A colour band of a tube: profile points up to and including `end`.
struct Band {
  std::size_t end;
  Packed colour;
};

// Quadratic Bézier curve of a hair lock.
struct Curve {
  Vec3 root, control, tip;
};

class Model {
 public:
  std::vector<gfx::Mesh> meshes;
  Quat rotation{};
  Vec3 origin{};

  Model() = default;
  Model(const Model&) = default;
  Model(Model&&) = default;
  Model& operator=(const Model&) = default;
  Model& operator=(Model&&) = default;
  // Mesh buffers are kept for the next figure rather than freed (see mesh_pool).
  ~Model();

  // The mesh to append `indices` more indices to: the last one, or a new one when it would
  // overflow (or when there is none).
  gfx::Mesh& batch(std::size_t indices);

  Vec3 transform(Vec3 local) const { return rotation * local + origin; }

  // Float colour of a flat face with this local normal.
  Rgba light(Vec3 normal, Packed colour) const;
  // Vertex bytes of a smooth surface point with this local normal.
  Bytes shade(Vec3 normal, Packed colour) const;

  // Flat primitives.
  void face(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba colour);
  void beam(Vec3 from, Vec3 to, unsigned segments, Packed colour, float radius_from, float radius_to);

  // Smooth primitives (model/smooth).
  void limb(Vec3 from, Vec3 to, Packed colour, float radius_from, float radius_to);
  void lock(const Curve& curve, Vec3 width, Vec3 depth, Packed colour);
  void oval(Vec3 centre, Vec3 radii, Packed colour);
  void shape(Vec3 centre, std::span<const Section> sections, unsigned segments, Packed colour);
  void sleeve(Vec3 from, Vec3 to, std::span<const ProfilePoint> profile, std::span<const Band> bands);

  // Runs `build(model)` in a frame moved by `offset` (measured before turning) and turned by
  // `turn` (acting first, in the local frame); the frame is restored afterwards.
  template <typename Build>
  decltype(auto) joint(Vec3 offset, Quat turn, Build&& build) {
    FrameGuard saved{*this};
    origin = origin + rotation * offset;
    rotation = rotation * turn;
    return std::forward<Build>(build)(*this);
  }

  // Runs `build(model)`, then passes every vertex it emitted, in local coordinates, through
  // `adjust`; a vertex moves only when the adjusted point differs from it. An adjuster may also
  // offer `block(x, y, z, out_x, out_y, out_z, n)` to take many points at once, n <= FIT_BLOCK.
  static constexpr std::size_t FIT_BLOCK = 64;
  template <typename Build, typename Adjust>
  void fit(Build&& build, Adjust&& adjust) {
    std::size_t first_mesh = meshes.empty() ? 0 : meshes.size() - 1;
    std::size_t first_vertex = meshes.empty() ? 0 : meshes.back().vertices.size();
    std::forward<Build>(build)(*this);
    const FixedRotation forward(rotation), inverse(conjugate(rotation));
    const Vec3 offset = origin;
    constexpr std::size_t block = FIT_BLOCK;
    float x[block], y[block], z[block], ax[block], ay[block], az[block];
    for (std::size_t m = first_mesh; m < meshes.size(); ++m) {
      auto& vertices = meshes[m].vertices;
      for (std::size_t start = (m == first_mesh ? first_vertex : 0); start < vertices.size(); start += block) {
        std::size_t n = std::min(block, vertices.size() - start);
        gfx::Vertex* v = vertices.data() + start;
        // Back to local coordinates: p = rotation⁻¹·(position − origin).
        for (std::size_t i = 0; i < n; ++i) {
          x[i] = v[i].position[0] - offset.x;
          y[i] = v[i].position[1] - offset.y;
          z[i] = v[i].position[2] - offset.z;
        }
        for (std::size_t i = 0; i < n; ++i) inverse.apply(x[i], y[i], z[i]);
        if constexpr (requires { adjust.block(x, y, z, ax, ay, az, n); }) {
          adjust.block(x, y, z, ax, ay, az, n);
        } else {
          for (std::size_t i = 0; i < n; ++i) {
            Vec3 moved = adjust(Vec3{x[i], y[i], z[i]});
            ax[i] = moved.x;
            ay[i] = moved.y;
            az[i] = moved.z;
          }
        }
        bool moved[block];
        // Without short-circuits, so the comparisons go a vector at a time.
        for (std::size_t i = 0; i < n; ++i) moved[i] = (ax[i] != x[i]) | (ay[i] != y[i]) | (az[i] != z[i]);
        // Placing every adjusted point is cheaper in bulk than picking the moved ones first.
        for (std::size_t i = 0; i < n; ++i) {
          forward.apply(ax[i], ay[i], az[i]);
          ax[i] = ax[i] + offset.x;
          ay[i] = ay[i] + offset.y;
          az[i] = az[i] + offset.z;
        }
        for (std::size_t i = 0; i < n; ++i) {
          float* position = v[i].position;
          position[0] = select(moved[i], ax[i], position[0]);
          position[1] = select(moved[i], ay[i], position[1]);
          position[2] = select(moved[i], az[i], position[2]);
        }
      }
    }
  }

 private:
  // Restores the frame when a joint's builder returns (or throws).
  struct FrameGuard {
    Model& model;
    Quat rotation;
    Vec3 origin;
    explicit FrameGuard(Model& m) : model(m), rotation(m.rotation), origin(m.origin) {}
    ~FrameGuard() {
      model.rotation = rotation;
      model.origin = origin;
    }
    FrameGuard(const FrameGuard&) = delete;
    FrameGuard& operator=(const FrameGuard&) = delete;
  };

  // Column-by-column grid of `columns` × `rings` vertices closed around its axis.
  static void grid_indices(gfx::Mesh& mesh, std::size_t base, std::size_t columns, std::size_t rings);
  // Room for exactly what one primitive adds.
  static gfx::Mesh& reserve(gfx::Mesh& mesh, std::size_t vertices, std::size_t indices);
};

// A double pyramid standing on `middle` along the frame's y axis: two 5-sided beams meeting at
// their widest ring, from middle − half_height to middle + half_height.
void gem(Model& model, Vec3 middle, float half_height, float radius, Packed colour);

}  // namespace model
