#pragma once
// Column-major 4x4 matrices for the cameras. Not part of the API.
#include <array>
#include <cmath>

#include "platform/gfx/types.hpp"

namespace gfx::detail {

using Matrix = std::array<float, 16>;  // element (row r, column c) at [c * 4 + r]

constexpr Matrix identity() { return {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}; }

inline Matrix multiply(const Matrix& a, const Matrix& b) {
  Matrix out{};
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) {
      float sum = 0;
      for (int k = 0; k < 4; ++k) sum += a[k * 4 + r] * b[c * 4 + k];
      out[c * 4 + r] = sum;
    }
  return out;
}

// clip = offset + scale * rotate(p - target), the 2-D camera.
inline Matrix camera_2d(Vec2 zoom, Vec2 target, Vec2 offset, float rotation) {
  const float c = std::cos(rotation), s = std::sin(rotation);
  // Rows of the 2x2 part: scale * rotation.
  const float a = zoom.x * c, b = -zoom.x * s, d = zoom.y * s, e = zoom.y * c;
  Matrix m = identity();
  m[0] = a;
  m[4] = b;
  m[1] = d;
  m[5] = e;
  m[12] = offset.x - (a * target.x + b * target.y);
  m[13] = offset.y - (d * target.x + e * target.y);
  return m;
}

inline Vec3 sub(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 cross(Vec3 a, Vec3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 normalise(Vec3 v) {
  const float length = std::sqrt(dot(v, v));
  return length > 0 ? Vec3{v.x / length, v.y / length, v.z / length} : Vec3{};
}

// Right-handed view looking from eye at target.
inline Matrix look_at(Vec3 eye, Vec3 target, Vec3 up) {
  const Vec3 f = normalise(sub(target, eye));
  const Vec3 s = normalise(cross(f, up));
  const Vec3 u = cross(s, f);
  Matrix m = identity();
  m[0] = s.x;
  m[4] = s.y;
  m[8] = s.z;
  m[1] = u.x;
  m[5] = u.y;
  m[9] = u.z;
  m[2] = -f.x;
  m[6] = -f.y;
  m[10] = -f.z;
  m[12] = -dot(s, eye);
  m[13] = -dot(u, eye);
  m[14] = dot(f, eye);
  return m;
}

// Perspective projection to GL clip space (depth -1..1).
inline Matrix perspective(float fovy, float aspect, float near, float far) {
  const float f = 1.0f / std::tan(fovy / 2);
  Matrix m{};
  m[0] = f / aspect;
  m[5] = f;
  m[10] = (far + near) / (near - far);
  m[11] = -1;
  m[14] = 2 * far * near / (near - far);
  return m;
}

}  // namespace gfx::detail
