/*
 * Hands out read-only spans over the embedded blobs without copying: pictures from fixed blobs,
 * data files by binary search on their name.
 */
#include "assets/art.hpp"

#include <algorithm>

#include "assets/blobs.hpp"

namespace art {

namespace {
Bytes bytes(const detail::Blob& b) { return {b.bytes, b.size}; }
}  // namespace

Bytes background_png() { return bytes(detail::background_png); }
Bytes logo_png() { return bytes(detail::logo_png); }

Bytes icon_pixels(int size) {
  switch (size) {
    case 16: return bytes(detail::icon_16);
    case 32: return bytes(detail::icon_32);
    case 64: return bytes(detail::icon_64);
    default: return {};
  }
}

std::optional<Bytes> data(std::string_view name) {
  auto files = detail::data_files;
  auto it = std::lower_bound(files.begin(), files.end(), name,
                             [](const detail::DataFile& f, std::string_view n) { return f.name < n; });
  // A missing name lands on its successor or on the end, so the end is tested before the name is
  // read.
  if (it == files.end() || it->name != name) return std::nullopt;
  return bytes(it->blob);
}

}  // namespace art
