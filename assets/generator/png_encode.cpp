/*
 * Turns packed 8-bit RGB or RGBA rows into a complete PNG held in memory. libpng hands its output
 * to a callback that appends to a vector, and its errors jump back to the setjmp point, where they
 * become a C++ exception. Settings must be made before png_write_info, which precedes the rows and
 * the end.
 */
#include "png_encode.hpp"

#include <png.h>
#include <zlib.h>

#include <stdexcept>

namespace artgen {

namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// A vector needs no flushing, but with a null here libpng would fall back to its stdio flush on
// the io pointer.
void no_flush(png_structp) {}

}  // namespace

std::vector<std::uint8_t> encode_png(int width, int height, int channels, const std::vector<std::uint8_t>& pixels) {
  if ((channels != 3 && channels != 4) || pixels.size() != std::size_t(width) * height * channels)
    throw std::invalid_argument("encode_png: pixel buffer does not match its size");
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (!info) throw std::runtime_error("encode_png: out of memory");
  std::vector<std::uint8_t> out;
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    throw std::runtime_error("encode_png: libpng failed");
  }
  png_set_write_fn(png, &out, append, no_flush);
  png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
               channels == 4 ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  // Level 4 with filtered-data strategy: nearly the size of level 6 at a third of the time.
  png_set_compression_level(png, 4);
  png_set_compression_strategy(png, Z_FILTERED);
  png_write_info(png, info);
  // One pointer per row into the caller's buffer, so no pixels are copied here.
  std::vector<png_bytep> rows(static_cast<std::size_t>(height));
  for (int y = 0; y < height; ++y)
    rows[std::size_t(y)] = const_cast<png_bytep>(pixels.data() + std::size_t(y) * width * channels);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return out;
}

}  // namespace artgen
