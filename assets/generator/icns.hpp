#pragma once
// The macOS icon container: a 'icns' header, then entries of a type code, a length and data.
#include <array>
#include <cstdint>
#include <vector>

namespace artgen {

struct IcnsEntry {
  std::array<char, 4> type;  // 'icp4' (16 px PNG), 'icp5' (32), 'icp6' (64), 'ic07' (128)
  std::vector<std::uint8_t> data;
};

std::vector<std::uint8_t> make_icns(const std::vector<IcnsEntry>& entries);

}  // namespace artgen
