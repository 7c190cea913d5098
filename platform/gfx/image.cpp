/*
 * Converts between PNG bytes and 8-bit RGBA pictures in memory through libpng's simplified API,
 * and saves a picture to disk. Saving encodes the whole picture first and only then touches the
 * folder. Failures come back as one error code per operation, whichever step failed.
 */
#include "platform/gfx/image.hpp"

#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <system_error>

#include "platform/os/atomic_file.hpp"

namespace gfx {

GfxResult<Image> decode_png(std::span<const std::uint8_t> bytes) {
  constexpr Error BAD = Error::unreadable_picture;
  // The size test comes first because the signature check reads 8 bytes.
  if (bytes.size() < 8 || png_sig_cmp(bytes.data(), 0, 8) != 0) return fail(BAD);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&png, bytes.data(), bytes.size())) return fail(BAD);
  // Set after the header is read, which fills in the file's own format; this asks libpng to
  // convert to RGBA.
  png.format = PNG_FORMAT_RGBA;
  // Refuse pictures whose pixels would not fit in memory sensibly (and in int arithmetic).
  if (png.width == 0 || png.height == 0 || png.width > 16384 || png.height > 16384) {
    png_image_free(&png);
    return fail(BAD);
  }
  Image image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  // At the 16384 by 16384 limit this is 2^30 bytes, still within int.
  image.rgba.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, image.rgba.data(), 0, nullptr)) {
    png_image_free(&png);
    return fail(BAD);
  }
  return image;
}

GfxResult<std::vector<std::uint8_t>> encode_png(const Image& image) {
  constexpr Error BAD = Error::unencodable_picture;
  if (image.width <= 0 || image.height <= 0 ||
      image.rgba.size() != static_cast<size_t>(image.width) * image.height * 4)
    return fail(BAD);
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // Two passes: the first only measures the encoded size, the second writes into a buffer of that
  // size and sets size to the bytes written.
  png_alloc_size_t size = 0;
  if (!png_image_write_get_memory_size(png, size, 0, image.rgba.data(), 0, nullptr)) return fail(BAD);
  std::vector<std::uint8_t> out(size);
  if (!png_image_write_to_memory(&png, out.data(), &size, 0, image.rgba.data(), 0, nullptr)) return fail(BAD);
  out.resize(size);
  return out;
}

GfxResult<void> save_png(const Image& image, const std::filesystem::path& path) {
  constexpr Error BAD = Error::unsaved_picture;
  auto bytes = encode_png(image);
  TRY(bytes);
  // Pictures of runs that were killed while saving go first.
  os::remove_temporaries(path.parent_path().empty() ? "." : path.parent_path(), os::Leftovers::of_ended_processes);
  if (!os::atomic_write(path, *bytes, false)) return fail(BAD);
  return {};
}

}  // namespace gfx
