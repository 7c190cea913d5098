/*
 * Keeps one off-screen multisampled target for the window's frame and copies its resolved picture
 * into framebuffer 0. The wanted settings come first, the target is fitted to the window as a
 * frame starts, drawing asks which framebuffer stands for the window, and presenting ends the
 * frame. Without a multisampled target, drawing goes straight to framebuffer 0 and presenting does
 * nothing.
 */
#include "platform/gfx/frame_target.hpp"

#include <memory>

#include "platform/gfx/gl.hpp"
#include "platform/gfx/handles.hpp"
#include "platform/gfx/render_target.hpp"
#include "platform/gfx/state.hpp"

namespace gfx {

namespace detail {
namespace {

struct FrameTarget {
  int samples = 1;
  bool depth = false;
  RenderTarget target;
};

FrameTarget& frame() {
  static FrameTarget state;
  return state;
}

// A target that ended up with a single sample counts as none, so each caller falls back to the
// window itself.
RenderTarget::Handle* current() {
  RenderTarget::Handle* handle = frame().target.handle();
  return handle && handle->samples > 1 ? handle : nullptr;
}

}  // namespace

void want_frame_samples(int samples, bool depth) {
  // Replacing the whole state also lets go of the current target, so the next fit builds one with
  // the new settings.
  frame() = FrameTarget{.samples = samples, .depth = depth, .target = {}};
}

void fit_frame_target() {
  FrameTarget& f = frame();
  const WindowState& window = window_state();
  if (f.samples <= 1 || window.framebuffer_width <= 0 || window.framebuffer_height <= 0) {
    f.target = RenderTarget();
    return;
  }
  if (f.target && f.target.width() == window.framebuffer_width && f.target.height() == window.framebuffer_height)
    return;
  // The old target is let go first, so a resize does not hold two multisampled buffers at once.
  f.target = RenderTarget();
  // Where the context cannot multisample, a single-sample target would only add a copy.
  if (!multisampled_targets_supported()) return;
  f.target = render_target(window.framebuffer_width, window.framebuffer_height,
                           {.samples = f.samples, .depth = f.depth});
}

std::uint32_t window_framebuffer() {
  const RenderTarget::Handle* target = current();
  return target ? target->framebuffer : 0;
}

std::uint32_t resolved_frame() {
  RenderTarget::Handle* target = current();
  if (!target) return 0;
  resolve(*target);
  return target->resolve_framebuffer;
}

void present_frame() {
  RenderTarget::Handle* target = current();
  if (!target) return;
  resolve(*target);
  // A plain copy: unlike a multisample resolve it may convert to the window's own format.
  glBindFramebuffer(GL_READ_FRAMEBUFFER, target->resolve_framebuffer);
  glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
  glBlitFramebuffer(0, 0, target->width, target->height, 0, 0, target->width, target->height,
                    GL_COLOR_BUFFER_BIT, GL_NEAREST);
  // Leaves the window bound for both reading and drawing, undoing the split binding above.
  glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

void drop_frame_target() { frame().target = RenderTarget(); }

}  // namespace detail

int frame_samples() {
  const RenderTarget::Handle* target = detail::current();
  return target ? target->samples : 1;
}

}  // namespace gfx
