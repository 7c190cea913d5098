#include "platform/gfx/draw.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <optional>
#include <utility>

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

Span quad(const float xs[4], const float ys[4], Colour colour) {
  std::uint8_t bytes[4];
  detail::colour_to_bytes(colour, bytes);
  Span span = renderer().add(0, 4, 6);
  for (int i = 0; i < 4; ++i) put(span.vertices[i], xs[i], ys[i], span.white, bytes);
  const std::uint32_t order[6] = {0, 1, 2, 0, 2, 3};
  for (int i = 0; i < 6; ++i) span.indices[i] = span.base + order[i];
  return span;
}

// A line's quad has its corners in this order: start + normal, end + normal, end - normal,
// start - normal. The last line drawn is remembered while nothing else has been queued after
// it, so that a line starting where it ended can be joined to it.
struct LineEnd {
  Vec2 end, along, across;  // unit direction and unit normal
  float half = 0, length = 0;
  std::uint32_t first_vertex = 0;  // of its quad
  std::uint32_t next_vertex = 0;   // the first vertex queued after it (and its join)
  std::uint64_t adds = 0;          // the renderer's count after it
};
std::optional<LineEnd> last_line;

float dot(Vec2 a, Vec2 b) { return a.x * b.x + a.y * b.y; }

// Joins `line`, whose quad is `span`, to the line before it at their common point p; returns
// the first vertex after what it queued. Butt ends alone leave a notch on the outside of every
// bend (background showing through, the more the thicker the line) and a sliver covered twice
// inside it. Up to a turn of 120 degrees both quads take the same two mitre points, at the mean
// half-width, and so meet edge to edge: nothing uncovered, nothing covered twice. A sharper turn
// keeps its corners (the inside of the bend is covered twice) and rounds the outside.
std::uint32_t join(const LineEnd& before, const LineEnd& line, const Span& span) {
  Vertex* previous = span.vertices - (span.base - before.first_vertex);
  const Vec2 p = before.end;
  const Vec2 m{before.across.x + line.across.x, before.across.y + line.across.y};
  const float mm = dot(m, m);
  const float cos_half = std::sqrt(mm) / 2;
  const float half = (before.half + line.half) / 2;
  if (cos_half >= 0.5f) {
    const float tan_half = std::sqrt(std::max(0.0f, 1 - cos_half * cos_half)) / cos_half;
    if (half * tan_half <= std::min(before.length, line.length)) {
      const float scale = 2 * half / mm;
      const Vec2 plus{p.x + m.x * scale, p.y + m.y * scale}, minus{p.x - m.x * scale, p.y - m.y * scale};
      for (Vertex* v : {&previous[1], &span.vertices[0]}) {
        v->position[0] = plus.x;
        v->position[1] = plus.y;
      }
      for (Vertex* v : {&previous[2], &span.vertices[3]}) {
        v->position[0] = minus.x;
        v->position[1] = minus.y;
      }
      return span.base + 4;
    }
  }
  // The outside of the bend, the side the second line turns away from, gets a round join: a
  // fan about p from the first line's corner to the second's (copied: the fan's room may move
  // the queued vertices), its radius going from one half-width to the other.
  const bool outside_plus = dot(before.across, line.along) < 0;
  const Vertex a = outside_plus ? previous[1] : previous[2];
  const Vertex b = outside_plus ? span.vertices[0] : span.vertices[3];
  const float start = std::atan2(a.position[1] - p.y, a.position[0] - p.x);
  float sweep = std::atan2(b.position[1] - p.y, b.position[0] - p.x) - start;
  const float pi = std::numbers::pi_v<float>;
  if (sweep > pi) sweep -= 2 * pi;
  if (sweep < -pi) sweep += 2 * pi;
  const int steps = std::max(1, static_cast<int>(std::ceil(segments_for(half) * std::fabs(sweep) / (2 * pi))));
  Span fan = renderer().add(0, steps + 2, steps * 3);
  put(fan.vertices[0], p.x, p.y, fan.white, b.colour);
  put(fan.vertices[1], a.position[0], a.position[1], fan.white, b.colour);
  for (int i = 1; i < steps; ++i) {
    const float f = static_cast<float>(i) / steps, angle = start + sweep * f;
    const float radius = before.half + (line.half - before.half) * f;
    put(fan.vertices[1 + i], p.x + radius * std::cos(angle), p.y + radius * std::sin(angle), fan.white, b.colour);
  }
  put(fan.vertices[1 + steps], b.position[0], b.position[1], fan.white, b.colour);
  for (int i = 0; i < steps; ++i) {
    fan.indices[i * 3] = fan.base;
    fan.indices[i * 3 + 1] = fan.base + 1 + i;
    fan.indices[i * 3 + 2] = fan.base + 2 + i;
  }
  return fan.base + steps + 2;
}

bool finite(float v) { return std::isfinite(v); }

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
  const std::optional<LineEnd> before = std::exchange(last_line, std::nullopt);
  const float dx = x2 - x1, dy = y2 - y1;
  const float length = std::sqrt(dx * dx + dy * dy);
  if (length == 0) return;
  const float nx = -dy / length * thickness / 2, ny = dx / length * thickness / 2;
  const float xs[4] = {x1 + nx, x2 + nx, x2 - nx, x1 - nx};
  const float ys[4] = {y1 + ny, y2 + ny, y2 - ny, y1 - ny};
  const std::uint64_t adds_before = renderer().adds();
  const Span span = quad(xs, ys, colour);
  const bool sound = finite(x1) && finite(y1) && finite(length) && finite(thickness) && thickness > 0;
  if (!sound) return;
  LineEnd line{.end = {x2, y2},
               .along = {dx / length, dy / length},
               .across = {-dy / length, dx / length},
               .half = thickness / 2,
               .length = length,
               .first_vertex = span.base};
  // Joined only when this line begins, within a sixty-fourth of a pixel, where the last thing
  // queued ended: another line, in the same flat batch.
  const auto& camera = renderer().camera();
  const float reach = camera.units_per_pixel / 64;
  line.next_vertex = span.base + 4;
  if (before && before->adds == adds_before && before->next_vertex == span.base && !camera.three_d &&
      std::fabs(x1 - before->end.x) <= reach && std::fabs(y1 - before->end.y) <= reach)
    line.next_vertex = join(*before, line, span);
  line.adds = renderer().adds();
  last_line = line;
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
