#pragma once
// GPU textures. Copies share one texture; it is freed with the last copy.
#include <cstdint>
#include <memory>
#include <span>

#include "platform/gfx/image.hpp"
#include "platform/gfx/error.hpp"

namespace gfx {

enum class Filter { Linear, Nearest };

class Texture {
 public:
  struct Handle;
  Texture() = default;
  explicit Texture(std::shared_ptr<Handle> handle) : handle_(std::move(handle)) {}

  int width() const;
  int height() const;
  std::uint32_t id() const;  // what a Mesh's `texture` names; 0 for an empty texture
  explicit operator bool() const { return handle_ != nullptr; }
  void set_filter(Filter filter) const;  // Linear by default
  // Colour stored already multiplied by alpha, as in a render target's texture; such textures
  // are drawn with premultiplied blending. Pictures (PNG, images) keep straight alpha.
  bool premultiplied() const;

 private:
  std::shared_ptr<Handle> handle_;
};

// Needs the window's context (inside `run`).
Texture texture_from_image(const Image& image);
GfxResult<Texture> load_texture_png(std::span<const std::uint8_t> bytes);

}  // namespace gfx
