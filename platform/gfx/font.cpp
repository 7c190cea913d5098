/*
 * Loads scalable faces through FreeType and rasterises their glyphs on demand into the shared
 * atlas. A font's handle owns the file bytes, the face and one glyph cache per pixel size; a
 * lookup picks the cache for a size, then fills the glyph's entry the first time it is asked for.
 * Warming runs the same lookup ahead of drawing. Making and dropping faces goes through one lock,
 * since all of them share a single library instance.
 */
#include <cmath>
#include <fstream>
#include <iterator>
#include <mutex>

#include "platform/gfx/font_cache.hpp"
#include "platform/gfx/state.hpp"
#include "platform/gfx/utf8.hpp"

namespace gfx {

namespace embedded {
extern const std::uint8_t default_font[];
extern const std::size_t default_font_size;
}  // namespace embedded

namespace {
FT_Library library() {
  static FT_Library instance = [] {
    FT_Library l = nullptr;
    return FT_Init_FreeType(&l) == 0 ? l : nullptr;
  }();
  return instance;
}

// FreeType lets threads share the library only if faces are made and dropped one at a time;
// glyphs of different faces may be rasterised at the same time.
std::mutex& faces_lock() {
  static std::mutex lock;
  return lock;
}
}  // namespace

namespace detail {
std::uint16_t raster_size(std::uint16_t font_size) {
  // Rounds up, so size 15 at a dpi of 1.5 gives 22.5 and then 23 pixels; the clamp keeps the cast
  // within 16 bits.
  const double pixels = std::ceil(static_cast<double>(font_size) * window_state().dpi);
  return pixels >= 65535 ? 65535 : pixels <= 0 ? 0 : static_cast<std::uint16_t>(pixels);
}
}  // namespace detail

Font::Handle::~Handle() {
  if (!face) return;
  const std::lock_guard guard(faces_lock());
  FT_Done_Face(face);
}

detail::SizeCache& Font::Handle::cache(std::uint16_t pixel_size) {
  // Text tends to ask for one size repeatedly, so the last one skips the map. The raw pointer
  // survives rehashing because the map holds each cache through a unique_ptr.
  if (last_cache && last_size == pixel_size) return *last_cache;
  auto& slot = sizes[pixel_size];
  if (!slot) slot = std::make_unique<detail::SizeCache>();
  last_size = pixel_size;
  last_cache = slot.get();
  return *slot;
}

const detail::Glyph& Font::Handle::glyph(detail::SizeCache& cache, std::uint16_t pixel_size, char32_t code_point) {
  detail::Glyph& glyph = code_point < 128 ? cache.ascii[code_point] : cache.other[code_point];
  if (glyph.ready) return glyph;
  // Set before the work that can fail: a glyph that cannot be loaded stays blank with no advance
  // and is not tried again.
  glyph.ready = true;
  if (face_size != pixel_size) {
    if (FT_Set_Pixel_Sizes(face, 0, pixel_size) != 0) return glyph;
    face_size = pixel_size;
  }
  if (FT_Load_Char(face, code_point, FT_LOAD_RENDER | FT_LOAD_TARGET_LIGHT) != 0) return glyph;
  const FT_GlyphSlot slot = face->glyph;
  const FT_Bitmap& bitmap = slot->bitmap;
  // FreeType gives the advance in 64ths of a pixel, so 640 means 10 pixels.
  glyph.advance = static_cast<float>(slot->advance.x) / 64.0f;
  glyph.left = slot->bitmap_left;
  glyph.top = slot->bitmap_top;
  glyph.width = static_cast<int>(bitmap.width);
  glyph.height = static_cast<int>(bitmap.rows);
  // A space has an advance but no bitmap, so it takes no atlas room.
  if (glyph.width > 0 && glyph.height > 0 && bitmap.pixel_mode == FT_PIXEL_MODE_GRAY) {
    glyph.slot = detail::atlas().add(glyph.width, glyph.height, bitmap.buffer, bitmap.pitch);
  }
  return glyph;
}

void Font::warm(std::string_view characters, std::uint16_t pixel_size) const {
  if (!handle_ || pixel_size == 0) return;
  detail::SizeCache& cache = handle_->cache(pixel_size);
  for (size_t i = 0; i < characters.size();) handle_->glyph(cache, pixel_size, detail::next_code_point(characters, i));
}

GfxResult<Font> load_ttf_font(std::span<const std::uint8_t> bytes) {
  constexpr Error BAD = Error::unreadable_font;
  if (!library() || bytes.empty()) return fail(BAD);
  auto handle = std::make_shared<Font::Handle>();
  // FreeType does not copy a memory face's data, so the handle keeps its own copy for as long as
  // the face lives.
  handle->bytes.assign(bytes.begin(), bytes.end());
  FT_Error error = 0;
  {
    // The lock must be released before the failure returns below, because dropping the handle may
    // take it again in the destructor.
    const std::lock_guard guard(faces_lock());
    error = FT_New_Memory_Face(library(), handle->bytes.data(), static_cast<FT_Long>(handle->bytes.size()), 0,
                               &handle->face);
  }
  if (error != 0) {
    handle->face = nullptr;
    return fail(BAD);
  }
  if (!FT_IS_SCALABLE(handle->face)) return fail(BAD);
  return Font(std::move(handle));
}

GfxResult<Font> load_ttf_font_file(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return fail(Error::unreadable_font);
  const std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  return load_ttf_font(bytes);
}

const Font& default_font() {
  static const Font font = [] {
    auto loaded = load_ttf_font({embedded::default_font, embedded::default_font_size});
    return loaded ? *loaded : Font();
  }();
  return font;
}

}  // namespace gfx
