#pragma once
// The batcher: collects vertices and indices while texture, material and camera stay the same,
// and sends them as one draw call when one of them changes. Not part of the API.
#include <cstdint>
#include <vector>

#include "platform/gfx/draw.hpp"
#include "platform/gfx/handles.hpp"
#include "platform/gfx/matrix.hpp"

namespace gfx::detail {

struct Span {
  Vertex* vertices;
  std::uint32_t* indices;
  std::uint32_t base;  // number of the first vertex, for the indices
  Vec2 white;          // texture coordinate of a white texel, for untextured drawing
};

struct CameraState {
  Matrix projection = identity();
  RenderTarget::Handle* target = nullptr;  // nullptr: the window
  int width = 0, height = 0;               // of the target, pixels
  bool three_d = false;
  float units_per_pixel = 1;
};

class Renderer {
 public:
  bool init();
  void shutdown();
  void begin_frame();
  void end_frame();

  // Room for vertices and indices drawn with this texture (0: untextured).
  Span add(std::uint32_t texture, std::uint32_t vertex_count, std::uint32_t index_count);
  // How many adds there have been, ever: what was queued last is still last while it holds.
  std::uint64_t adds() const { return adds_; }
  // Whether the texture of the last add holds premultiplied colour (a render target's): its
  // vertex colours must be premultiplied too.
  bool premultiplied() const { return premultiplied_; }
  // Drops the indices of the last add from this point on (fewer were needed).
  void trim_indices(const std::uint32_t* end) { indices_.resize(static_cast<size_t>(end - indices_.data())); }
  void set_camera(const CameraState& camera);
  const CameraState& camera() const { return camera_; }
  void set_material(const Material& material);  // empty: the default material
  // A uniform of this material is about to change: draw what used the old value.
  void uniform_changing(const Material::Handle* material);
  void clear(Colour colour);
  void flush();
  // Forgets the queued drawing (benchmarks of the layer's own CPU work).
  void discard() {
    vertices_.clear();
    indices_.clear();
  }
  Image read_screen();
  FrameStats stats() const { return stats_; }

 private:
  void bind_target();
  std::vector<Vertex> vertices_;
  std::vector<std::uint32_t> indices_;
  std::uint64_t adds_ = 0;
  std::uint32_t vertex_array_ = 0, vertex_buffer_ = 0, index_buffer_ = 0;
  std::uint32_t texture_ = 0;
  int page_ = -1;       // atlas page of texture_, or -1
  int last_page_ = 0;   // page that untextured drawing joins when the texture is not a page
  bool premultiplied_ = false;  // texture_ is blended as premultiplied colour
  Material default_material_;
  Material material_;
  CameraState camera_;
  FrameStats stats_;
};

Renderer& renderer();

inline void colour_to_bytes(Colour c, std::uint8_t out[4]) {
  const float channels[4] = {c.r, c.g, c.b, c.a};
  for (int i = 0; i < 4; ++i) {
    const float v = channels[i] * 255.0f + 0.5f;
    out[i] = !(v > 0) ? 0 : v >= 255 ? 255 : static_cast<std::uint8_t>(v);  // NaN gives 0
  }
}

}  // namespace gfx::detail
