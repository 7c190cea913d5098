#include "platform/gfx/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/gfx/renderer.hpp"

namespace gfx {

namespace {

using detail::renderer;
using detail::Span;

void put(Vertex& v, float x, float y, Vec2 uv, const std::uint8_t colour[4]) {
  v = Vertex{{x, y, 0}, {uv.x, uv.y}, {colour[0], colour[1], colour[2], colour[3]}, {0, 0, 0, 0}};
}

// A tint for premultiplied texels must be premultiplied itself, or its alpha would fade the
// coverage but not the colour.
void premultiply(std::uint8_t colour[4]) {
  for (int i = 0; i < 3; ++i) colour[i] = static_cast<std::uint8_t>((colour[i] * colour[3] + 127) / 255);
}

// Segments for a round shape of this radius, so its edge stays within about 0.15 pixel.
int segments_for(float radius) {
  const auto& camera = renderer().camera();
  if (camera.three_d || camera.units_per_pixel <= 0) return 32;
  const float pixels = std::fabs(radius) / camera.units_per_pixel;
  if (!std::isfinite(pixels)) return 8;
  return std::clamp(static_cast<int>(std::ceil(6.0f * std::sqrt(pixels))), 8, 96);
}

// A fan around (x, y) through `count` points on an ellipse.
void fan(float x, float y, float rx, float ry, float rotation, int count, float start, Colour colour) {
  if (count < 3) return;
  std::uint8_t bytes[4];
  detail::colour_to_bytes(colour, bytes);
  Span span = renderer().add(0, count + 1, count * 3);
  put(span.vertices[0], x, y, span.white, bytes);
  const float c = std::cos(rotation), s = std::sin(rotation);
  const float step = 2.0f * std::numbers::pi_v<float> / count;
  for (int i = 0; i < count; ++i) {
    const float a = start + step * i;
    const float ex = rx * std::cos(a), ey = ry * std::sin(a);
    put(span.vertices[1 + i], x + ex * c - ey * s, y + ex * s + ey * c, span.white, bytes);
    span.indices[i * 3] = span.base;
    span.indices[i * 3 + 1] = span.base + 1 + i;
    span.indices[i * 3 + 2] = span.base + 1 + (i + 1) % count;
  }
}

void quad(const float xs[4], const float ys[4], Colour colour) {
  std::uint8_t bytes[4];
  detail::colour_to_bytes(colour, bytes);
  Span span = renderer().add(0, 4, 6);
  for (int i = 0; i < 4; ++i) put(span.vertices[i], xs[i], ys[i], span.white, bytes);
  const std::uint32_t order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) span.indices[i] = span.base + order[i];
}

}  // namespace

void clear_background(Colour colour) { renderer().clear(colour); }

void draw_rectangle(float x, float y, float w, float h, Colour colour) {
  const float xs[4] = {x, x + w, x + w, x};
  const float ys[4] = {y, y, y + h, y + h};
  quad(xs, ys, colour);
}

void draw_circle(float x, float y, float radius, Colour colour) {
  fan(x, y, radius, radius, 0, segments_for(radius), 0, colour);
}

void draw_ellipse(float x, float y, float radius_x, float radius_y, float rotation, Colour colour) {
  fan(x, y, radius_x, radius_y, rotation, segments_for(std::max(std::fabs(radius_x), std::fabs(radius_y))), 0,
      colour);
}

void draw_poly(float x, float y, int sides, float radius, float rotation, Colour colour) {
  fan(x, y, radius, radius, 0, sides, rotation, colour);
}

void draw_triangle(Vec2 a, Vec2 b, Vec2 c, Colour colour) {
  std::uint8_t bytes[4];
  detail::colour_to_bytes(colour, bytes);
  Span span = renderer().add(0, 3, 3);
  put(span.vertices[0], a.x, a.y, span.white, bytes);
  put(span.vertices[1], b.x, b.y, span.white, bytes);
  put(span.vertices[2], c.x, c.y, span.white, bytes);
  for (int i = 0; i < 3; ++i) span.indices[i] = span.base + i;
}

void draw_line(float x1, float y1, float x2, float y2, float thickness, Colour colour) {
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  const float xs[4] = {x1 + nx, x2 + nx, x2 - nx, x1 - nx};
  const float ys[4] = {y1 + ny, y2 + ny, y2 - ny, y1 - ny};
  quad(xs, ys, colour);
}

void draw_texture(const Texture& texture, float x, float y, Colour tint, const DrawTextureParams& params) {
  if (!texture || texture.width() <= 0 || texture.height() <= 0) return;
  const float tw = static_cast<float>(texture.width()), th = static_cast<float>(texture.height());
  const Rect source = params.source.value_or(Rect{0, 0, tw, th});
  const Vec2 size = params.dest_size.value_or(Vec2{source.w, source.h});
  float u0 = source.x / tw, u1 = (source.x + source.w) / tw;
  float v0 = source.y / th, v1 = (source.y + source.h) / th;
  if (params.flip_x) std::swap(u0, u1);
  if (params.flip_y) std::swap(v0, v1);
  const float cx = x + size.x / 2, cy = y + size.y / 2;
  const float c = std::cos(params.rotation), s = std::sin(params.rotation);
  const float corners[4][2] = {{-size.x / 2, -size.y / 2}, {size.x / 2, -size.y / 2}, {size.x / 2, size.y / 2},
                               {-size.x / 2, size.y / 2}};
  const Vec2 uvs[4] = {{u0, v0}, {u1, v0}, {u1, v1}, {u0, v1}};
  std::uint8_t bytes[4];
  detail::colour_to_bytes(tint, bytes);
  Span span = renderer().add(texture.id(), 4, 6);
  if (renderer().premultiplied()) premultiply(bytes);
  for (int i = 0; i < 4; ++i) {
    const float px = corners[i][0], py = corners[i][1];
    put(span.vertices[i], cx + px * c - py * s, cy + px * s + py * c, uvs[i], bytes);
  }
  const std::uint32_t order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) span.indices[i] = span.base + order[i];
}

void draw_mesh(const Mesh& mesh) {
  if (mesh.vertices.empty() || mesh.indices.empty()) return;
  const auto count = static_cast<std::uint32_t>(mesh.vertices.size());
  Span span = renderer().add(mesh.texture, count, static_cast<std::uint32_t>(mesh.indices.size()));
  std::copy(mesh.vertices.begin(), mesh.vertices.end(), span.vertices);
  if (renderer().premultiplied())
    for (std::uint32_t i = 0; i < count; ++i) premultiply(span.vertices[i].colour);
  if (mesh.texture == 0)
    for (std::uint32_t i = 0; i < count; ++i) {
      span.vertices[i].uv[0] = span.white.x;
      span.vertices[i].uv[1] = span.white.y;
    }
  // Indices past the mesh's vertices would reach into other batched geometry: drop them.
  std::uint32_t* out = span.indices;
  for (size_t i = 0; i + 2 < mesh.indices.size(); i += 3) {
    const auto a = mesh.indices[i], b = mesh.indices[i + 1], c = mesh.indices[i + 2];
    if (a >= count || b >= count || c >= count) continue;
    *out++ = span.base + a;
    *out++ = span.base + b;
    *out++ = span.base + c;
  }
  renderer().trim_indices(out);
}

void flush() { renderer().flush(); }

FrameStats frame_stats() { return renderer().stats(); }

Image read_screen() { return renderer().read_screen(); }

}  // namespace gfx
