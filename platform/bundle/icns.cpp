/*
 * Walks the entries of an icon file once and copies out the PNG whose header claims the largest
 * area; a malformed entry length ends the walk but keeps the best picture found before it.
 */
#include "platform/bundle/icns.hpp"

#include <algorithm>
#include <cstring>

namespace bundle {
namespace {

constexpr std::uint8_t png_signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};

std::uint32_t big_endian(std::span<const std::uint8_t> bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
         std::uint32_t(bytes[at + 3]);
}

// Width times height from the PNG's IHDR chunk, or 0 when the data is not a PNG.
std::uint64_t png_area(std::span<const std::uint8_t> data) {
  // 24 bytes reach through the height: signature 8, chunk length 4, type 4, width 4, height 4.
  if (data.size() < 24 || std::memcmp(data.data(), png_signature, 8) != 0) return 0;
  if (std::memcmp(data.data() + 12, "IHDR", 4) != 0) return 0;
  return std::uint64_t(big_endian(data, 16)) * big_endian(data, 20);
}

}  // namespace

std::optional<std::vector<std::uint8_t>> largest_png(std::span<const std::uint8_t> icns) {
  if (icns.size() < 8 || std::memcmp(icns.data(), "icns", 4) != 0) return std::nullopt;
  std::size_t end = std::min<std::size_t>(icns.size(), big_endian(icns, 4));
  std::span<const std::uint8_t> best;
  std::uint64_t best_area = 0;
  for (std::size_t at = 8; at + 8 <= end;) {
    std::uint32_t length = big_endian(icns, at + 4);
    // The length counts its own 8-byte header: at offset 8, a length of 108 means 100 data bytes
    // and a next entry at 116. Below 8 the subtraction would wrap.
    if (length < 8 || length > end - at) break;
    auto data = icns.subspan(at + 8, length - 8);
    if (std::uint64_t area = png_area(data); area > best_area) {
      best_area = area;
      best = data;
    }
    at += length;
  }
  if (best.empty()) return std::nullopt;
  return std::vector<std::uint8_t>(best.begin(), best.end());
}

}  // namespace bundle
