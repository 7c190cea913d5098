#pragma once
// The macOS icon container: a 'icns' header, then entries of a type code, a length and data.
#include <array>
#include <cstdint>
#include <vector>

namespace artgen {

struct IcnsEntry {
  std::array<char, 4> type;
  std::vector<std::uint8_t> data;  // a PNG
};

struct IcnsType {
  std::array<char, 4> type;
  int points, scale;  // the size macOS looks it up by
  int pixels;
};

// Every PNG entry macOS asks an application icon for: 16, 32, 128, 256 and 512 points, each
// also at twice the pixels.
inline constexpr IcnsType icns_types[] = {
    {{'i', 'c', 'p', '4'}, 16, 1, 16},    {{'i', 'c', '1', '1'}, 16, 2, 32},   {{'i', 'c', 'p', '5'}, 32, 1, 32},
    {{'i', 'c', '1', '2'}, 32, 2, 64},    {{'i', 'c', '0', '7'}, 128, 1, 128}, {{'i', 'c', '1', '3'}, 128, 2, 256},
    {{'i', 'c', '0', '8'}, 256, 1, 256},  {{'i', 'c', '1', '4'}, 256, 2, 512}, {{'i', 'c', '0', '9'}, 512, 1, 512},
    {{'i', 'c', '1', '0'}, 512, 2, 1024},
};

std::vector<std::uint8_t> make_icns(const std::vector<IcnsEntry>& entries);

}  // namespace artgen
