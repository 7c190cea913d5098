#pragma once
// Glyph atlas pages shared by every font and size, so text and untextured shapes can share one
// texture and one draw call. Each page keeps a white block for untextured drawing. The pixels
// live on the CPU (measuring needs no window); the GPU copy is made and updated when drawn.
#include <cstdint>
#include <memory>
#include <vector>

#include "platform/gfx/types.hpp"

namespace gfx::detail {

struct AtlasPage {
  static constexpr int SIZE = 2048;
  std::vector<std::uint8_t> pixels;  // luminance-alpha pairs
  int shelf_y = 0;                   // top of the open shelf
  int shelf_x = 0;                   // next free column in the open shelf
  int shelf_height = 0;
  int dirty_top = SIZE, dirty_bottom = 0;  // rows changed since the last upload
  std::uint32_t texture = 0;
  std::uint32_t texture_generation = 0;
  Vec2 white_uv;
};

struct AtlasSlot {
  int page = -1;
  int x = 0, y = 0;
};

class Atlas {
 public:
  // Room for a w x h bitmap (with a transparent border); the pixels are then written with put.
  AtlasSlot allocate(int w, int h);
  void put(const AtlasSlot& slot, int w, int h, const std::uint8_t* alpha, int pitch);
  void ensure_page() {
    if (pages_.empty()) add_page();
  }
  AtlasPage& page(int index) { return *pages_[index]; }
  int page_count() const { return static_cast<int>(pages_.size()); }
  // The page's GL texture, created or brought up to date now. Needs the context.
  std::uint32_t texture(int index);
  // The page whose texture this is, or -1.
  int page_of_texture(std::uint32_t texture) const;
  // Forgets the GL textures (the context that held them is gone).
  void drop_textures();

 private:
  int add_page();
  std::vector<std::unique_ptr<AtlasPage>> pages_;
};

Atlas& atlas();

}  // namespace gfx::detail
