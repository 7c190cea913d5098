#pragma once
// The graphics layer: one SDL2 window with an OpenGL ES 3 context (or, built with
// QUILLMERE_GL=gl41, a desktop OpenGL 4.1 core one) and an immediate-mode API.
// Everything below runs on the main thread inside `run`'s frame task, except where noted.
//
// Window and loop (window.hpp)
//   gfx::run(WindowConfig{title, width, height, high_dpi, sample_count, fullscreen, resizable,
//            icon, vsync, depth, opened}, task)    task() is called once per frame; return false
//            to end. opened(display_scale) runs once the window exists, before its context.
//   set_window_icon(image), raise_window(), window_shown() (not minimised or hidden),
//   frame_samples() (the frames are drawn multisampled off-screen and resolved to the window)
// Time and input (input.hpp)
//   time() (double seconds since start), frame_time(), screen_width(), screen_height() (points),
//   dpi_scale(), mouse_position(), mouse_pressed() (this frame), mouse_down(),
//   key_pressed(Key::Escape|Enter|Tab|Space|Left|Right|N), last_key_pressed(),
//   typed_characters(), clear_input_queue() (forgets this frame's presses, button included)
// Cameras (camera.hpp)
//   set_camera(Camera2D{zoom, target, offset, rotation, render_target}),
//   set_camera(Camera3D{position, target, up, fovy, aspect, z_near, z_far, render_target}),
//   set_default_camera() (points, y down), camera_font_scale() (units per framebuffer pixel)
// Drawing (draw.hpp), colours are gfx::Colour floats (colour_bytes, colour_hex in types.hpp)
//   clear_background, draw_rectangle, draw_circle, draw_ellipse, draw_triangle, draw_line,
//   draw_poly, draw_texture(texture, x, y, tint, {dest_size, source, rotation, flip_x, flip_y}),
//   draw_mesh(gfx::Mesh) (mesh.hpp), flush(), frame_stats() (draw calls so far this frame),
//   read_screen() -> Image (the window as drawn so far this frame)
// Render targets (render_target.hpp)
//   multisampled_targets_supported(), render_target(w, h, {samples, depth}) -> RenderTarget,
//   target.texture() (bottom-up: draw with flip_y)
// Materials (material.hpp)
//   load_material(vertex, fragment, {uniforms {{"Seconds", Float1}, ...}, pipeline})
//   material.set_uniform(name, value), use_material(m), use_default_material()
// Textures and images (texture.hpp, image.hpp; images need no window)
//   load_texture_png(bytes), texture_from_image(image), texture.set_filter(Filter::Nearest)
//   decode_png(bytes), encode_png(image), save_png(image, path)
// Text (text.hpp; measuring needs no window; a font may be loaded and warmed on another thread,
// then handed to the main thread: one thread uses a font at a time)
//   load_ttf_font(bytes), load_ttf_font_file(path), default_font(), font.warm(chars, pixel_size)
//   measure_text(text, font, size, scale) -> {width, height, offset_y}
//   draw_text(text, x, y, {font, font_size, font_scale, font_scale_aspect, rotation, colour})
//
// Every frame starts with the default camera and the default material. Untextured shapes and
// text share one texture and so batch into one draw call; a textured quad, a material, camera or
// target change starts the next one.
// Alpha blending: the default material weights colour by the source alpha and adds coverage to
// the destination alpha, so render targets hold premultiplied colour; their textures are drawn
// with premultiplied blending (a blend change splits the batch). Textures are sampled with
// linear filtering; image row 0 is texture coordinate v = 0 (the top when drawn unflipped).
// Headless runs select SDL's offscreen driver by setting SDL_VIDEODRIVER=offscreen themselves
// (ES 3 only: it makes its contexts through EGL; the 4.1 back end needs an X server).
#include "platform/gfx/camera.hpp"
#include "platform/gfx/draw.hpp"
#include "platform/gfx/image.hpp"
#include "platform/gfx/input.hpp"
#include "platform/gfx/material.hpp"
#include "platform/gfx/mesh.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx/text.hpp"
#include "platform/gfx/texture.hpp"
#include "platform/gfx/types.hpp"
#include "platform/gfx/window.hpp"
