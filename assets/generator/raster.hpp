#pragma once
// Float pictures the generator paints into, and the small colour and shape maths it uses.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

namespace artgen {

struct Rgb {
  float r = 0, g = 0, b = 0;
};

inline Rgb operator+(Rgb a, Rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline Rgb operator-(Rgb a, Rgb b) { return {a.r - b.r, a.g - b.g, a.b - b.b}; }
inline Rgb operator*(Rgb a, Rgb b) { return {a.r * b.r, a.g * b.g, a.b * b.b}; }
inline Rgb operator*(Rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline Rgb operator*(float k, Rgb a) { return a * k; }
inline Rgb& operator+=(Rgb& a, Rgb b) { return a = a + b; }

// 0xRRGGBB as display values 0..1.
constexpr Rgb hex(std::uint32_t v) {
  return {float((v >> 16) & 255) / 255.0f, float((v >> 8) & 255) / 255.0f, float(v & 255) / 255.0f};
}

inline float clamp01(float x) { return std::clamp(x, 0.0f, 1.0f); }
inline float mixf(float a, float b, float t) { return a + (b - a) * t; }
inline Rgb mix(Rgb a, Rgb b, float t) { return a + (b - a) * t; }
inline float smoothstep(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}
inline float luminance(Rgb c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }
// Soft round falloff: 1 at the centre, about 0.37 at distance r.
inline float pool(float dx, float dy, float rx, float ry) {
  float u = dx / rx, v = dy / ry;
  return std::exp(-(u * u + v * v));
}
// Signed distance (negative inside) to anti-aliased coverage over about one pixel.
inline float coverage(float distance, float softness = 1.0f) {
  return clamp01(0.5f - distance / softness);
}

// An opaque RGB painting.
struct Canvas {
  int width = 0, height = 0;
  std::vector<Rgb> px;

  Canvas(int w, int h) : width(w), height(h), px(std::size_t(w) * std::size_t(h)) {}
  Rgb& at(int x, int y) { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  const Rgb& at(int x, int y) const { return px[std::size_t(y) * std::size_t(width) + std::size_t(x)]; }
  // Bilinear read with clamped edges, in pixel-centre coordinates.
  Rgb sample(float x, float y) const;
  void blend(int x, int y, Rgb c, float alpha) {
    if (alpha <= 0.0f) return;
    Rgb& p = at(x, y);
    p = mix(p, c, std::min(alpha, 1.0f));
  }
  void add(int x, int y, Rgb c) { at(x, y) += c; }
};

// A picture with straight (not premultiplied) alpha, composited with `over`.
struct Layer {
  int width = 0, height = 0;
  std::vector<Rgb> colour;
  std::vector<float> alpha;

  Layer(int w, int h) : width(w), height(h), colour(std::size_t(w) * h), alpha(std::size_t(w) * h, 0.0f) {}
  std::size_t index(int x, int y) const { return std::size_t(y) * std::size_t(width) + std::size_t(x); }
  // Porter-Duff "over" of one straight-alpha colour onto the pixel.
  void over(int x, int y, Rgb c, float a);
};

// Runs body(first, last) over [y0, y1) split into bands on several threads.
void parallel_rows(int y0, int y1, const std::function<void(int, int)>& body);

// Every pixel whose centre is in [x0, x1) x [y0, y1), clipped to the picture. Large boxes are
// shared between threads, so f must only touch its own pixel (the result is the same either way).
template <typename Picture, typename F>
void for_box(Picture& pic, float x0, float y0, float x1, float y1, F&& f) {
  int ix0 = std::max(0, int(std::floor(x0))), iy0 = std::max(0, int(std::floor(y0)));
  int ix1 = std::min(pic.width, int(std::ceil(x1))), iy1 = std::min(pic.height, int(std::ceil(y1)));
  if (ix1 <= ix0 || iy1 <= iy0) return;
  auto rows = [&](int first, int last) {
    for (int y = first; y < last; ++y)
      for (int x = ix0; x < ix1; ++x) f(x, y, float(x) + 0.5f, float(y) + 0.5f);
  };
  if (long(ix1 - ix0) * long(iy1 - iy0) < 40000) rows(iy0, iy1);
  else parallel_rows(iy0, iy1, rows);
}

// 8-bit output with a triangular dither, so gradients show no bands.
std::vector<std::uint8_t> quantise_rgb(const Canvas& canvas, std::uint32_t seed);
std::vector<std::uint8_t> quantise_rgba(const Layer& layer, std::uint32_t seed);

}  // namespace artgen
