#include "platform/gfx/atlas.hpp"

#include <algorithm>
#include <cstring>

#include "platform/gfx/gl.hpp"
#include "platform/gfx/state.hpp"

namespace gfx::detail {

namespace {
constexpr int WHITE_BLOCK = 4;  // texels; untextured drawing samples its middle
constexpr int BORDER = 1;       // transparent texels around each glyph for linear filtering
}  // namespace

Atlas& atlas() {
  static Atlas instance;
  return instance;
}

int Atlas::add_page() {
  auto page = std::make_unique<AtlasPage>();
  page->pixels.assign(static_cast<size_t>(AtlasPage::SIZE) * AtlasPage::SIZE * 2, 0);
  for (int y = 0; y < AtlasPage::SIZE; ++y)
    for (int x = 0; x < AtlasPage::SIZE; ++x) page->pixels[(static_cast<size_t>(y) * AtlasPage::SIZE + x) * 2] = 255;
  for (int y = 0; y < WHITE_BLOCK; ++y)
    for (int x = 0; x < WHITE_BLOCK; ++x) page->pixels[(static_cast<size_t>(y) * AtlasPage::SIZE + x) * 2 + 1] = 255;
  page->shelf_x = WHITE_BLOCK;
  page->shelf_height = WHITE_BLOCK;
  page->dirty_top = 0;
  page->dirty_bottom = WHITE_BLOCK;
  const float middle = (WHITE_BLOCK / 2.0f) / AtlasPage::SIZE;
  page->white_uv = {middle, middle};
  pages_.push_back(std::move(page));
  return static_cast<int>(pages_.size()) - 1;
}

AtlasSlot Atlas::allocate(int w, int h) {
  const int bw = w + 2 * BORDER, bh = h + 2 * BORDER;
  if (bw > AtlasPage::SIZE || bh > AtlasPage::SIZE) return {};
  if (pages_.empty()) add_page();
  AtlasPage* page = pages_.back().get();
  if (page->shelf_x + bw > AtlasPage::SIZE) {  // open the next shelf
    page->shelf_y += page->shelf_height;
    page->shelf_x = 0;
    page->shelf_height = 0;
  }
  if (page->shelf_y + bh > AtlasPage::SIZE) {
    add_page();
    page = pages_.back().get();
  }
  AtlasSlot slot{static_cast<int>(pages_.size()) - 1, page->shelf_x + BORDER, page->shelf_y + BORDER};
  page->shelf_x += bw;
  page->shelf_height = std::max(page->shelf_height, bh);
  return slot;
}

void Atlas::put(const AtlasSlot& slot, int w, int h, const std::uint8_t* alpha, int pitch) {
  if (slot.page < 0 || w <= 0 || h <= 0) return;
  AtlasPage& page = *pages_[slot.page];
  for (int row = 0; row < h; ++row) {
    std::uint8_t* out = &page.pixels[(static_cast<size_t>(slot.y + row) * AtlasPage::SIZE + slot.x) * 2];
    const std::uint8_t* in = alpha + static_cast<std::ptrdiff_t>(row) * pitch;
    for (int x = 0; x < w; ++x) out[x * 2 + 1] = in[x];
  }
  page.dirty_top = std::min(page.dirty_top, slot.y);
  page.dirty_bottom = std::max(page.dirty_bottom, slot.y + h);
}

std::uint32_t Atlas::texture(int index) {
  AtlasPage& page = *pages_[index];
  if (!window_state().context) return 0;
  const std::uint32_t generation = window_state().generation;
  if (page.texture == 0 || page.texture_generation != generation) {
    page.texture = new_texture(GL_LUMINANCE_ALPHA, AtlasPage::SIZE, AtlasPage::SIZE, GL_LUMINANCE_ALPHA,
                               page.pixels.data());
    page.texture_generation = generation;
    page.dirty_top = AtlasPage::SIZE;
    page.dirty_bottom = 0;
  } else if (page.dirty_top < page.dirty_bottom) {
    glBindTexture(GL_TEXTURE_2D, page.texture);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, 0, page.dirty_top, AtlasPage::SIZE, page.dirty_bottom - page.dirty_top,
                    GL_LUMINANCE_ALPHA, GL_UNSIGNED_BYTE,
                    &page.pixels[static_cast<size_t>(page.dirty_top) * AtlasPage::SIZE * 2]);
    page.dirty_top = AtlasPage::SIZE;
    page.dirty_bottom = 0;
  }
  return page.texture;
}

int Atlas::page_of_texture(std::uint32_t texture) const {
  if (texture == 0) return -1;
  for (size_t i = 0; i < pages_.size(); ++i)
    if (pages_[i]->texture == texture && pages_[i]->texture_generation == window_state().generation)
      return static_cast<int>(i);
  return -1;
}

void Atlas::drop_textures() {
  for (auto& page : pages_) {
    if (page->texture != 0 && context_alive(page->texture_generation)) {
      const GLuint name = page->texture;
      glDeleteTextures(1, &name);
    }
    page->texture = 0;
    page->dirty_top = 0;
    page->dirty_bottom = AtlasPage::SIZE;
  }
}

}  // namespace gfx::detail
