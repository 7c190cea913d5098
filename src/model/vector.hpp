#pragma once
// Single-precision vectors and rotation quaternions of figure space. Every operation is plain
// float arithmetic in a fixed order, so the figure comes out the same on every machine.
#include <bit>
#include <cmath>
#include <cstdint>

namespace model {

inline constexpr float TAU = 6.2831855f;
inline constexpr float PI = 3.1415927f;
inline constexpr float HALF_PI = 1.5707964f;

struct Vec3 {
  float x = 0, y = 0, z = 0;
  friend bool operator==(const Vec3&, const Vec3&) = default;
};

inline Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
inline Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
inline Vec3 operator-(Vec3 a) { return {-a.x, -a.y, -a.z}; }
inline Vec3 operator*(Vec3 a, float k) { return {a.x * k, a.y * k, a.z * k}; }
inline Vec3 operator*(float k, Vec3 a) { return {k * a.x, k * a.y, k * a.z}; }
inline Vec3 operator/(Vec3 a, float k) { return {a.x / k, a.y / k, a.z / k}; }
inline Vec3& operator+=(Vec3& a, Vec3 b) { return a = a + b; }

inline float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
inline Vec3 cross(Vec3 a, Vec3 b) {
  return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float length(Vec3 a) { return std::sqrt(dot(a, a)); }

// Degenerate vectors (zero, infinite, not a number) become the zero vector.
inline Vec3 normalise(Vec3 a) {
  float reciprocal = 1.0f / length(a);
  if (!std::isfinite(reciprocal) || reciprocal == 0.0f) return {};
  return a * reciprocal;
}

inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// a where `take_a`, else b, bit for bit; written with masks so loops using it stay straight
// (a conditional store would stop the compiler from using vector instructions).
inline float select(bool take_a, float a, float b) {
  std::uint32_t mask = 0u - static_cast<std::uint32_t>(take_a);
  return std::bit_cast<float>((std::bit_cast<std::uint32_t>(a) & mask) | (std::bit_cast<std::uint32_t>(b) & ~mask));
}

inline float clamp01(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

// x²(3 − 2x) of x clamped to 0…1.
inline float smoothstep(float x) {
  x = clamp01(x);
  return x * x * (3.0f - 2.0f * x);
}

// Rotation quaternion (x, y, z, w).
struct Quat {
  float x = 0, y = 0, z = 0, w = 1;
  friend bool operator==(const Quat&, const Quat&) = default;
};

// Hamilton product: b acts first, then a.
inline Quat operator*(Quat a, Quat b) {
  return {a.w * b.x + a.x * b.w + a.y * b.z - a.z * b.y,
          a.w * b.y - a.x * b.z + a.y * b.w + a.z * b.x,
          a.w * b.z + a.x * b.y - a.y * b.x + a.z * b.w,
          a.w * b.w - a.x * b.x - a.y * b.y - a.z * b.z};
}

inline Quat conjugate(Quat q) { return {-q.x, -q.y, -q.z, q.w}; }

// v(w² − |q|²) + 2(q·v)q + 2w(q × v)
inline Vec3 operator*(Quat q, Vec3 v) {
  Vec3 b{q.x, q.y, q.z};
  float b2 = dot(b, b);
  return v * (q.w * q.w - b2) + b * (dot(v, b) * 2.0f) + cross(b, v) * (q.w * 2.0f);
}

// Rotation by one fixed quaternion with its invariant factors worked out once, for applying it
// to many vectors; the same arithmetic, in the same order, as Quat × Vec3.
struct FixedRotation {
  float bx, by, bz, k1, k2;
  explicit FixedRotation(Quat q)
      : bx(q.x), by(q.y), bz(q.z), k1(q.w * q.w - (q.x * q.x + q.y * q.y + q.z * q.z)), k2(q.w * 2.0f) {}
  void apply(float& x, float& y, float& z) const {
    float twice_dot = (x * bx + y * by + z * bz) * 2.0f;
    float cx = by * z - bz * y, cy = bz * x - bx * z, cz = bx * y - by * x;
    float rx = x * k1 + bx * twice_dot + cx * k2;
    float ry = y * k1 + by * twice_dot + cy * k2;
    float rz = z * k1 + bz * twice_dot + cz * k2;
    x = rx;
    y = ry;
    z = rz;
  }
  Vec3 operator()(Vec3 v) const {
    apply(v.x, v.y, v.z);
    return v;
  }
};

inline Quat about_x(float angle) {
  float half = angle * 0.5f;
  return {std::sin(half), 0, 0, std::cos(half)};
}
inline Quat about_y(float angle) {
  float half = angle * 0.5f;
  return {0, std::sin(half), 0, std::cos(half)};
}
inline Quat about_z(float angle) {
  float half = angle * 0.5f;
  return {0, 0, std::sin(half), std::cos(half)};
}

// The shortest-arc rotation turning the local down axis (0, −1, 0) onto the unit vector d.
inline Quat arc_from_down(Vec3 d) {
  constexpr float nearly_one = 0.99999976f;
  float s = dot(Vec3{0, -1, 0}, d);
  if (s > nearly_one) return {};
  if (s < -nearly_one) return {0, 0, 1, -4.371139e-8f};  // half turn about z
  float x = -d.z, y = 0, z = d.x, w = 1.0f + s;
  float reciprocal = 1.0f / std::sqrt(x * x + y * y + z * z + w * w);
  return {x * reciprocal, y * reciprocal, z * reciprocal, w * reciprocal};
}

}  // namespace model
