/*
 * Creates offscreen framebuffers that end up as a texture, with optional depth and multisampling.
 * A single-sampled target draws straight into its texture; a multisampled one draws into a
 * renderbuffer, and resolve must copy that into the texture before the texture shows the drawing.
 * Creation falls back to one sample when multisampling is unavailable or the framebuffer does not
 * complete. Building and resolving both leave framebuffer 0 bound, so a caller drawing into a
 * target has to bind it again.
 */
#include "platform/gfx/render_target.hpp"

#include "platform/gfx/gl.hpp"
#include "platform/gfx/handles.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/gfx/state.hpp"

namespace gfx {

namespace detail {
std::shared_ptr<Texture::Handle> make_texture(int width, int height, const std::uint8_t* rgba);

void resolve(RenderTarget::Handle& target) {
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target.framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, target.resolve_framebuffer);
  // Both rectangles are the same size, as GL requires when the source is multisampled; the blit
  // combines each pixel's samples into one.
  glBlitFramebuffer(0, 0, target.width, target.height, 0, 0, target.width, target.height, GL_COLOR_BUFFER_BIT,
                    GL_NEAREST);
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

namespace {
// Builds the target's buffers; false when the framebuffer is incomplete.
bool build(RenderTarget::Handle& t, bool depth) {
  // The target's texture must already be set, since it is attached below in either case.
  glGenFramebuffers(1, &t.framebuffer);
  glBindFramebuffer(GL_FRAMEBUFFER, t.framebuffer);
  if (t.samples > 1) {
    glGenRenderbuffers(1, &t.colour_buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, t.colour_buffer);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_RGBA8, t.width, t.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.colour_buffer);
  } else {
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture.id(), 0);
  }
  if (depth) {
    glGenRenderbuffers(1, &t.depth_buffer);
    glBindRenderbuffer(GL_RENDERBUFFER, t.depth_buffer);
    // Depth needs the same sample count as colour, or the framebuffer is incomplete.
    if (t.samples > 1)
      glRenderbufferStorageMultisample(GL_RENDERBUFFER, t.samples, GL_DEPTH_COMPONENT24, t.width, t.height);
    else
      glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, t.width, t.height);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, t.depth_buffer);
  }
  // Checked while the drawing framebuffer is still bound; the resolve framebuffer gets its own
  // check below.
  bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  if (t.samples > 1) {
    glGenFramebuffers(1, &t.resolve_framebuffer);
    glBindFramebuffer(GL_FRAMEBUFFER, t.resolve_framebuffer);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, t.texture.id(), 0);
    complete = complete && glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
  }
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
  return complete;
}

std::shared_ptr<RenderTarget::Handle> make_target(int width, int height, int samples, bool depth) {
  auto handle = std::make_shared<RenderTarget::Handle>();
  handle->width = width;
  handle->height = height;
  handle->samples = samples;
  // Set before build, so that the destructor can clean up after a failed one.
  handle->generation = window_state().generation;
  auto texture = make_texture(width, height, nullptr);
  // Translucent drawing leaves colour times coverage in the target (see Renderer::flush).
  mark_premultiplied(*texture);
  handle->texture = Texture(texture);
  // Dropping the handle deletes whatever buffers build had already made.
  if (!build(*handle, depth)) return nullptr;
  return handle;
}

struct Support {
  std::uint32_t generation = 0;
  bool multisampled = false;
};
}  // namespace
}  // namespace detail

RenderTarget::Handle::~Handle() {
  if (!detail::context_alive(generation)) return;
  // Names that were never generated are 0, which GL's delete calls ignore. The colour texture is
  // released through its own handle.
  const GLuint framebuffers[] = {framebuffer, resolve_framebuffer};
  const GLuint renderbuffers[] = {colour_buffer, depth_buffer};
  glDeleteFramebuffers(2, framebuffers);
  glDeleteRenderbuffers(2, renderbuffers);
}

int RenderTarget::width() const { return handle_ ? handle_->width : 0; }
int RenderTarget::height() const { return handle_ ? handle_->height : 0; }
int RenderTarget::samples() const { return handle_ ? handle_->samples : 0; }
const Texture& RenderTarget::texture() const {
  // Gives an empty target something lasting to return a reference to.
  static const Texture none;
  return handle_ ? handle_->texture : none;
}

// Asked of the context itself: ES 3 guarantees multisampled renderbuffers, but a 4-sample
// colour and depth framebuffer must also really complete.
bool multisampled_targets_supported() {
  static detail::Support support;
  const auto& window = detail::window_state();
  if (!window.context) return false;
  // The answer is kept per context: a new generation asks again, otherwise the stored result is
  // returned.
  if (support.generation != window.generation) {
    support.generation = window.generation;
    GLint max_samples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
    // The 4 by 4 trial target is destroyed at the end of this statement.
    support.multisampled = max_samples >= 4 && detail::make_target(4, 4, 4, true) != nullptr;
  }
  return support.multisampled;
}

RenderTarget render_target(int width, int height, RenderTargetParams params) {
  if (!detail::window_state().context || width <= 0 || height <= 0) return RenderTarget();
  // Comes first because creating a target changes the texture and framebuffer bindings.
  detail::renderer().flush();
  int samples = params.samples > 1 && multisampled_targets_supported() ? params.samples : 1;
  GLint max_samples = 1;
  glGetIntegerv(GL_MAX_SAMPLES, &max_samples);
  // A request for 16 samples where the context allows 8 becomes 8.
  if (samples > max_samples) samples = max_samples;
  auto handle = detail::make_target(width, height, samples, params.depth);
  // Even an allowed sample count may give an incomplete framebuffer, so one sample is tried before
  // giving up with an empty target.
  if (!handle && samples > 1) handle = detail::make_target(width, height, 1, params.depth);
  return handle ? RenderTarget(std::move(handle)) : RenderTarget();
}

}  // namespace gfx
