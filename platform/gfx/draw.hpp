#pragma once
// Immediate-mode drawing in the current camera's units. Untextured shapes and text are batched:
// a frame costs one draw call per change of texture, material, camera or target.
#include <optional>

#include "platform/gfx/mesh.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/types.hpp"

namespace gfx {

// Clears the current target (the window or the camera's render target): colour and depth.
void clear_background(Colour colour);

void draw_rectangle(float x, float y, float w, float h, Colour colour);
void draw_circle(float x, float y, float radius, Colour colour);
void draw_ellipse(float x, float y, float radius_x, float radius_y, float rotation, Colour colour);
void draw_triangle(Vec2 a, Vec2 b, Vec2 c, Colour colour);
// Square-ended. A line that starts where the one drawn just before it ended (nothing queued in
// between) is joined to it, as a stroke through both: no notch outside the bend, no overlap.
void draw_line(float x1, float y1, float x2, float y2, float thickness, Colour colour);
// Regular polygon; with rotation 0 its first corner points along +x, then +y (down on screen).
void draw_poly(float x, float y, int sides, float radius, float rotation, Colour colour);

struct DrawTextureParams {
  std::optional<Vec2> dest_size{};  // default: the source size in pixels
  std::optional<Rect> source{};   // pixel rectangle of the texture; default: all of it
  float rotation = 0;             // radians, about the destination's centre
  bool flip_x = false;
  bool flip_y = false;
};
void draw_texture(const Texture& texture, float x, float y, Colour tint,
                  const DrawTextureParams& params = {});

// Vertex colours multiply the mesh's texture (or white when it has none).
void draw_mesh(const Mesh& mesh);

// Sends the queued drawing to the GPU now. End of frame and read-back do it themselves.
void flush();

// Counted since the start of the frame.
struct FrameStats {
  int draw_calls = 0;
  int vertices = 0;
  int indices = 0;
};
FrameStats frame_stats();

// The window's pixels as drawn so far this frame, framebuffer size, rows top to bottom.
Image read_screen();

}  // namespace gfx
