// The smooth-shaded primitives: capsule, hair lock, ellipsoid, lathe and banded tube. Each is a
// grid of columns around an axis, shaded per vertex (per column for a lock).
#include <algorithm>
#include <cmath>
#include <cstring>

#include "model/circle.hpp"
#include "model/model.hpp"
#include "model/vertex_blocks.hpp"

namespace model {

// Builds smooth solids as closed grids of vertices and joins them with triangles. A primitive
// picks a mesh with room, notes its vertex count as base, emits its points column by column
// through SmoothVertices, and has grid_indices connect them. That layout is a contract: vertex k
// of column c must lie at base + c · rings + k. SmoothVertices writes in blocks and finishes in
// its destructor, so code that reads the vertices back or takes a new base must wait until it is
// gone. Ovals also share a small per-thread store of finished colours.
void Model::grid_indices(gfx::Mesh& mesh, std::size_t base, std::size_t columns, std::size_t rings) {
  std::size_t start = mesh.indices.size();
  // Two triangles per cell. A single ring adds nothing, but zero rings would wrap the unsigned
  // subtraction, so callers must pass at least one.
  mesh.indices.resize(start + 6 * columns * (rings - 1));
  std::uint16_t* out = mesh.indices.data() + start;
  for (std::size_t c = 0; c < columns; ++c) {
    auto here = static_cast<std::uint16_t>(base + c * rings);
    // The modulo joins the last column to the first: with 12 columns of 6 rings, column 11 starts
    // at base + 66 and its neighbour at base. Indices are 16 bits wide, so the mesh's vertex
    // numbers must fit in them.
    auto next = static_cast<std::uint16_t>(base + (c + 1) % columns * rings);
    for (std::size_t k = 1; k < rings; ++k) {
      auto below = static_cast<std::uint16_t>(k - 1), at = static_cast<std::uint16_t>(k);
      *out++ = static_cast<std::uint16_t>(here + below);
      *out++ = static_cast<std::uint16_t>(next + below);
      *out++ = static_cast<std::uint16_t>(next + at);
      *out++ = static_cast<std::uint16_t>(here + below);
      *out++ = static_cast<std::uint16_t>(next + at);
      *out++ = static_cast<std::uint16_t>(here + at);
    }
  }
}

// A capsule whose caps are two rings each. When from equals to, d is zero and the shape collapses
// to a flat sliver without producing not-a-number values.
void Model::limb(Vec3 from, Vec3 to, Packed colour, float radius_from, float radius_to) {
  constexpr std::size_t columns = 12, rings = 6;
  Vec3 d = normalise(to - from);
  float l = length(to - from);
  // Cap height, bounded by the length too, so a very short limb gets flat caps. Radii of 0.05 on a
  // length of 0.3 give 0.019.
  float e = 0.38f * std::min(std::min(l, radius_from), radius_to);
  Quat arc = arc_from_down(d);
  Vec3 u = arc * Vec3{1, 0, 0};
  // u and v span the plane across the limb; u is perpendicular to d because the rotation that
  // takes down onto d also carries the x axis.
  Vec3 v = cross(u, d);
  const Vec3 centres[rings] = {from - d * e, from - d * (0.68f * e), from, to, to + d * (0.68f * e), to + d * e};
  const float radii[rings] = {0, 0.82f * radius_from, radius_from, radius_to, 0.82f * radius_to, 0};
  // How far each ring's normal leans along the limb. The sums are not unit length; SmoothVertices
  // normalises them.
  const float axial[rings] = {-1.0f, -0.6f, 0, 0, 0.6f, 1.0f};

  gfx::Mesh& mesh = reserve(batch(6 * columns * (rings - 1)), columns * rings, 6 * columns * (rings - 1));
  std::size_t base = mesh.vertices.size();
  {
    detail::SmoothVertices out(*this, mesh, colour);
    const circle::Steps around(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      Vec3 radial = u * around[c].sin + v * around[c].cos;
      for (std::size_t k = 0; k < rings; ++k) out.add(centres[k] + radial * radii[k], radial + d * axial[k]);
    }
  }
  grid_indices(mesh, base, columns, rings);
}

// Sweeps one elliptical cross-section along a quadratic curve. The section keeps its orientation
// and is only scaled, so width and depth should lie across the curve's general direction.
void Model::lock(const Curve& curve, Vec3 width, Vec3 depth, Packed colour) {
  constexpr std::size_t columns = 10, rings = 8;
  // The lock is almost closed at the root, fullest at the third ring and shrinks to a point at the
  // tip.
  constexpr float factors[rings] = {0.02f, 0.73f, 1.0f, 0.99f, 0.83f, 0.61f, 0.34f, 0.0f};
  Vec3 spine[rings];
  spine[0] = curve.root;
  for (std::size_t j = 1; j < rings; ++j) {
    float t = static_cast<float>(j) / 7.0f;
    // Two rounds of interpolation give the Bézier point: at j = 3 root, control and tip weigh
    // 16/49, 24/49 and 9/49.
    spine[j] = lerp(lerp(curve.root, curve.control, t), lerp(curve.control, curve.tip, t), t);
  }
  Vec3 depth_unit = normalise(depth), width_unit = normalise(width);

  gfx::Mesh& mesh = reserve(batch(6 * columns * (rings - 1)), columns * rings, 6 * columns * (rings - 1));
  std::size_t base = mesh.vertices.size();
  {
    // One colour per column, from the cross-section normal as it is (not renormalised).
    detail::SmoothVertices out(*this, mesh, colour, false);
    const circle::Steps around(columns);
    for (std::size_t c = 0; c < columns; ++c) {
      float cos_t = around[c].cos, sin_t = around[c].sin;
      Vec3 offset = depth * cos_t + width * sin_t;
      Vec3 normal = depth_unit * cos_t + width_unit * sin_t;
      Vec3 column[rings];
      for (std::size_t j = 0; j < rings; ++j) column[j] = spine[j] + offset * factors[j];
      out.add_run(column, rings, normal);
    }
  }
  grid_indices(mesh, base, columns, rings);
}

namespace {

constexpr std::size_t OVAL_COLUMNS = 12, OVAL_RINGS = 9;

// An oval's colours depend only on its radii, the frame's rotation and its colour, and a curly
// head has dozens of equal curls and the two braids match oval for oval: the colours of the
// last sixteen ovals are kept for reuse.
struct OvalShading {
  Quat rotation;
  Vec3 radii;
  Packed colour = 0;
  bool filled = false;
  std::uint32_t colours[OVAL_COLUMNS * OVAL_RINGS];

  // Compares bits, so a zero of the other sign counts as different and merely costs a fresh
  // shading. The centre is left out because it does not affect colour. The filled flag keeps
  // unused slots from matching.
  bool matches(const Quat& r, const Vec3& s, Packed c) const {
    return filled && c == colour && std::memcmp(&r, &rotation, sizeof r) == 0 &&
           std::memcmp(&s, &radii, sizeof s) == 0;
  }
};

// One store per thread, so no locking is needed.
thread_local OvalShading recent_ovals[16];
thread_local unsigned next_oval = 0;

}  // namespace

// A zero radius does not spoil the colours: the divided normal is no longer finite, and the
// shading turns it into the zero vector.
void Model::oval(Vec3 centre, Vec3 radii, Packed colour) {
  constexpr std::size_t columns = OVAL_COLUMNS, rings = OVAL_RINGS;
  // From the bottom pole to the top pole.
  struct Latitudes {
    float sin_phi[rings], cos_phi[rings];
    Latitudes() {
      for (std::size_t j = 0; j < rings; ++j) {
        // Steps of 22.5°, from −90° at j = 0 through the equator at j = 4 to 90° at j = 8.
        float phi = static_cast<float>(j) * (TAU / 16.0f) - HALF_PI;
        sin_phi[j] = std::sin(phi);
        cos_phi[j] = std::cos(phi);
      }
    }
  };
  static const Latitudes latitudes;
  const float* sin_phi = latitudes.sin_phi;
  const float* cos_phi = latitudes.cos_phi;
  const circle::Steps around(columns);
  // Both paths below use this one loop, which keeps the numbering of stored colours equal to the
  // order of emission.
  auto emit = [&](auto&& add) {
    for (std::size_t c = 0; c < columns; ++c) {
      float sin_t = around[c].sin, cos_t = around[c].cos;
      for (std::size_t j = 0; j < rings; ++j) {
        float sx = sin_t * cos_phi[j], sy = sin_phi[j], sz = cos_t * cos_phi[j];
        add(c * rings + j, centre + Vec3{radii.x * sx, radii.y * sy, radii.z * sz}, Vec3{sx, sy, sz});
      }
    }
  };

  gfx::Mesh& mesh = reserve(batch(6 * columns * (rings - 1)), columns * rings, 6 * columns * (rings - 1));
  std::size_t base = mesh.vertices.size();
  const OvalShading* known = nullptr;
  for (const OvalShading& s : recent_ovals)
    if (s.matches(rotation, radii, colour)) known = &s;
  if (known) {
    detail::SmoothVertices out(*this, mesh, colour, false);
    emit([&](std::size_t k, Vec3 at, Vec3) { out.add_coloured(at, known->colours[k]); });
  } else {
    {
      detail::SmoothVertices out(*this, mesh, colour);
      out.divide_normals_by(radii);  // the normal is (sx / radii.x, sy / radii.y, sz / radii.z)
      emit([&](std::size_t, Vec3 at, Vec3 normal) { out.add(at, normal); });
    }
    // Overwrites the slots in turn. The counter may wrap, since 16 divides its range evenly.
    OvalShading& s = recent_ovals[next_oval++ % std::size(recent_ovals)];
    s.rotation = rotation;
    s.radii = radii;
    s.colour = colour;
    s.filled = true;
    // Reads back the finished bytes, which is possible only because the scope above has ended: of
    // the 108 vertices, the last 44 are written by the destructor.
    for (std::size_t k = 0; k < columns * rings; ++k) std::memcpy(&s.colours[k], mesh.vertices[base + k].colour, 4);
  }
  grid_indices(mesh, base, columns, rings);
}

void Model::shape(Vec3 centre, std::span<const Section> sections, unsigned segments, Packed colour) {
  std::size_t count = sections.size();
  if (segments == 0 || count == 0) return;
  std::size_t indices = segments * (count - 1) * 6;
  gfx::Mesh& mesh = reserve(batch(indices), segments * count, indices);
  std::size_t base = mesh.vertices.size();
  // Still alive when grid_indices runs, which is harmless because that touches only the indices
  // and base was taken earlier.
  detail::SmoothVertices out(*this, mesh, colour);
  const circle::Steps around(segments);
  for (unsigned s = 0; s < segments; ++s) {
    float sin_t = around[s].sin, cos_t = around[s].cos;
    for (std::size_t k = 0; k < count; ++k) {
      const Section& ring = sections[k];
      // At the first and last section the difference is one-sided; elsewhere it spans both
      // neighbours.
      const Section& prev = sections[k == 0 ? 0 : k - 1];
      const Section& next = sections[std::min(k + 1, count - 1)];
      float dy = next.y - prev.y, drx = next.radius_x - prev.radius_x;
      float drz = next.radius_z - prev.radius_z, dz = next.z_shift - prev.z_shift;
      // Perpendicular to the profile's direction at this angle. With constant radii and no shift
      // it reduces to (sin_t, 0, cos_t) · dy, so sections must run upwards for the normals to
      // point outwards.
      Vec3 normal{sin_t * dy, -(sin_t * sin_t * drx + cos_t * dz + cos_t * cos_t * drz), cos_t * dy};
      out.add(centre + Vec3{ring.radius_x * sin_t, ring.y, ring.z_shift + ring.radius_z * cos_t}, normal);
    }
  }
  grid_indices(mesh, base, segments, count);
}

void Model::sleeve(Vec3 from, Vec3 to, std::span<const ProfilePoint> profile, std::span<const Band> bands) {
  constexpr std::size_t columns = 16;
  Vec3 axis = to - from;
  float l = length(axis);
  // Also protects the division by l below.
  if (l < 1e-6f) return;
  FrameGuard saved{*this};
  // The tube runs from the local origin along −y of this frame.
  origin = origin + rotation * from;
  // Has to follow the origin, because from is given in the caller's frame and needs the old
  // rotation.
  rotation = rotation * arc_from_down(axis / l);

  const circle::Steps around(columns);
  std::size_t start = 0;
  for (const Band& band : bands) {
    // A band outside the profile or running backwards would read past it: stop there.
    if (band.end < start || band.end >= profile.size()) break;
    // The band's last point is included and also begins the next band. Ends of 2 and 5 give points
    // 0–2 and 2–5: the rings coincide but have separate vertices, so the colour changes sharply.
    std::span<const ProfilePoint> points = profile.subspan(start, band.end - start + 1);
    std::size_t n = points.size();
    std::size_t indices = 96 * (n - 1);
    gfx::Mesh& mesh = reserve(batch(indices), columns * n, indices);
    std::size_t base = mesh.vertices.size();
    {
      // Copies the frame when constructed, so it must come after the turn above. Its scope closes
      // within the band, so the next band's base counts these vertices.
      detail::SmoothVertices out(*this, mesh, band.colour);
      for (std::size_t j = 0; j < columns; ++j) {
        for (std::size_t k = 0; k < n; ++k) {
          const ProfilePoint& prev = points[k == 0 ? 0 : k - 1];
          const ProfilePoint& next = points[std::min(k + 1, n - 1)];
          // along is a fraction of the length, hence the factor l in the normal. With l = 0.5,
          // d_along = 0.2 and d_radius = 0.05, the normal has 0.1 outwards and 0.05 upwards.
          float d_along = next.along - prev.along, d_radius = next.radius - prev.radius;
          float sin_t = around[j].sin, cos_t = around[j].cos;
          out.add({points[k].radius * sin_t, -points[k].along * l, points[k].radius * cos_t},
                  {sin_t * l * d_along, d_radius, cos_t * l * d_along});
        }
      }
    }
    grid_indices(mesh, base, columns, n);
    start = band.end;
  }
}

}  // namespace model
