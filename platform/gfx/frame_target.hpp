#pragma once
// The window's frame drawn multisampled off-screen and resolved to the window at its end, so
// edges are smooth whatever samples the window itself was given. Not part of the API.
#include <cstdint>

namespace gfx::detail {

// Asks for frames of this many samples (1: draw straight into the window).
void want_frame_samples(int samples, bool depth);
// At the start of each frame: a target of the window's framebuffer size, when one is wanted and
// the context can multisample.
void fit_frame_target();
// What "the window" means to drawing: the frame target's framebuffer, else 0.
std::uint32_t window_framebuffer();
// Resolves what was drawn so far; returns the single-sample framebuffer holding it (0 without a
// frame target).
std::uint32_t resolved_frame();
// Copies the resolved frame into the window, before the swap.
void present_frame();
// Drops the target while its context lives.
void drop_frame_target();

}  // namespace gfx::detail
