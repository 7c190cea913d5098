#pragma once
// The window and its frame loop.
#include <functional>
#include <optional>
#include <string>

#include "platform/gfx/image.hpp"

namespace gfx {

struct WindowConfig {
  std::string title{};
  int width = 800;   // logical points
  int height = 600;  // logical points
  bool high_dpi = false;
  int sample_count = 1;  // multisampling of the frames; falls back to 1 when the context cannot
  bool fullscreen = false;
  bool resizable = false;
  std::optional<Icon> icon{};
  bool vsync = true;
  // A depth buffer for the window's frames, needed only by 3-D drawing straight into the window
  // (render targets have their own). Without it 4-sample frames need 16 bytes a pixel less.
  bool depth = false;
  // Called once the window exists, before its graphics context is made (which takes the
  // driver the longest), with the window's display scale; lets other threads start on work
  // that depends on it, such as rasterising glyphs.
  std::function<void(float display_scale)> opened{};
};

// Called once per frame; returns false to end the loop.
using FrameTask = std::function<bool()>;

// Opens the window with the back end's context (OpenGL ES 3 through EGL, also on X11, or
// desktop OpenGL 4.1 core) and calls the task once per frame until it returns false or the
// window is closed; then destroys the task, closes the window and returns true.
// Returns false at once when no window or context can be created. Main thread only; one window.
bool run(const WindowConfig& config, FrameTask task);

// False while the window is minimised or hidden: the loop then shows nothing, sleeps up to a
// quarter second between frames and drops whatever the task draws, so the task can skip it.
bool window_shown();

// Samples of the frames the window shows: the configured count when drawn multisampled, else 1.
int frame_samples();

// Replaces the window's icon (the largest image is used).
void set_window_icon(const Image& image);
// Raises the window and takes the input focus from other applications.
void raise_window();

}  // namespace gfx
