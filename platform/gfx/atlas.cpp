/*
 * Packs glyph coverage into fixed-size pages in memory and keeps a GL texture of each page in
 * step. add fills the last page shelf by shelf and widens its dirty row range; texture later
 * uploads just those rows, or the whole page when it has no texture of the current context
 * generation. As the memory copy outlives the textures, a lost context costs an upload but no new
 * rasterising.
 */
#include "platform/gfx/atlas.hpp"

#include <algorithm>

#include "platform/gfx/gl.hpp"
#include "platform/gfx/state.hpp"

namespace gfx::detail {

namespace {
constexpr int WHITE_BLOCK = 4;  // texels; untextured drawing samples its middle
constexpr int BORDER = 1;       // transparent texels around each glyph for linear filtering

// One coverage byte a texel, sampled as (1, 1, 1, coverage): half the memory of a
// luminance-alpha page on both sides, and the same colour in the shader.
GLuint new_coverage_texture(const std::uint8_t* coverage) {
  // The swizzle calls below act on the bound texture, so new_texture has to leave the new one
  // bound.
  const GLuint name = new_texture(GL_R8, AtlasPage::WIDTH, AtlasPage::HEIGHT, GL_RED, coverage);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_R, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_G, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_B, GL_ONE);
  glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_SWIZZLE_A, GL_RED);
  return name;
}
}  // namespace

Atlas& atlas() {
  static Atlas instance;
  return instance;
}

// Takes no lock: callers already hold lock_, which is not recursive. The zero fill is what makes
// glyph borders transparent, as add never writes them.
AtlasPage& Atlas::add_page() {
  auto page = std::make_unique<AtlasPage>();
  page->coverage.assign(static_cast<size_t>(AtlasPage::WIDTH) * AtlasPage::HEIGHT, 0);
  for (int y = 0; y < WHITE_BLOCK; ++y)
    std::fill_n(&page->coverage[static_cast<size_t>(y) * AtlasPage::WIDTH], WHITE_BLOCK, std::uint8_t{255});
  page->shelf_x = WHITE_BLOCK;
  page->shelf_height = WHITE_BLOCK;
  page->dirty_top = 0;
  page->dirty_bottom = WHITE_BLOCK;
  pages_.push_back(std::move(page));
  return *pages_.back();
}

void Atlas::ensure_page() {
  const std::lock_guard guard(lock_);
  if (pages_.empty()) add_page();
}

Vec2 Atlas::white_uv() {
  // Texel position 2 lies between texels 1 and 2 of the block, both white, so linear filtering
  // still reads full coverage.
  constexpr float middle = WHITE_BLOCK / 2.0f;
  return {middle / AtlasPage::WIDTH, middle / AtlasPage::HEIGHT};
}

AtlasSlot Atlas::add(int w, int h, const std::uint8_t* alpha, int pitch) {
  const int bw = w + 2 * BORDER, bh = h + 2 * BORDER;
  if (w <= 0 || h <= 0 || bw > AtlasPage::WIDTH || bh > AtlasPage::HEIGHT) return {};
  const std::lock_guard guard(lock_);
  AtlasPage* page = pages_.empty() ? &add_page() : pages_.back().get();
  if (page->shelf_x + bw > AtlasPage::WIDTH) {  // open the next shelf
    page->shelf_y += page->shelf_height;
    page->shelf_x = 0;
    page->shelf_height = 0;
  }
  // Only the last page is ever filled, so space left on earlier ones stays unused.
  if (page->shelf_y + bh > AtlasPage::HEIGHT) page = &add_page();
  // On a fresh page a 10 x 12 glyph takes 12 x 14 texels from column 4: its slot is (5, 1),
  // shelf_x becomes 16 and shelf_height 14.
  const AtlasSlot slot{static_cast<int>(pages_.size()) - 1, page->shelf_x + BORDER, page->shelf_y + BORDER};
  page->shelf_x += bw;
  page->shelf_height = std::max(page->shelf_height, bh);
  for (int row = 0; row < h; ++row)
    std::copy_n(alpha + static_cast<std::ptrdiff_t>(row) * pitch, w,
                &page->coverage[static_cast<size_t>(slot.y + row) * AtlasPage::WIDTH + slot.x]);
  page->dirty_top = std::min(page->dirty_top, slot.y);
  page->dirty_bottom = std::max(page->dirty_bottom, slot.y + h);
  return slot;
}

std::uint32_t Atlas::texture(int index) {
  const std::lock_guard guard(lock_);
  AtlasPage& page = *pages_[index];
  if (!window_state().context) return 0;
  const std::uint32_t generation = window_state().generation;
  if (page.texture == 0 || page.texture_generation != generation) {
    page.texture = new_coverage_texture(page.coverage.data());
    page.texture_generation = generation;
    // An empty range, from which min and max in add start afresh with the next glyph's rows.
    page.dirty_top = AtlasPage::HEIGHT;
    page.dirty_bottom = 0;
  } else if (page.dirty_top < page.dirty_bottom) {
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirty_top, AtlasPage::WIDTH, page.dirty_bottom - page.dirty_top,
                    GL_RED, GL_UNSIGNED_BYTE, &page.coverage[static_cast<size_t>(page.dirty_top) * AtlasPage::WIDTH]);
    page.dirty_top = AtlasPage::HEIGHT;
    page.dirty_bottom = 0;
  }
  return page.texture;
}

int Atlas::page_of_texture(std::uint32_t texture) const {
  if (texture == 0) return -1;
  const std::lock_guard guard(lock_);
  // A new context can hand out the same names again, so the generation has to match too.
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->texture == texture && pages_[i]->texture_generation == window_state().generation)
      return static_cast<int>(i);
  return -1;
}

void Atlas::drop_textures() {
  const std::lock_guard guard(lock_);
  for (auto& page : pages_) {
    // A name from a dead context may now belong to another texture, so it is forgotten without
    // being deleted.
    if (page->texture != 0 && context_alive(page->texture_generation)) {
      const GLuint name = page->texture;
      glDeleteTextures(1, &name);
    }
    page->texture = 0;
    page->dirty_top = 0;
    page->dirty_bottom = AtlasPage::HEIGHT;
  }
}

}  // namespace gfx::detail
