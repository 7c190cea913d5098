/*
 * Creates textures from pixels or PNG data, sets their sampling, and deletes the GL name when the
 * last handle goes. Each handle keeps the generation of the context it was made in, because a
 * later context can hand out the same number for another texture. A separate list of premultiplied
 * textures lets the renderer, which is given only a GL name, choose the right blending.
 */
#include "platform/gfx/texture.hpp"

#include <algorithm>
#include <utility>
#include <vector>

#include "platform/gfx/gl.hpp"
#include "platform/gfx/handles.hpp"
#include "platform/gfx/renderer.hpp"
#include "platform/gfx/state.hpp"

namespace gfx {

namespace detail {
namespace {
// GL names (with their context's generation) of the live premultiplied textures: a handful of
// render targets, looked up only when the drawn texture changes.
std::vector<std::pair<std::uint32_t, std::uint32_t>>& premultiplied_names() {
  static std::vector<std::pair<std::uint32_t, std::uint32_t>> names;
  return names;
}
}  // namespace

// Call this once name and generation are set: the pair is copied here, and the destructor finds
// the entry by the same two values.
void mark_premultiplied(Texture::Handle& texture) {
  texture.premultiplied = true;
  premultiplied_names().emplace_back(texture.name, texture.generation);
}

bool is_premultiplied(std::uint32_t texture_name) {
  const auto& names = premultiplied_names();
  return std::ranges::find(names, std::pair{texture_name, window_state().generation}) != names.end();
}
}  // namespace detail

Texture::Handle::~Handle() {
  // The entry goes even when the context is already gone; only the GL deletion below depends on a
  // live one.
  if (premultiplied) std::erase(detail::premultiplied_names(), std::pair{name, generation});
  if (owned && name != 0 && detail::context_alive(generation)) {
    const GLuint n = name;
    glDeleteTextures(1, &n);
  }
}

int Texture::width() const { return handle_ ? handle_->width : 0; }
int Texture::height() const { return handle_ ? handle_->height : 0; }
std::uint32_t Texture::id() const { return handle_ ? handle_->name : 0; }
bool Texture::premultiplied() const { return handle_ && handle_->premultiplied; }

void Texture::set_filter(Filter filter) const {
  if (!handle_ || !detail::context_alive(handle_->generation)) return;
  // The filter belongs to the texture, not the batch, so triangles already queued must be drawn
  // before it changes.
  detail::renderer().flush();
  const GLint mode = filter == Filter::Nearest ? GL_NEAREST : GL_LINEAR;
  glBindTexture(GL_TEXTURE_2D, handle_->name);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mode);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mode);
}

namespace detail {
// An empty RGBA texture with the layer's default sampling, or with these pixels.
std::shared_ptr<Texture::Handle> make_texture(int width, int height, const std::uint8_t* rgba) {
  auto handle = std::make_shared<Texture::Handle>();
  handle->name = new_texture(GL_RGBA8, width, height, GL_RGBA, rgba);
  handle->width = width;
  handle->height = height;
  handle->generation = window_state().generation;
  return handle;
}
}  // namespace detail

Texture texture_from_image(const Image& image) {
  // The byte count must match exactly, as the upload reads width * height * 4 bytes: a 2 by 3
  // image needs 24.
  if (!detail::window_state().context || image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return Texture();
  return Texture(detail::make_texture(image.width, image.height, image.rgba.data()));
}

GfxResult<Texture> load_texture_png(std::span<const std::uint8_t> bytes) {
  auto image = decode_png(bytes);
  TRY(image);
  Texture texture = texture_from_image(*image);
  // An empty texture becomes an error, so a successful result holds a usable one.
  if (!texture) return fail(Error::no_context);
  return texture;
}

}  // namespace gfx
