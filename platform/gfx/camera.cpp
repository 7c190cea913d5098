/*
 * Turns a 2-D or 3-D camera into a CameraState and hands it to the renderer, whose stored copy the
 * font scale is later read from. Both overloads settle the target's pixel size first, because the
 * aspect ratio and the units per pixel are derived from it. The default camera is an ordinary
 * Camera2D and takes the same path.
 */
#include "platform/gfx/camera.hpp"

#include <cmath>

#include "platform/gfx/handles.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/gfx/state.hpp"

namespace gfx {

namespace {
// The target's size in pixels: the render target's, else the window's framebuffer.
void target_size(const RenderTarget* target, detail::CameraState& state) {
  if (target && target->handle()) {
    state.target = target->handle();
    state.width = target->width();
    state.height = target->height();
  } else {
    const auto& window = detail::window_state();
    state.width = window.framebuffer_width;
    state.height = window.framebuffer_height;
  }
}
}  // namespace

void set_camera(const Camera2D& camera) {
  detail::CameraState state;
  target_size(camera.render_target, state);
  // Clip space has y up; the camera's y points down.
  state.projection = detail::camera_2d({camera.zoom.x, -camera.zoom.y}, camera.target, camera.offset, camera.rotation);
  // Clip space is 2 units high, so a zoom of 2/600 shows 600 units; on 1200 framebuffer pixels
  // that makes 0.5 units per pixel.
  const float visible_height = camera.zoom.y != 0 ? 2.0f / std::fabs(camera.zoom.y) : 0.0f;
  state.units_per_pixel = state.height > 0 ? visible_height / static_cast<float>(state.height) : 1.0f;
  detail::renderer().set_camera(state);
}

void set_camera(const Camera3D& camera) {
  detail::CameraState state;
  target_size(camera.render_target, state);
  state.three_d = true;
  const float aspect = camera.aspect.value_or(state.height > 0 ? static_cast<float>(state.width) / state.height : 1.0f);
  state.projection = detail::multiply(detail::perspective(camera.fovy, aspect, camera.z_near, camera.z_far),
                                      detail::look_at(camera.position, camera.target, camera.up));
  detail::renderer().set_camera(state);
}

void set_default_camera() {
  const auto& window = detail::window_state();
  const float w = window.width > 0 ? window.width : 1.0f;
  const float h = window.height > 0 ? window.height : 1.0f;
  // Zoom is in points, not pixels: x = 0 gives 2/w * (0 - w/2) = -1, the left edge, and x = w
  // gives +1.
  set_camera(Camera2D{.zoom = {2.0f / w, 2.0f / h}, .target = {w / 2, h / 2}});
}

float camera_font_scale() { return detail::renderer().camera().units_per_pixel; }

}  // namespace gfx
