#pragma once
// Glyph atlas pages shared by every font and size, so text and untextured shapes can share one
// texture and one draw call. Each page keeps a white block for untextured drawing. The coverage
// lives on the CPU (measuring needs no window), one byte a texel; the GPU copy is made and
// updated when drawn, and samples as white with that coverage as alpha.
// Fonts may be rasterised on another thread while the main thread draws, so every operation
// takes the atlas's lock.
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/gfx/types.hpp"

namespace gfx::detail {

struct AtlasPage {
  // Every glyph the launcher's screen warms at a display scale of 1 fits in 1024 rows with room
  // to spare; larger scales open more pages.
  static constexpr int WIDTH = 2048;
  static constexpr int HEIGHT = 1024;
  std::vector<std::uint8_t> coverage;  // WIDTH x HEIGHT, row by row
  int shelf_y = 0;                     // top of the open shelf
  int shelf_x = 0;                     // next free column in the open shelf
  int shelf_height = 0;
  int dirty_top = HEIGHT, dirty_bottom = 0;  // rows changed since the last upload
  std::uint32_t texture = 0;
  std::uint32_t texture_generation = 0;
};

struct AtlasSlot {
  int page = -1;
  int x = 0, y = 0;
};

class Atlas {
 public:
  // Copies a w x h coverage bitmap into the atlas (with a transparent border) and says where
  // it went; page -1 when it can never fit.
  AtlasSlot add(int w, int h, const std::uint8_t* alpha, int pitch);
  void ensure_page();
  // Texture coordinates inside every page's white block.
  static Vec2 white_uv();
  // The page's GL texture, created or brought up to date now. Needs the context.
  std::uint32_t texture(int index);
  // The page whose texture this is, or -1.
  int page_of_texture(std::uint32_t texture) const;
  // Forgets the GL textures (the context that held them is gone).
  void drop_textures();

 private:
  AtlasPage& add_page();
  mutable std::mutex lock_;
  std::vector<std::unique_ptr<AtlasPage>> pages_;
};

Atlas& atlas();

}  // namespace gfx::detail
