/*
 * Gathers triangles from the drawing calls and sends them to GL in as few draw calls as the state
 * changes allow. Callers ask add() for room and fill the span it returns; flush() later uploads
 * the queue and sets the GL state the draw needs. The queue keeps no record of the state it was
 * filled under, so whatever changes texture, material, camera or a current uniform flushes first.
 * init() needs a current context, and shutdown() has to run before that context is deleted.
 */
#include "platform/gfx/renderer.hpp"

#include <cstddef>

#include "platform/gfx/atlas.hpp"
#include "platform/gfx/default_shaders.hpp"
#include "platform/gfx/frame_target.hpp"
#include "platform/gfx/gl.hpp"
#include "platform/gfx/state.hpp"

namespace gfx::detail {

namespace {

constexpr Matrix MODEL = identity();

}  // namespace

Renderer& renderer() {
  static Renderer instance;
  return instance;
}

bool Renderer::init() {
  auto material = load_material(DEFAULT_VERTEX, DEFAULT_FRAGMENT, {{}, {.alpha_blend = true}});
  if (!material) return false;
  default_material_ = *material;
  // Makes flush() take depth testing and writing from the camera's three_d, so this one material
  // serves both flat and 3-D drawing.
  default_material_.handle()->is_default = true;
  material_ = default_material_;
  glGenVertexArrays(1, &vertex_array_);
  glGenBuffers(1, &vertex_buffer_);
  glGenBuffers(1, &index_buffer_);
  // The vertex array records the index buffer binding and, at each glVertexAttribPointer, the
  // buffer then bound to GL_ARRAY_BUFFER, so these binds must come before the attribute setup.
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  constexpr GLsizei stride = sizeof(Vertex);
  glEnableVertexAttribArray(0);
  glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, position)));
  glEnableVertexAttribArray(1);
  glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, uv)));
  glEnableVertexAttribArray(2);
  // Normalised: a colour byte of 255 reaches the shader as 1.0.
  glVertexAttribPointer(2, 4, GL_UNSIGNED_BYTE, GL_TRUE, stride, reinterpret_cast<void*>(offsetof(Vertex, colour)));
  glEnableVertexAttribArray(3);
  glVertexAttribPointer(3, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, normal)));
  vertices_.reserve(16384);
  indices_.reserve(32768);
  atlas().ensure_page();
  texture_ = 0;
  // With no page current, the first untextured add() takes the branch that selects last_page_,
  // page 0.
  page_ = -1;
  last_page_ = 0;
  premultiplied_ = false;
  return true;
}

void Renderer::shutdown() {
  vertices_.clear();
  indices_.clear();
  glDeleteBuffers(1, &vertex_buffer_);
  glDeleteBuffers(1, &index_buffer_);
  glDeleteVertexArrays(1, &vertex_array_);
  vertex_array_ = vertex_buffer_ = index_buffer_ = 0;
  // The renderer is a static that outlives the window, so its material references are let go here,
  // while run() still has the context.
  material_ = Material();
  default_material_ = Material();
  camera_ = CameraState();
  texture_ = 0;
  page_ = -1;
  premultiplied_ = false;
  drop_frame_target();
  atlas().drop_textures();
}

void Renderer::begin_frame() {
  stats_ = FrameStats();
  fit_frame_target();
}

// Order matters: queued triangles must land in the target before it is resolved, and the frame
// must be complete before it is presented. A target still selected at this point has not been
// through the resolve in set_camera().
void Renderer::end_frame() {
  flush();
  if (camera_.target && camera_.target->samples > 1) resolve(*camera_.target);
  present_frame();
}

// The pointers returned go straight into the vectors, so they hold only until the next add() or
// flush(); fill the span before calling either.
Span Renderer::add(std::uint32_t texture, std::uint32_t vertex_count, std::uint32_t index_count) {
  if (texture == 0) {
    // Untextured drawing stays on whichever atlas page is current by sampling its white texel, so
    // text, a rectangle and more text on one page remain a single batch.
    if (page_ < 0) {
      flush();
      page_ = last_page_;
      texture_ = atlas().texture(page_);
      premultiplied_ = false;
    }
  } else if (texture != texture_) {
    flush();
    texture_ = texture;
    page_ = atlas().page_of_texture(texture);
    if (page_ >= 0) last_page_ = page_;
    premultiplied_ = page_ < 0 && is_premultiplied(texture);
  }
  ++adds_;
  // Indices count from the start of the batch: with 8 vertices queued, base is 8 and a quad's 0,
  // 1, 2, 0, 2, 3 must be written as 8, 9, 10, 8, 10, 11.
  const auto base = static_cast<std::uint32_t>(vertices_.size());
  const size_t first_index = indices_.size();
  vertices_.resize(vertices_.size() + vertex_count);
  indices_.resize(indices_.size() + index_count);
  const Vec2 white = page_ >= 0 ? Atlas::white_uv() : Vec2{};
  return {vertices_.data() + base, indices_.data() + first_index, base, white};
}

void Renderer::set_camera(const CameraState& camera) {
  // Queued triangles belong to the old camera and target, so they are drawn before the resolve and
  // before camera_ is replaced. A new camera on the same target skips the resolve, as drawing
  // there goes on.
  flush();
  if (camera_.target && camera_.target != camera.target && camera_.target->samples > 1) resolve(*camera_.target);
  camera_ = camera;
}

void Renderer::set_material(const Material& material) {
  const Material& next = material ? material : default_material_;
  // Setting the current material again keeps the batch going; an empty one counts as the default
  // here.
  if (next.handle() == material_.handle()) return;
  flush();
  material_ = next;
}

void Renderer::uniform_changing(const Material::Handle* material) {
  if (material == material_.handle()) flush();
}

// The viewport is context state, not part of a framebuffer, so it is set again with each bind, in
// pixels rather than points.
void Renderer::bind_target() {
  glBindFramebuffer(GL_FRAMEBUFFER, camera_.target ? camera_.target->framebuffer : window_framebuffer());
  const WindowState& window = window_state();
  if (camera_.target)
    glViewport(0, 0, camera_.target->width, camera_.target->height);
  else
    glViewport(0, 0, window.framebuffer_width, window.framebuffer_height);
}

void Renderer::clear(Colour colour) {
  // Earlier drawing goes out first, so that the clear covers it instead of being drawn over by it.
  flush();
  if (!window_state().context) return;
  bind_target();
  // glClear obeys the write masks, and a flat flush() leaves depth writes off; without this the
  // old depth values would survive.
  glDepthMask(GL_TRUE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glClearColor(colour.r, colour.g, colour.b, colour.a);
  glClearDepthf(1.0f);
  glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
}

void Renderer::flush() {
  // The queue is emptied even when nothing can be drawn, so it does not grow without a context,
  // and vertices whose indices were all trimmed do not linger.
  if (indices_.empty() || !window_state().context) {
    indices_.clear();
    vertices_.clear();
    return;
  }
  if (page_ >= 0) atlas().texture(page_);  // glyphs added since the batch began
  bind_target();
  const Material::Handle& material = *material_.handle();
  glUseProgram(material.program);
  glUniformMatrix4fv(material.projection, 1, GL_FALSE, camera_.projection.data());
  glUniformMatrix4fv(material.model, 1, GL_FALSE, MODEL.data());
  glUniform1i(material.texture, 0);
  for (const auto& uniform : material.uniforms) {
    switch (uniform.type) {
      case UniformType::Float1: glUniform1fv(uniform.location, 1, uniform.value); break;
      case UniformType::Float2: glUniform2fv(uniform.location, 1, uniform.value); break;
      case UniformType::Float3: glUniform3fv(uniform.location, 1, uniform.value); break;
      case UniformType::Float4: glUniform4fv(uniform.location, 1, uniform.value); break;
    }
  }
  const bool blend = material.pipeline.alpha_blend;
  const bool depth_test = material.is_default ? camera_.three_d : material.pipeline.depth_test;
  const bool depth_write = material.is_default ? camera_.three_d : material.pipeline.depth_write;
  if (blend) {
    // Alpha adds coverage while colour is weighted by it, so a target cleared to nothing ends
    // up holding premultiplied colour; its texture is then drawn with ONE, not its alpha again.
    glEnable(GL_BLEND);
    glBlendEquation(GL_FUNC_ADD);
    // Half-transparent white over a target cleared to nothing stores colour 0.5 and alpha 0.5.
    // Drawing that with ONE adds 0.5, where SRC_ALPHA would add only 0.25.
    glBlendFuncSeparate(premultiplied_ ? GL_ONE : GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE,
                        GL_ONE_MINUS_SRC_ALPHA);
  } else {
    glDisable(GL_BLEND);
  }
  if (depth_test) {
    glEnable(GL_DEPTH_TEST);
    // At equal depth the later triangle wins, so coplanar drawing keeps its order.
    glDepthFunc(GL_LEQUAL);
  } else {
    glDisable(GL_DEPTH_TEST);
  }
  glDepthMask(depth_write ? GL_TRUE : GL_FALSE);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  // Triangles show whichever way they wind, so callers need not keep to one order.
  glDisable(GL_CULL_FACE);
  glDisable(GL_SCISSOR_TEST);

  glActiveTexture(GL_TEXTURE0);
  glBindTexture(GL_TEXTURE_2D, texture_);
  glBindVertexArray(vertex_array_);
  glBindBuffer(GL_ARRAY_BUFFER, vertex_buffer_);
  glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices_.size() * sizeof(Vertex)), vertices_.data(),
               GL_STREAM_DRAW);
  glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, index_buffer_);
  glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(indices_.size() * sizeof(std::uint32_t)),
               indices_.data(), GL_STREAM_DRAW);
  // The null pointer is an offset of 0 into the bound index buffer.
  glDrawElements(GL_TRIANGLES, static_cast<GLsizei>(indices_.size()), GL_UNSIGNED_INT, nullptr);
  stats_.draw_calls += 1;
  stats_.vertices += static_cast<int>(vertices_.size());
  stats_.indices += static_cast<int>(indices_.size());
  vertices_.clear();
  indices_.clear();
}

Image Renderer::read_screen() {
  flush();
  const WindowState& window = window_state();
  Image image;
  if (!window.context) return image;
  image.width = window.framebuffer_width;
  image.height = window.framebuffer_height;
  const size_t row = static_cast<size_t>(image.width) * 4;
  std::vector<std::uint8_t> bottom_up(row * image.height);
  glBindFramebuffer(GL_FRAMEBUFFER, resolved_frame());
  glPixelStorei(GL_PACK_ALIGNMENT, 1);
  glReadPixels(0, 0, image.width, image.height, GL_RGBA, GL_UNSIGNED_BYTE, bottom_up.data());
  image.rgba.resize(bottom_up.size());
  for (int y = 0; y < image.height; ++y) {
    // GL returns the bottom row first while Image starts at the top: with height 3, output row 0
    // reads input row 2.
    const std::uint8_t* in = &bottom_up[(image.height - 1 - y) * row];
    std::uint8_t* out = &image.rgba[y * row];
    for (size_t x = 0; x < row; x += 4) {
      out[x] = in[x];
      out[x + 1] = in[x + 1];
      out[x + 2] = in[x + 2];
      out[x + 3] = 255;  // the window is opaque, whatever its surface keeps in alpha
    }
  }
  return image;
}

}  // namespace gfx::detail
