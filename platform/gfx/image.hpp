#pragma once
// CPU-side pictures: PNG decoding and encoding, and the window icon. Usable without a window.
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

#include "platform/gfx/error.hpp"

namespace gfx {

// 8-bit RGBA, rows top to bottom, width * height * 4 bytes.
struct Image {
  int width = 0;
  int height = 0;
  std::vector<std::uint8_t> rgba;
};

// The built-in window icon: square RGBA images of 16, 32 and 64 pixels.
struct Icon {
  Image x16, x32, x64;
};

// Any PNG colour type and bit depth, converted to 8-bit RGBA.
GfxResult<Image> decode_png(std::span<const std::uint8_t> bytes);
// RGBA PNG bytes of the image.
GfxResult<std::vector<std::uint8_t>> encode_png(const Image& image);
// Writes the PNG under a temporary name beside the file and renames it over the file. The folder
// must exist.
GfxResult<void> save_png(const Image& image, const std::filesystem::path& path);

}  // namespace gfx
