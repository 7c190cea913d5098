#pragma once
// Cameras. The current camera applies to all drawing until the next camera is set.
#include <optional>

#include "platform/gfx/types.hpp"

namespace gfx {

class RenderTarget;

// World point p lands in clip space at offset + zoom * rotate(p - target), y pointing down on
// the window and in render targets alike (so a target's texture is drawn with flip_y).
struct Camera2D {
  Vec2 zoom{1, 1};
  Vec2 target{0, 0};
  Vec2 offset{0, 0};
  float rotation = 0;  // radians
  const RenderTarget* render_target = nullptr;  // must outlive its use as the camera
};

// Perspective camera; depth-tested when its target has a depth buffer (the window always has one).
struct Camera3D {
  Vec3 position{0, -10, 0};
  Vec3 target{0, 0, 0};
  Vec3 up{0, 0, 1};
  float fovy = 0.7853982f;     // vertical field of view, radians
  std::optional<float> aspect{};  // none: the target's (or window's) width / height
  float z_near = 0.01f;
  float z_far = 10000.0f;
  const RenderTarget* render_target = nullptr;
};

void set_camera(const Camera2D& camera);
void set_camera(const Camera3D& camera);
// Screen drawing in logical points, origin top-left, y down.
void set_default_camera();

// Units of the current camera per framebuffer pixel, vertically (the 2-D camera's 2 / |zoom.y|
// divided by the target's height in pixels). For text that should land on whole pixels.
float camera_font_scale();

}  // namespace gfx
