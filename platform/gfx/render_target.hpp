#pragma once
// Off-screen targets to draw into and then sample as a texture.
#include <memory>

#include "platform/gfx/texture.hpp"

namespace gfx {

struct RenderTargetParams {
  int samples = 1;     // 4 gives multisampling, resolved for sampling at the end of each use
  bool depth = false;  // a depth buffer for 3-D drawing
};

class RenderTarget {
 public:
  struct Handle;
  RenderTarget() = default;
  explicit RenderTarget(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

  int width() const;
  int height() const;
  int samples() const;  // what the target really has
  // The resolved colour, premultiplied by alpha (drawn as such); stored bottom row first, so
  // draw it with flip_y.
  const Texture& texture() const;
  explicit operator bool() const { return handle_ != nullptr; }
  Handle* handle() const { return handle_.get(); }

 private:
  std::shared_ptr<Handle> handle_;
};

// Whether the context can render into multisampled targets (4 samples).
bool multisampled_targets_supported();

// A request for more than one sample gets 1 when multisampled targets are not supported.
RenderTarget render_target(int width, int height, RenderTargetParams params = {});

}  // namespace gfx
