#pragma once
// Internal to the mesh builder: primitives hand their vertices over in blocks, which are placed
// in the current frame and shaded in straight loops the compiler can turn into vector code. The
// frame and colour are copied out once per primitive (stores into vertex floats cannot alias
// them), and every number is exactly what the Model's own transform and shading give.
#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>

#include "model/model.hpp"

namespace model::detail {

using Rotation = FixedRotation;

struct Placement {
  Rotation rotate;
  Vec3 origin;
  explicit Placement(const Model& m) : rotate(m.rotation), origin(m.origin) {}
  Vec3 operator()(Vec3 local) const { return rotate(local) + origin; }

  // Places n points given as coordinate arrays, in place, in one straight loop. The frame is
  // copied first: stores into the arrays could otherwise alias it.
  void all(float* xs, float* ys, float* zs, int n) const {
    const Rotation r = rotate;
    const Vec3 o = origin;
    for (int i = 0; i < n; ++i) {
      float x = xs[i], y = ys[i], z = zs[i];
      r.apply(x, y, z);
      xs[i] = x + o.x;
      ys[i] = y + o.y;
      zs[i] = z + o.z;
    }
  }
};

// Branch-free forms of the clamps, so that loops over many vertices stay straight.
inline float at_most(float v, float limit) { return v < limit ? v : limit; }
inline float at_least(float v, float limit) { return v > limit ? v : limit; }
// The smooth rule's ramp for d, the rotated unit normal's dot with the smooth light direction:
// the vertex colour bytes R, G, B, 255 in memory order. With a and h in 0…1 every channel lies
// between 0.012 and 1, so truncating channel × 255 needs no further limits.
static_assert(std::endian::native == std::endian::little, "vertex colours are packed as R | G << 8 | ...");

inline std::uint32_t smooth_ramp(float d, const Rgba& base) {
  float a = at_least(at_most(5.0f * (d + 0.04f), 1.0f), 0.0f);
  float h = at_least(at_most(3.0f * (d - 0.57f), 1.0f), 0.0f);
  float red = at_most(base.r * (0.64f + 0.34f * a + 0.10f * h) + 0.014f, 1.0f);
  float green = at_most(base.g * (0.69f + 0.29f * a + 0.09f * h) + 0.012f, 1.0f);
  float blue = at_most(base.b * (0.84f + 0.14f * a + 0.06f * h) + 0.044f - 0.03f * a, 1.0f);
  auto byte = [](float c) { return static_cast<std::uint32_t>(static_cast<int>(c * 255.0f)); };
  return byte(red) | byte(green) << 8 | byte(blue) << 16 | 0xFFu << 24;
}

// Writes every field of a vertex (growing a mesh leaves them unset): a smooth-shaded point
// has no texture coordinates and no normal of its own.
inline void put_vertex(gfx::Vertex& out, float x, float y, float z, std::uint32_t colour) {
  // Field by field: a whole vertex built aside and copied in would be read back before its
  // parts were stored.
  out.position[0] = x;
  out.position[1] = y;
  out.position[2] = z;
  std::memset(out.uv, 0, sizeof out.uv);
  std::memcpy(out.colour, &colour, 4);
  std::memset(out.normal, 0, sizeof out.normal);
}

inline Bytes bytes_of(std::uint32_t packed) {
  return {static_cast<std::uint8_t>(packed), static_cast<std::uint8_t>(packed >> 8),
          static_cast<std::uint8_t>(packed >> 16), static_cast<std::uint8_t>(packed >> 24)};
}

// The vertices of one smooth primitive (or one band of it), gathered in emission order and
// then placed and shaded a block at a time.
class SmoothVertices {
 public:
  // `unit_normals`: normalise each normal first (every smooth primitive but the lock, whose
  // vertices come in runs through `add_run`).
  SmoothVertices(const Model& model, gfx::Mesh& mesh, Packed colour, bool unit_normals = true)
      : mesh_(mesh), place_(model), base_(unit(colour)), unit_normals_(unit_normals) {}
  SmoothVertices(const SmoothVertices&) = delete;
  SmoothVertices& operator=(const SmoothVertices&) = delete;
  ~SmoothVertices() { flush(); }

  // Every normal added from now on is divided by `divisor` component by component before
  // use (an ellipsoid's normal), which then happens a block at a time.
  void divide_normals_by(Vec3 divisor) {
    flush();
    divisor_ = divisor;
    divide_ = true;
  }

  void add(Vec3 local, Vec3 normal) {
    if (!unit_normals_) return add_run(&local, 1, normal);  // those get their colour on arrival
    px_[n_] = local.x;
    py_[n_] = local.y;
    pz_[n_] = local.z;
    nx_[n_] = normal.x;
    ny_[n_] = normal.y;
    nz_[n_] = normal.z;
    if (++n_ == BLOCK) flush();
  }

  // A vertex whose colour bytes are already known. Only for `unit_normals` false.
  void add_coloured(Vec3 local, std::uint32_t colour) {
    px_[n_] = local.x;
    py_[n_] = local.y;
    pz_[n_] = local.z;
    colour_[n_] = colour;
    if (++n_ == BLOCK) flush();
  }

  // A run of vertices sharing one normal, used as it is (not renormalised): shaded once for
  // the whole run rather than once per vertex. Only for `unit_normals` false.
  void add_run(const Vec3* locals, std::size_t count, Vec3 normal) {
    float nx = normal.x, ny = normal.y, nz = normal.z;
    place_.rotate.apply(nx, ny, nz);
    const std::uint32_t colour = smooth_ramp(-0.51f * nx + 0.72f * ny + 0.47f * nz, base_);
    for (std::size_t i = 0; i < count; ++i) add_coloured(locals[i], colour);
  }

 private:
  static constexpr int BLOCK = 64;

  void flush() {
    if (n_ == 0) return;
    if (divide_)
      shade<true, true>();
    else if (unit_normals_)
      shade<true, false>();
    else
      place();
    const auto n = static_cast<std::size_t>(n_);
    std::size_t first = mesh_.vertices.size();
    mesh_.vertices.resize(first + n);
    gfx::Vertex* out = mesh_.vertices.data() + first;
    for (std::size_t i = 0; i < n; ++i) {
      put_vertex(out[i], px_[i], py_[i], pz_[i], colour_[i]);
    }
    n_ = 0;
  }

  // Places the gathered vertices, whose colours came with them.
  void place() { place_.all(px_, py_, pz_, n_); }

  // Places and shades the gathered vertices in one straight loop.
  template <bool UnitNormals, bool Divide>
  void shade() {
    const int n = n_;
    const Vec3 divisor = divisor_;
    const Rotation r = place_.rotate;
    const Vec3 o = place_.origin;
    const Rgba base = base_;
    for (int i = 0; i < n; ++i) {
      float x = px_[i], y = py_[i], z = pz_[i];
      r.apply(x, y, z);
      px_[i] = x + o.x;
      py_[i] = y + o.y;
      pz_[i] = z + o.z;
      float nx = nx_[i], ny = ny_[i], nz = nz_[i];
      if constexpr (Divide) {
        nx = nx / divisor.x;
        ny = ny / divisor.y;
        nz = nz / divisor.z;
      }
      if constexpr (UnitNormals) {
        float reciprocal = 1.0f / std::sqrt(nx * nx + ny * ny + nz * nz);
        // Zero, infinite or not-a-number reciprocals give the zero vector.
        bool usable = reciprocal > 0.0f && reciprocal < std::numeric_limits<float>::infinity();
        nx = usable ? nx * reciprocal : 0.0f;
        ny = usable ? ny * reciprocal : 0.0f;
        nz = usable ? nz * reciprocal : 0.0f;
      }
      r.apply(nx, ny, nz);
      colour_[i] = smooth_ramp(-0.51f * nx + 0.72f * ny + 0.47f * nz, base);
    }
  }

  gfx::Mesh& mesh_;
  Placement place_;
  Rgba base_;
  bool unit_normals_;
  bool divide_ = false;
  Vec3 divisor_{1, 1, 1};
  int n_ = 0;
  float px_[BLOCK], py_[BLOCK], pz_[BLOCK], nx_[BLOCK], ny_[BLOCK], nz_[BLOCK];
  std::uint32_t colour_[BLOCK];
};

// Flat quads gathered and written a block at a time, exactly as the same `face` calls would
// write them: each quad goes into the last mesh while it has room for 6 more indices, otherwise
// into a new one. Anything else emitted in between must come after a `flush`.
class FlatFaces {
 public:
  explicit FlatFaces(Model& model) : model_(model), place_(model) {}
  FlatFaces(const FlatFaces&) = delete;
  FlatFaces& operator=(const FlatFaces&) = delete;
  ~FlatFaces() { flush(); }

  void add(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Rgba colour) {
    int at = 4 * n_;
    auto corner = [&](int k, const Vec3& p) {
      x_[at + k] = p.x;
      y_[at + k] = p.y;
      z_[at + k] = p.z;
    };
    corner(0, a);
    corner(1, b);
    corner(2, c);
    corner(3, d);
    const Bytes bytes = to_bytes(colour);
    std::memcpy(&colour_[n_], bytes.data(), 4);
    if (++n_ == BLOCK) flush();
  }

  void flush();

 private:
  static constexpr int BLOCK = 32;
  Model& model_;
  Placement place_;
  int n_ = 0;
  float x_[4 * BLOCK], y_[4 * BLOCK], z_[4 * BLOCK];
  std::uint32_t colour_[BLOCK];
};

inline void FlatFaces::flush() {
  place_.all(x_, y_, z_, 4 * n_);
  int done = 0;
  while (done < n_) {
    gfx::Mesh& mesh = model_.batch(6);
    auto room = static_cast<int>((MESH_INDICES - mesh.indices.size()) / 6);
    int take = std::min(room, n_ - done);
    std::size_t first = mesh.vertices.size(), at = mesh.indices.size();
    mesh.vertices.resize(first + 4 * static_cast<std::size_t>(take));
    mesh.indices.resize(at + 6 * static_cast<std::size_t>(take));
    gfx::Vertex* out = mesh.vertices.data() + first;
    std::uint16_t* index = mesh.indices.data() + at;
    for (int f = 0; f < take; ++f) {
      int quad = done + f;
      for (int k = 0; k < 4; ++k) {
        int corner = 4 * quad + k;
        put_vertex(out[4 * f + k], x_[corner], y_[corner], z_[corner], colour_[quad]);
      }
      auto base = static_cast<std::uint16_t>(first + 4 * static_cast<std::size_t>(f));
      const std::uint16_t offsets[6] = {0, 1, 2, 0, 2, 3};
      for (int k = 0; k < 6; ++k) index[6 * f + k] = static_cast<std::uint16_t>(base + offsets[k]);
    }
    done += take;
  }
  n_ = 0;
}

}  // namespace model::detail
