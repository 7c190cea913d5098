// One frame of the portrait: camera, figure, then the star and the glow discs on the wand tip.
#include "portrait/portrait.hpp"

#include <cmath>
#include <cstddef>
#include <optional>
#include <utility>

#include "front/geometry.hpp"
#include "magic/lights.hpp"
#include "model/character.hpp"
#include "platform/gfx/camera.hpp"
#include "platform/gfx/draw.hpp"
#include "platform/gfx/input.hpp"
#include "platform/gfx/render_target.hpp"

namespace portrait {
namespace {

constexpr float camera_rise = 0.57f;      // eye above the aimed-at height
constexpr float camera_distance = 5.25f;  // eye in front of the figure
constexpr float near_plane = 3.0f;
constexpr float far_plane = 8.0f;

constexpr float star_size = 0.097f;
constexpr float star_pulse = 0.015f;      // size swing either way
constexpr float star_pulse_rate = 4.0f;   // radians per second
constexpr float glow_radius = 0.332f;
constexpr float glow_alpha = 0.47f;

constexpr float shown_height = 388;  // figure units the portrait is drawn tall (front/preview.cpp)
constexpr int size_step = 64;        // pixels

model::Vec3 vec(gfx::Vec3 v) { return {v.x, v.y, v.z}; }

// Camera-facing axes for the lights: right = f x up, up = right x f.
magic::Lights lights_for(const gfx::Camera3D& view) {
  const model::Vec3 eye = vec(view.position);
  const model::Vec3 forward = model::normalise(vec(view.target) - eye);
  const model::Vec3 right = model::normalise(model::cross(forward, {0, 1, 0}));
  return magic::Lights{.mesh = {}, .right = right, .up = model::cross(right, forward), .eye = eye};
}

void draw_meshes(const model::Model& model) {
  for (const gfx::Mesh& mesh : model.meshes) gfx::draw_mesh(mesh);
}

// Where the camera looks: the height it aims at and its vertical field of view. Without a tall
// hat the figure is framed lower and tighter; the tallest hat needs a higher, wider view.
struct Framing {
  float height;  // model units above the floor
  float fovy;    // radians
};

Framing framing(std::size_t hat_style) {
  switch (hat_style) {
    case 1: return {1.358f, 0.595f};
    case 3:
    case 4: return {1.06f, 0.472f};
    default: return {1.25f, 0.55f};
  }
}

gfx::Camera3D camera(std::size_t hat_style, const gfx::RenderTarget* target) {
  const Framing f = framing(hat_style);
  return gfx::Camera3D{.position = {0, f.height + camera_rise, camera_distance},
                       .target = {0, f.height, 0},
                       .up = {0, 1, 0},
                       .fovy = f.fovy,
                       .aspect = std::nullopt,
                       .z_near = near_plane,
                       .z_far = far_plane,
                       .render_target = target};
}

}  // namespace

Size target_size(float pixels_per_unit) {
  const float covered = shown_height * pixels_per_unit;
  if (!(covered > SIZE)) return {WIDTH, SIZE};
  // In steps, so that resizing the window does not make a new target every frame.
  const int height = static_cast<int>(std::ceil(covered / size_step)) * size_step;
  return {static_cast<int>(std::lround(height * ASPECT)), height};
}

gfx::Texture portrait(front::Preview& preview, const appearance::Appearance& look, const animation::Motion& motion) {
  const float pixels_per_unit =
      front::design_scale(gfx::screen_width(), gfx::screen_height()) * gfx::dpi_scale();
  return portrait_at(preview, look, motion, static_cast<float>(gfx::time()), pixels_per_unit);
}

gfx::Texture portrait_at(front::Preview& preview, const appearance::Appearance& look,
                         const animation::Motion& motion, float t, float pixels_per_unit) {
  const Size size = target_size(pixels_per_unit);
  if (!preview.portrait_target || preview.portrait_target->width() != size.width ||
      preview.portrait_target->height() != size.height) {
    const int samples = gfx::multisampled_targets_supported() ? 4 : 1;
    gfx::RenderTarget made = gfx::render_target(size.width, size.height, {.samples = samples, .depth = true});
    if (!made) return {};
    preview.portrait_target = std::move(made);
  }
  const gfx::RenderTarget& target = *preview.portrait_target;

  const gfx::Camera3D view = camera(look.hat_style, &target);
  gfx::set_camera(view);
  gfx::clear_background(gfx::BLANK);

  const model::character::Figure figure = model::character::person(look, motion, t);
  draw_meshes(figure.model);

  magic::Lights lights = lights_for(view);
  model::Model star;
  const model::Packed glow = appearance::GLOWS[look.glow];
  // The discs are translucent but write depth: the wide glow on the tip goes in before the
  // star's own glow, which sits a little nearer the camera, so that both show.
  magic::Lights::glow(lights, figure.wand_tip, glow, glow_radius, glow_alpha);
  magic::Lights::star(lights, star, figure.wand_tip, glow, star_size + star_pulse * std::sin(star_pulse_rate * t));
  draw_meshes(star);
  gfx::draw_mesh(lights.mesh);
  gfx::set_default_camera();
  return target.texture();
}

}  // namespace portrait
